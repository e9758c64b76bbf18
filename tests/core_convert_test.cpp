// Plan-to-route conversion: whole route files from whole plans.
#include <string>

#include <gtest/gtest.h>

#include "core/convert.h"
#include "core/errors.h"
#include "core/waypoint.h"
#include "line_text.h"
#include "test_files.h"

namespace skarvel {
namespace {

using test::ReadBytes;

// The route file's bytes, or "error: " and why there is none ("error with output: " when the
// failure left lines behind).
std::string Convert(std::string_view planText) {
  // The route starts out empty, so lines found in it after a throw can only have been added by the
  // failed conversion. Only EPlanError becomes text; another exception escapes and fails the
  // calling test.
  TLineList plan, route;
  plan.SetText(planText);
  try {
    ConvertPlan(plan, route);
  } catch (const EPlanError& e) {
    return (route.Empty() ? "error: " : "error with output: ") + std::string(e.what());
  }
  return test::TextOf(route);
}

// The minutes become decimal degrees in the expected routes: 48 + 21.23/60 = 48.3538, written
// N48.354, and 16 + 34.20/60 = 16.57, written E16.570. The altitude +001486.00 becomes 1486.
const char kEndpoints[] =
    "departure_id=EDDM, N48* 21.23', E11* 47.17', +001486.00\n"
    "destination_id=LOWW, N48* 6.62', E16* 34.20', +000600.00\n";

// The route for kEndpoints with nothing between the airports, hence the count 2. The two blocks
// differ in more than their data: departure has DIRECT and a 1 after the dashes, destination has
// "-" and a 0. The altitude stands twice in each block.
const char kTwoAirports[] =
    "Converted by Skarvel\r\n\r\n2\r\n\r\n"
    "EDDM\r\n1\r\nDIRECT\r\n1 N48.354 E11.786 1486\r\n-----\r\n1\r\n0\r\n\r\n"
    "1\r\n1486\r\n-\r\n-1000000\r\n-1000000\r\n\r\n"
    "LOWW\r\n1\r\n-\r\n1 N48.110 E16.570 600\r\n-----\r\n0\r\n0\r\n\r\n"
    "1\r\n600\r\n-\r\n-1000000\r\n-1000000\r\n\r\n\r\n";

// Golden route files: the worked example, and a plan of odd numbers and fields (ties, carries
// into the degrees, underflow, unreadable and oversized values, a decimal comma, "a" for "A").
TEST(ConvertPlan, PlansGiveTheirGoldenRouteFilesByteForByte) {
  const struct {
    const char* Plan;
    const char* Route;
  } cases[] = {
      {SKARVEL_SAMPLES "/EDDM-LOWW.pln", SKARVEL_TEST_DATA "/EDDM-LOWW.rte"},
      {SKARVEL_TEST_DATA "/numbers.pln", SKARVEL_TEST_DATA "/numbers.rte"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Plan);
    TLineList plan, route;
    plan.SetText(ReadBytes(c.Plan));
    ConvertPlan(plan, route);
    EXPECT_EQ(test::TextOf(route), ReadBytes(c.Route));
  }
}

TEST(ConvertPlan, TooFewWaypointKeysFailTheWholePlan) {
  // Waypoints count from index 0 upwards without a gap. In the third plan the empty waypoint.1
  // ends the count at one, so waypoint.2 adds nothing; in the last, waypoint.0 is absent and the
  // count is zero. The index must be spelled exactly, so "01" is not 1.
  const char* plans[] = {
      "",
      "waypoint.0=EDDM\n",
      "waypoint.0=EDDM\nwaypoint.1=\nwaypoint.2=X\n",
      "waypoint.0=EDDM\nwaypoint.1 =LOWW\n",  // a blank before "=" is part of the name
      "waypoint.0=EDDM\nwaypoint.01=LOWW\n",
      "waypoint.1=LOWW\nwaypoint.2=X\n",
  };
  for (const char* text : plans) {
    // The plain "error: " prefix also checks that the failure left the route empty.
    EXPECT_EQ(Convert(std::string(kEndpoints) + text), "error: fewer than two waypoints") << text;
  }
}

TEST(ConvertPlan, WaypointCountStopsAtTheFirstEmptyValue) {
  // In each of these plans the last waypoint is index 1, so no enroute block is due. In the third,
  // the first waypoint.2 is empty and wins over the later MIQ line, which hides waypoint.3 as
  // well.
  const char* plans[] = {
      "waypoint.0=x\nwaypoint.1=y\n",
      "waypoint.0=x\nwaypoint.1=y\nwaypoint.3=MIQ, V, N1* 0', E1* 0', 0,\n",
      "waypoint.0=x\nwaypoint.1=y\nwaypoint.2=\nwaypoint.3=z\nwaypoint.2=MIQ\n",
      "WAYPOINT.0=x\nWayPoint.1=y\n",
      // waypoint.0 and the last waypoint are never parsed, whatever they hold.
      "waypoint.0=1e39, 1e39\nwaypoint.1=, , , , 1e39\n",
  };
  for (const char* text : plans) {
    EXPECT_EQ(Convert(std::string(kEndpoints) + text), kTwoAirports) << text;
  }
}

TEST(ConvertPlan, EnrouteBlocksInPlanOrderSkippingAirports) {
  // Indexes 1 to 3 lie between the ends. EDMA is dropped for its type "A", while the lower-case
  // "a" of SBG does not make it an airport. The count is therefore 4: two airports, MIQ and SBG.
  const std::string r =
      Convert(std::string(kEndpoints) +
              "waypoint.0=EDDM\n"
              "waypoint.2=EDMA, A, N48* 25.51', E10* 55.92', 1516, \n"
              "waypoint.1=MIQ, V, N48* 34.22', E11* 35.83', +000000.00,\n"
              "waypoint.2=ignored, the first line of a key wins\n"
              "waypoint.3=SBG, a, N47* 58.40', E12* 53.42', +004000.00, UL856, X\n"
              "waypoint.4=  \n");  // blanks are not empty: index 4 is the last
  EXPECT_EQ(r.substr(0, 27), "Converted by Skarvel\r\n\r\n4\r\n");
  // An empty last field gives DIRECT, and text after the fifth comma is kept whole, so "UL856, X"
  // keeps its own comma. SBG's altitude of 4000 is not carried over: the line ends in 0.
  const std::string enroute =
      "MIQ\r\n2\r\nDIRECT\r\n1 N48.570 E11.597 0\r\n0\r\n0\r\n0\r\n\r\n"
      "SBG\r\n2\r\nUL856, X\r\n1 N47.973 E12.890 0\r\n0\r\n0\r\n0\r\n\r\n";
  // Searching with the end of the departure block in front and LOWW behind proves that nothing
  // else, such as EDMA, was written between them.
  EXPECT_NE(r.find("-1000000\r\n\r\n" + enroute + "LOWW\r\n"), std::string::npos) << r;
}

TEST(ConvertPlan, MissingEndpointsStillGiveAirportBlocks) {
  const std::string r = Convert("waypoint.0=EDDM\nwaypoint.1=LOWW\n");
  // The airport blocks take nothing from the waypoint values: EDDM and LOWW do not appear. A
  // missing endpoint gives an empty name, and a zero coordinate is written ".000", without a
  // hemisphere letter or leading zero.
  EXPECT_EQ(r,
            "Converted by Skarvel\r\n\r\n2\r\n\r\n"
            "\r\n1\r\nDIRECT\r\n1 .000 .000 0\r\n-----\r\n1\r\n0\r\n\r\n1\r\n0\r\n-\r\n"
            "-1000000\r\n-1000000\r\n\r\n"
            "\r\n1\r\n-\r\n1 .000 .000 0\r\n-----\r\n0\r\n0\r\n\r\n1\r\n0\r\n-\r\n"
            "-1000000\r\n-1000000\r\n\r\n\r\n");
}

TEST(ConvertPlan, AppVersionChoosesTheWaypointLayoutForEachPlan) {
  // This line can be read both ways. The extended layout skips three fields and starts at SBG; the
  // short one takes 1 as the name, 3 and SBG as the coordinates, and everything after V as the
  // last field.
  const std::string waypoints =
      "waypoint.0=x\n"
      "waypoint.1=1, 2, 3, SBG, V, N47* 58.40', E12* 53.42', 0, UL856\n"
      "waypoint.2=y\n";
  struct Case {
    const char* version;
    bool extended;
  };
  const Case cases[] = {
      {"AppVersion=9.1.40901\n", true},
      {"appversion=  9\n", true},
      {"AppVersion=8.0.0\n", false},
      {"AppVersion=\n", false},
      {"", false},
      {"AppVersion=v9\n", false},
  };
  for (const Case& c : cases) {
    // The flag is shared between conversions. Starting from the opposite value shows that the
    // conversion sets it in both directions, not just to true.
    ExtendedWaypointLines = !c.extended;  // whatever the plan before left behind
    const std::string r = Convert(c.version + std::string(kEndpoints) + waypoints);
    EXPECT_EQ(ExtendedWaypointLines, c.extended) << c.version;
    const char* enroute =
        c.extended ? "SBG\r\n2\r\nUL856\r\n1 N47.973 E12.890 0\r\n"
                   : "1\r\n2\r\nN47* 58.40', E12* 53.42', 0, UL856\r\n1 3.000 SBG.000 0\r\n";
    EXPECT_NE(r.find(enroute), std::string::npos) << c.version << r;
  }
}

TEST(ConvertPlan, AbsurdNumbersRaiseTheirErrors) {
  const std::string twoWaypoints = "waypoint.0=x\nwaypoint.1=y\n";
  TLineList plan, route;
  // Clears the shared route before each conversion, and returns "converted" when nothing is
  // thrown, so a missing error shows up as a text mismatch.
  const auto failure = [&](const std::string& text) {
    plan.SetText(text + twoWaypoints);
    route.Clear();
    try {
      ConvertPlan(plan, route);
    } catch (const EPlanError& e) {
      return std::string(e.what());
    }
    return std::string("converted");
  };
  // The message shows the single-precision value nearest to 1e19, which is beyond the signed
  // 64-bit range.
  EXPECT_EQ(failure("departure_id=X, N1* 0', E1* 0', 1e19\n"),
            "altitude 9999999980506447872 cannot be rounded to a whole number");
  EXPECT_EQ(failure("destination_id=X, N1* 1e39', E1* 0', 0\n"),
            "number \"1e39\" is out of single-precision range");
  route.Clear();
  // waypoint.2 is needed here: it makes index 1 an enroute waypoint, which is parsed. As the last
  // waypoint it would be skipped, and 1e39 could do no harm even if the wrong line were chosen.
  plan.SetText(twoWaypoints + "waypoint.2=z\nwaypoint.1=ignored\n" +
               "waypoint.1=1e39\n");  // only the first waypoint.1 counts, and it is the first
  EXPECT_NO_THROW(ConvertPlan(plan, route));
}

TEST(PlanKeys, LookupsMatchThePlainLineListLookup) {
  TLineList plan;
  plan.SetText(
      "[flightplan]\n"
      "APPVERSION= 9.1\nAppVersion=8\n"
      "waypoint.0=a\nWaypoint.0=b\nwaypoint.00=c\nwaypoint.1 =d\nWAYPOINT.1=d2\nwaypoint.+2=e\n"
      "waypoint.2=f=g\nwaypoint.3=\nwaypoint.3=h\nwaypoint.-1=i\nwaypoint.=j\n"
      "waypoint.2147483647=k\nwaypoint.2147483648=l\nwaypoint.40=m\n"
      " departure_id=n\ndeparture_id=o\nDESTINATION_ID=p\n");
  // The plain lookup serves as the reference: both must agree on letter case, first match and
  // exact spelling of the index.
  const TPlanKeys keys(plan);
  EXPECT_EQ(keys.AppVersion(), plan.Value("AppVersion"));
  EXPECT_EQ(keys.DepartureId(), plan.Value("departure_id"));
  EXPECT_EQ(keys.DestinationId(), plan.Value("destination_id"));
  for (std::int64_t i : {0, 1, 2, 3, 4})
    EXPECT_EQ(keys.Waypoint(i), plan.Value("waypoint." + std::to_string(i))) << i;
  // Beyond the count of waypoint lines no index can make up a route: never indexed.
  EXPECT_EQ(keys.Waypoint(40), "");
  // Here the two lookups differ on purpose, since the plan does hold values for 40 and 2147483647.
  // A route needs every index from 0 up, so an index beyond the number of waypoint lines can never
  // be reached.
  EXPECT_EQ(keys.Waypoint(2147483647), "");
  std::size_t valueBytes = 0;
  // The first waypoint.3 is empty, so index 2 is the last, and the bytes are 1 + 2 + 3 = 6.
  EXPECT_EQ(keys.LastWaypointIndex(&valueBytes), 2);
  EXPECT_EQ(valueBytes, 6u);  // "a", "d2" and "f=g"
}

}  // namespace
}  // namespace skarvel
