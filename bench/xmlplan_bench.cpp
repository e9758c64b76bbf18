// XML plan conversion time per waypoint, for plans of a thousand to a hundred thousand waypoints.
#include <malloc.h>

#include <string>

#include <benchmark/benchmark.h>

#include "core/linelist.h"
#include "core/plan.h"
#include "tests/line_text.h"

namespace {

// An MSFS 2020 plan as the simulator saves it: BOM, CR LF, ICAO blocks, seconds with decimals.
std::string MakeXmlPlan(int waypoints) {
  std::string text =
      "\xEF\xBB\xBF<?xml version=\"1.0\" encoding=\"UTF-8\"?>\r\n"
      "<SimBase.Document Type=\"AceXML\" version=\"1,0\">\r\n"
      "    <Descr>AceXML Document</Descr>\r\n"
      "    <FlightPlan.FlightPlan>\r\n"
      "        <Title>EDDM to LOWW</Title>\r\n"
      "        <FPType>IFR</FPType>\r\n"
      "        <CruisingAlt>29000.000</CruisingAlt>\r\n"
      "        <DepartureID>EDDM</DepartureID>\r\n"
      "        <DepartureLLA>N48\xC2\xB0 21' 13.80\",E11\xC2\xB0 47' 10.20\",+001486.00"
      "</DepartureLLA>\r\n"
      "        <DestinationID>LOWW</DestinationID>\r\n"
      "        <DestinationLLA>N48\xC2\xB0 6' 37.20\",E16\xC2\xB0 34' 12.00\",+000600.00"
      "</DestinationLLA>\r\n"
      "        <AppVersion>\r\n"
      "            <AppVersionMajor>11</AppVersionMajor>\r\n"
      "            <AppVersionBuild>282174</AppVersionBuild>\r\n"
      "        </AppVersion>\r\n";
  for (int i = 0; i < waypoints; ++i) {
    const int m = i % 60;
    const std::string ident = "WP" + std::to_string(i % 10000);
    text += "        <ATCWaypoint id=\"" + ident +
            "\">\r\n"
            "            <ATCWaypointType>Intersection</ATCWaypointType>\r\n"
            "            <WorldPosition>N4" +
            std::to_string(i % 10) + "\xC2\xB0 " + std::to_string(m) + "' " +
            std::to_string(i % 60) + ".37\",E1" + std::to_string(i % 10) + "\xC2\xB0 " +
            std::to_string(59 - m) + "' 4.81\",+029000.00</WorldPosition>\r\n" +
            (i % 3 ? "            <ATCAirway>UL856</ATCAirway>\r\n" : "") +
            "            <ICAO>\r\n"
            "                <ICAORegion>ED</ICAORegion>\r\n"
            "                <ICAOIdent>" +
            ident +
            "</ICAOIdent>\r\n"
            "            </ICAO>\r\n"
            "        </ATCWaypoint>\r\n";
  }
  text += "    </FlightPlan.FlightPlan>\r\n</SimBase.Document>\r\n";
  return text;
}

void BM_ConvertXmlPlan(benchmark::State& state) {
  const int waypoints = static_cast<int>(state.range(0));
  const std::string text = MakeXmlPlan(waypoints);
  for (auto _ : state) {
    skarvel::TLineList route;
    skarvel::ConvertPlanBytes(text, route);
    benchmark::DoNotOptimize(skarvel::test::TextOf(route));
  }
  state.SetItemsProcessed(state.iterations() * waypoints);
  state.SetBytesProcessed(state.iterations() * static_cast<int64_t>(text.size()));
}
BENCHMARK(BM_ConvertXmlPlan)
    ->RangeMultiplier(10)
    ->Range(1000, 100000)
    ->Unit(benchmark::kMillisecond);

}  // namespace

// glibc hands the memory of a small plan back to the next iteration, but unmaps that of a large
// one and maps it afresh, paying a page fault per 4 KB (on a virtual machine several times the
// cost of the conversion itself). Keeping freed memory for every size measures the conversion
// alone, alike for every size; the cost of a single run of the command is measured apart.
int main(int argc, char** argv) {
  mallopt(M_MMAP_MAX, 0);
  mallopt(M_TRIM_THRESHOLD, 1 << 30);
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
