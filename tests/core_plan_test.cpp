// Telling XML plans from key=value plans, and the key=value path through the bytes entry point.
#include <sys/resource.h>

#include <functional>
#include <string>

#include <gtest/gtest.h>

#include "core/convert.h"
#include "core/errors.h"
#include "core/plan.h"
#include "line_text.h"
#include "test_files.h"

namespace skarvel {
namespace {

using test::ReadBytes;

TEST(IsXmlPlan, FirstCharacterAfterByteOrderMarkAndXmlSpaceDecides) {
  struct TCase {
    std::string Bytes;
    bool Xml;
  };
  const TCase cases[] = {
      {"<?xml version=\"1.0\"?>", true},
      {" \t\r\n<SimBase.Document>", true},
      {"\xEF\xBB\xBF<?xml", true},
      {"\xEF\xBB\xBF\r\n  <x", true},
      {std::string("\xFF\xFE<\0?\0", 6), true},
      {std::string("\xFF\xFE \0\n\0<\0", 8), true},
      {std::string("\xFE\xFF\0<\0?", 6), true},
      {std::string("\xFE\xFF\0\t\0<", 6), true},
      {"", false},
      {"\xEF\xBB\xBF", false},
      {"[flightplan]\r\n<x", false},
      {"AppVersion=8.0.0", false},
      {"\v<x", false},                              // not XML white space
      {"\xC2\xA0<x", false},                        // nor is a no-break space
      {std::string("\xFF\xFE\x3C\x01", 4), false},  // U+013C, not "<"
      {std::string("\xFE\xFF<\0", 4), false},       // big-endian: "<" is 00 3C
      {std::string("\0<", 2), true},  // UTF-16 without a mark, told by "<" as XML allows
      {std::string("<\0", 2), true},
  };
  for (const TCase& c : cases)
    EXPECT_EQ(IsXmlPlan(c.Bytes), c.Xml) << ::testing::PrintToString(c.Bytes);
}

TEST(ConvertPlanBytes, KeyValuePlanGivesWhatItsLinesGive) {
  const std::string bytes = ReadBytes(SKARVEL_SAMPLES "/EDDM-LOWW.pln");
  TLineList lines, viaLines, viaBytes;
  lines.SetText(bytes);
  ConvertPlan(lines, viaLines);
  ConvertPlanBytes(bytes, viaBytes);
  EXPECT_EQ(test::TextOf(viaBytes), test::TextOf(viaLines));
  EXPECT_EQ(test::TextOf(viaBytes), ReadBytes(SKARVEL_TEST_DATA "/EDDM-LOWW.rte"));

  TLineList tooFew;
  try {
    ConvertPlanBytes("waypoint.0=EDDM, A\r\n", tooFew);
    ADD_FAILURE() << "converted";
  } catch (const EPlanError& e) {
    EXPECT_STREQ(e.what(), "fewer than two waypoints");
    EXPECT_TRUE(tooFew.Empty());
  }
}

// A plan's text ends at a NUL byte in every format but UTF-16: what follows one (zeros a crash
// left, the NUL a reader stopped at) changes no route.
TEST(ConvertPlanBytes, TextEndsAtANulByteInEveryFormat) {
  const std::string planners = SKARVEL_TEST_DATA "/planners/";
  for (const char* name :
       {"kinds-1100.fms", "kinds-v3.fms", "kinds-kv.pln", "kinds-lnm.lnmpln", "kinds-xml.pln"}) {
    const std::string bytes = ReadBytes(planners + name);
    TLineList whole, padded;
    ConvertPlanBytes(bytes, whole);
    ConvertPlanBytes(bytes + std::string(3, '\0') + "x=1\r\n", padded);
    EXPECT_EQ(test::TextOf(padded), test::TextOf(whole)) << name;
    EXPECT_EQ(test::TextOf(whole), ReadBytes(planners + "kinds.rte")) << name;
  }
}

// Whatever a plan holds, converting it takes at most eight times its size and a few megabytes:
// an XML plan of nothing but elements is refused before it costs more, and lines, however short,
// cost four bytes each. Peaks measured in a child, each above the plan's own bytes.
TEST(ConvertPlanBytes, MemoryStaysWithinEightTimesThePlan) {
#if defined(__SANITIZE_ADDRESS__)
  GTEST_SKIP() << "AddressSanitizer keeps freed memory and pads every block";
#else
  constexpr std::size_t kFill = std::size_t{16} << 20;
  const std::string sample = ReadBytes(SKARVEL_SAMPLES "/EDDM-LOWW.pln");
  const std::string route = ReadBytes(SKARVEL_TEST_DATA "/EDDM-LOWW.rte");
  const std::string kA = "N1* 0',E1* 0',+10", kB = "N2* 0',E2* 0',+20";
  const std::string head =
      "<?xml version=\"1.0\"?>\n<SimBase.Document><FlightPlan.FlightPlan>"
      "<DepartureID>AAAA</DepartureID><DestinationID>BBBB</DestinationID><DepartureLLA>" +
      kA + "</DepartureLLA><DestinationLLA>" + kB + "</DestinationLLA>";
  const auto entry = [](const std::string& id, const std::string& at, const std::string& more) {
    return "<ATCWaypoint id=\"" + id +
           "\"><ATCWaypointType>Intersection</ATCWaypointType>"
           "<WorldPosition>" +
           at + "</WorldPosition>" + more + "</ATCWaypoint>\n";
  };
  const auto repeat = [&](const std::string& start, const std::string& piece,
                          const std::string& end) {
    std::string bytes;
    bytes.reserve(start.size() + kFill + piece.size() + end.size());
    bytes = start;
    while (bytes.size() < start.size() + kFill) bytes += piece;
    return bytes + end;
  };
  const std::string tail = "</FlightPlan.FlightPlan></SimBase.Document>\n";
  const struct {
    const char* what;
    std::function<std::string()> plan;
    std::string outcome;
  } cases[] = {
      {"a sample plan and empty lines", [&] { return repeat(sample, "\n", ""); }, route},
      {"empty lines only", [&] { return repeat("", "\r", ""); }, "fewer than two waypoints"},
      {"empty elements in a waypoint",
       [&] { return repeat(head + "<ATCWaypoint id=\"X\">", "<a/>", "</ATCWaypoint>" + tail); },
       "not a flight plan: more XML elements and attributes than any plan of its size holds"},
      {"a long route", [&] { return repeat(head, entry("WPT", kA, "<ICAO/>"), tail); }, "route"},
  };
  for (const auto& c : cases) {
    const std::string said = test::InChild(60, [&] {
      std::string bytes = c.plan();
      const std::size_t size = bytes.size();
      rusage before{}, after{};
      ::getrusage(RUSAGE_SELF, &before);
      std::string outcome;
      try {
        TLineList output;
        ConvertPlanBytes(std::move(bytes), output);
        outcome = test::TextOf(output) == route ? route : "route";
      } catch (const EPlanError& e) {
        outcome = e.what();
      }
      ::getrusage(RUSAGE_SELF, &after);
      const long grown = (after.ru_maxrss - before.ru_maxrss) / 1024;  // MB
      return std::to_string(grown <= long(7 * size >> 20) + 8 ? 0 : grown) + " " + outcome;
    });
    EXPECT_EQ(said, "0 " + c.outcome) << c.what << " (a number is MB more than the plan)";
  }
#endif
}

}  // namespace
}  // namespace skarvel
