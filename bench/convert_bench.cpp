// Conversion time per waypoint, for plans of a thousand to a hundred thousand waypoints.
#include <string>

#include <benchmark/benchmark.h>

#include "core/convert.h"
#include "core/linelist.h"
#include "tests/line_text.h"

namespace {

// A plan of realistic lines: a header, endpoints, and waypoints with coordinates and airways.
std::string MakePlan(int waypoints) {
  std::string text =
      "[flightplan]\r\nAppVersion=8.0.0\r\ntitle=EDDM to LOWW\r\ntype=IFR\r\n"
      "departure_id=EDDM, N48* 21.23', E11* 47.17', +001486.00\r\n"
      "destination_id=LOWW, N48* 6.62', E16* 34.20', +000600.00\r\n";
  for (int i = 0; i < waypoints; ++i) {
    const int m = i % 60;
    text += "waypoint." + std::to_string(i) + "=WP" + std::to_string(i % 10000) + ", V, N4" +
            std::to_string(i % 10) + "* " + std::to_string(m) + ".37', E01" +
            std::to_string(i % 10) + "* " + std::to_string(59 - m) + ".81', +000000.00, " +
            (i % 3 ? "UL856" : "") + "\r\n";
  }
  return text;
}

void BM_ConvertPlan(benchmark::State& state) {
  const int waypoints = static_cast<int>(state.range(0));
  const std::string text = MakePlan(waypoints);
  for (auto _ : state) {
    skarvel::TLineList plan, route;
    plan.SetText(text);
    skarvel::ConvertPlan(plan, route);
    benchmark::DoNotOptimize(skarvel::test::TextOf(route));
  }
  state.SetItemsProcessed(state.iterations() * waypoints);
  state.SetBytesProcessed(state.iterations() * static_cast<int64_t>(text.size()));
}
BENCHMARK(BM_ConvertPlan)->RangeMultiplier(10)->Range(1000, 100000)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
