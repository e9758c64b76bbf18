// Points saved without position: which candidate the rule takes, which failures it gives, and
// the exact rounding of positions stored as doubles.
#include <cmath>
#include <cstdio>
#include <map>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "core/coordinates.h"
#include "core/errors.h"
#include "core/navdata.h"
#include "core/plan.h"
#include "core/xmlplan.h"
#include "fake_navdata.h"
#include "line_text.h"

namespace skarvel {
namespace {

TRoutePoint Point(std::string ident, TNavKind kind, std::string region = "") {
  TRoutePoint p;
  p.Ident = std::move(ident);
  p.Kind = kind;
  p.Region = std::move(region);
  return p;
}

TRoutePoint Placed(double lat, double lon) {
  TRoutePoint p;
  p.Placed = true;
  p.Latitude = lat;
  p.Longitude = lon;
  return p;
}

// The ident's position chosen after the points before it, or the error's message.
std::string Chosen(std::vector<TRoutePoint> points, TNavData& data, std::size_t which) {
  try {
    ResolveRoute(points, data);
  } catch (const ENavDataError& e) {
    return e.what();
  }
  char text[64];
  std::snprintf(text, sizeof text, "%.2f %.2f %s", points[which].Latitude, points[which].Longitude,
                points[which].FoundIn.c_str());
  return text;
}

TEST(NavRule, SeveralCandidatesGiveTheOneNearestThePreviousPoint) {
  TFakeSource a("a (cycle 2410)");
  a.Add(TNavKind::Intersection, "MEDAN", "K5", 45, -100);
  a.Add(TNavKind::Intersection, "MEDAN", "K5", 41, -89.6);
  a.Add(TNavKind::Airport, "KDPA", "", 41.9, -88.2);
  a.Add(TNavKind::Airport, "KDPA", "", 10, 10);  // a second airport of that ident, far away
  TNavData data = DataOf({&a});
  // The chain: the departure seeds it...
  EXPECT_EQ(Chosen({Point("KDPA", TNavKind::Airport), Point("MEDAN", TNavKind::Intersection, "K5")},
                   data, 1),
            "41.00 -89.60 a (cycle 2410)");
  // ...and the departure itself is placed near the next point the plan places.
  EXPECT_EQ(Chosen({Point("KDPA", TNavKind::Airport), Placed(11, 11)}, data, 0),
            "10.00 10.00 a (cycle 2410)");
  EXPECT_EQ(Chosen({Placed(44, -99), Point("medan", TNavKind::Intersection, "k5")}, data, 1),
            "45.00 -100.00 a (cycle 2410)");
}

TEST(NavRule, RegionsRuleOutCandidatesUnlessNoneIsInThePlansRegionAndOneIsNear) {
  TFakeSource a("a");
  a.Add(TNavKind::Vor, "OBK", "K6", 42.2, -88.0);
  a.Add(TNavKind::Vor, "OBK", "K5", 42.22, -87.95);
  a.Add(TNavKind::Vor, "FAR", "K1", 46.1, -122.9);
  a.Add(TNavKind::Vor, "NEAR", "K6", 42.0, -88.0);
  TNavData data = DataOf({&a});
  const TRoutePoint start = Placed(41.5, -88.3);
  // The nearer K6 point is not taken while the plan's region has one.
  EXPECT_EQ(Chosen({start, Point("OBK", TNavKind::Vor, "K5")}, data, 1), "42.22 -87.95 a");
  // No region (empty, ZZ, KK): the nearest of all.
  for (const char* none : {"", "ZZ", "KK"})
    EXPECT_EQ(Chosen({start, Point("OBK", TNavKind::Vor, none)}, data, 1), "42.20 -88.00 a");
  // Nothing in K5: another region's point only within 250 NM.
  EXPECT_EQ(Chosen({start, Point("NEAR", TNavKind::Vor, "K5")}, data, 1), "42.00 -88.00 a");
  EXPECT_EQ(Chosen({start, Point("FAR", TNavKind::Vor, "K5")}, data, 1),
            "point 2 FAR (VOR, K5) is in none of: a");
  // The kind must match: no NDB is a VOR.
  EXPECT_EQ(Chosen({start, Point("OBK", TNavKind::Ndb, "K5")}, data, 1),
            "point 2 OBK (NDB, K5) is in none of: a");
}

TEST(NavRule, TerminalPointsTheirAirportsAndSourcesInOrder) {
  TFakeSource first("first (cycle 2410)"), second("second (cycle 2312)");
  first.Add(TNavKind::Intersection, "DH111", "ED", 53.0, 10.0, "EDDH");
  first.Add(TNavKind::Intersection, "DH111", "ED", 53.5, 9.9, "EDHI");
  first.Add(TNavKind::Intersection, "DH111", "ED", 60.0, 20.0);  // en route
  second.Add(TNavKind::Intersection, "ONLY2", "ED", 54.0, 10.0);
  second.Add(TNavKind::Intersection, "DH111", "ED", 53.6, 9.8, "EDHI");
  TNavData data = DataOf({&first, &second});
  const TRoutePoint start = Placed(53.4, 9.9);
  TRoutePoint terminal = Point("DH111", TNavKind::Intersection, "ED");
  terminal.Airport = "EDDH";
  EXPECT_EQ(Chosen({start, terminal}, data, 1), "53.00 10.00 first (cycle 2410)");
  // Without the airport, en-route points come before any terminal one, however near.
  EXPECT_EQ(Chosen({start, Point("DH111", TNavKind::Intersection, "ED")}, data, 1),
            "60.00 20.00 first (cycle 2410)");
  // A point missing in the first source is found in the next.
  EXPECT_EQ(Chosen({start, Point("ONLY2", TNavKind::Intersection, "ED")}, data, 1),
            "54.00 10.00 second (cycle 2312)");
  // An unknown type asks for every kind.
  TRoutePoint any = Point("ONLY2", TNavKind::Airport);
  any.AnyKind = true;
  EXPECT_EQ(Chosen({start, any}, data, 1), "54.00 10.00 second (cycle 2312)");
  any.Ident = "NONE";
  any.Region = "ED";
  EXPECT_EQ(Chosen({start, any}, data, 1),
            "point 2 NONE (waypoint, ED) is in none of: first (cycle 2410), second (cycle 2312)");
  terminal.Ident = "MISS";
  EXPECT_EQ(Chosen({start, Placed(1, 1), terminal}, data, 2),
            "point 3 MISS (intersection, ED, airport EDDH) is in none of: first (cycle 2410), "
            "second (cycle 2312)");
}

TEST(NavRule, SourcesAreOpenedOnceAndOnlyWhenAPointNeedsOne) {
  TFakeSource a("a");
  a.Add(TNavKind::Airport, "KDPA", "", 41.9, -88.2);
  int opened = 0;
  TNavData data = DataOf({&a}, &opened);
  std::vector<TRoutePoint> placed{Placed(1, 1), Placed(2, 2)};
  ResolveRoute(placed, data);
  EXPECT_EQ(opened, 0);
  for (int i = 0; i < 3; ++i) {
    std::vector<TRoutePoint> points{Point("KDPA", TNavKind::Airport), Placed(2, 2)};
    ResolveRoute(points, data);
  }
  EXPECT_EQ(opened, 1);
  EXPECT_EQ(a.Asked, 3);

  // No source at all: where they were looked for, and how to name one.
  TNavData none = DataOf({});
  EXPECT_EQ(Chosen({Point("KDPA", TNavKind::Airport), Placed(2, 2)}, none, 0),
            "point 1 KDPA (airport) has no coordinates and no navigation data was found (looked "
            "in X); name one");
  // An opening that fails fails every plan that needs it, with its reason, and is not retried.
  int tries = 0;
  TNavData broken([&tries](std::string&) -> std::vector<std::unique_ptr<TNavSource>> {
    ++tries;
    throw ENavDataError("x.sqlite: file is not a database");
  });
  for (int i = 0; i < 2; ++i)
    EXPECT_EQ(Chosen({Point("KDPA", TNavKind::Airport), Placed(2, 2)}, broken, 0),
              "x.sqlite: file is not a database");
  EXPECT_EQ(tries, 1);
}

// Doubles are rounded from their exact value: ties exist only where the value is a multiple of
// 1/16, so 0.0625 and 10.1875 are ties, away from zero; 41.9075 is stored just below its text
// and rounds down where the text rounds up, 48.3545 just above.
TEST(NavRule, DoublesAreRoundedExactlyWithTiesAwayFromZero) {
  struct TCase {
    double Value;
    bool Latitude;
    const char* Expected;
  } cases[] = {
      {0.0625, true, "N0.063"},
      {-0.0625, true, "S0.063"},
      {10.1875, false, "E10.188"},
      {-10.1875, false, "W10.188"},
      {std::nextafter(0.0625, 0.0), true, "N0.062"},
      {std::nextafter(0.0625, 1.0), true, "N0.063"},
      {41.9075, true, "N41.907"},
      {48.3545, true, "N48.355"},
      {89.9996, true, "N90.000"},
      {-179.9999, false, "W180.000"},
      {-0.0, true, "N0.000"},
      {-0.0004, false, "W0.000"},
      {1e-300, true, "N0.000"},
      {90.0, true, "N90.000"},
  };
  for (const TCase& c : cases) {
    std::string result;
    ASSERT_TRUE(ConvertDoubleCoordinate(c.Value, c.Latitude, result)) << c.Value;
    EXPECT_EQ(result, c.Expected) << c.Value;
    // Agreement with the text rule on the double's exact decimal expansion.
    char exact[1200];
    std::snprintf(exact, sizeof exact, "%.1100f", c.Value);
    std::string fromText;
    ASSERT_TRUE(ConvertXmlCoordinate(exact, c.Latitude, fromText));
    EXPECT_EQ(fromText, result) << c.Value;
  }
  std::string result;
  for (double bad : {90.0001, -91.0, std::nan(""), double(INFINITY)})
    EXPECT_FALSE(ConvertDoubleCoordinate(bad, true, result)) << bad;
  EXPECT_TRUE(ConvertDoubleCoordinate(180.0, false, result));
  EXPECT_FALSE(ConvertDoubleCoordinate(180.0001, false, result));
}

// An XML plan's route from positions stored as doubles is the route of the same plan with the
// doubles' exact decimal texts as WorldPositions.
TEST(NavRule, PlacedPlanGivesTheRouteOfThePlanThatCarriesThosePositions) {
  TFakeSource a("a");
  a.Add(TNavKind::Airport, "KDPA", "K5", 41.907777777777774, -88.24861111111111, "", 759);
  a.Add(TNavKind::Vor, "JOT", "K5", 41.5461111, -88.3186111);
  a.Add(TNavKind::Intersection, "MEDAN", "K5", 40.98694444, -89.60138889);
  a.Add(TNavKind::Airport, "KSTL", "K4", 38.7486972, -90.3700278, "", 618);
  TNavData data = DataOf({&a});
  const std::string msfs2024 =
      "<SimBase.Document><FlightPlan.FlightPlan><DepartureID>KDPA</DepartureID>"
      "<DestinationID>KSTL</DestinationID><AppVersion><AppVersionMajor>12</AppVersionMajor>"
      "</AppVersion><ATCWaypoint><ATCWaypointType>VOR</ATCWaypointType><ICAO><ICAORegion>K5"
      "</ICAORegion><ICAOIdent>JOT</ICAOIdent></ICAO></ATCWaypoint><ATCWaypoint>"
      "<ATCWaypointType>Intersection</ATCWaypointType><ATCAirway>V7</ATCAirway><ICAO>"
      "<ICAORegion>K5</ICAORegion><ICAOIdent>MEDAN</ICAOIdent></ICAO></ATCWaypoint>"
      "</FlightPlan.FlightPlan></SimBase.Document>";
  auto exact = [](double lat, double lon, double alt) {
    char text[2500];
    std::snprintf(text, sizeof text, "%.1100f,%.1100f,%+.2f", lat, lon, alt);
    return std::string(text);
  };
  auto waypoint = [&](const char* type, const char* ident, double lat, double lon,
                      const char* airway) {
    return std::string("<ATCWaypoint id=\"") + ident + "\"><ATCWaypointType>" + type +
           "</ATCWaypointType>" + airway + "<WorldPosition>" + exact(lat, lon, 0) +
           "</WorldPosition></ATCWaypoint>";
  };
  const std::string fsx =
      "<SimBase.Document Type=\"AceXML\" version=\"1,0\"><FlightPlan.FlightPlan>"
      "<DepartureID>KDPA</DepartureID><DepartureLLA>" +
      exact(41.907777777777774, -88.24861111111111, 759) +
      "</DepartureLLA><DestinationID>KSTL</DestinationID><DestinationLLA>" +
      exact(38.7486972, -90.3700278, 618) + "</DestinationLLA>" +
      waypoint("VOR", "JOT", 41.5461111, -88.3186111, "") +
      waypoint("Intersection", "MEDAN", 40.98694444, -89.60138889, "<ATCAirway>V7</ATCAirway>") +
      "</FlightPlan.FlightPlan></SimBase.Document>";
  TLineList placed, given;
  ConvertPlanBytes(msfs2024, placed, &data);
  ConvertPlanBytes(fsx, given);
  EXPECT_EQ(test::TextOf(placed), test::TextOf(given));
  EXPECT_NE(test::TextOf(placed).find("KDPA\r\n1\r\nDIRECT\r\n1 N41.908 W88.249 759\r\n"),
            std::string::npos);
}

// A point that no source holds names each source and what it left unread; a point found with a
// value a route file cannot hold says which value.
TEST(NavRule, FailuresNameWhatSourcesSkippedAndWhichValueIsNotValid) {
  TFakeSource a("a.sqlite"), b("X-Plane 12 (cycle 2401)");
  a.Unread = "skipped: database is locked";
  b.Add(TNavKind::Airport, "KDPA", "", 41.9, -88.2, "", 1e300);
  b.Add(TNavKind::Airport, "KSTL", "", 38.7, -90.3, "", 618);
  TNavData data = DataOf({&a, &b});
  EXPECT_EQ(Chosen({Placed(41.9, -88.2), Point("MEDAN", TNavKind::Intersection)}, data, 1),
            "point 2 MEDAN (intersection) is in none of: a.sqlite (skipped: database is locked), "
            "X-Plane 12 (cycle 2401)");
  const std::string plan =
      "<SimBase.Document><FlightPlan.FlightPlan><DepartureID>KDPA</DepartureID>"
      "<DestinationID>KSTL</DestinationID><AppVersion><AppVersionMajor>12</AppVersionMajor>"
      "</AppVersion></FlightPlan.FlightPlan></SimBase.Document>";
  TLineList route;
  try {
    ConvertPlanBytes(plan, route, &data);
    ADD_FAILURE() << "converted";
  } catch (const ENavDataError& e) {
    EXPECT_STREQ(e.what(), "the elevation of KDPA in X-Plane 12 (cycle 2401) is not valid");
  }
}

TEST(NavRule, UserPointsAndPlansWithoutNavigationDataKeepTheirMessages) {
  TFakeSource a("a");
  a.Add(TNavKind::Airport, "KDPA", "", 41.9, -88.2);
  a.Add(TNavKind::Airport, "USR1", "", 41.9, -88.2);
  TNavData data = DataOf({&a});
  const std::string plan =
      "<SimBase.Document><FlightPlan.FlightPlan><AppVersion><AppVersionMajor>12</AppVersionMajor>"
      "</AppVersion><DepartureID>KDPA</DepartureID>"
      "<DestinationID>KDPA</DestinationID><ATCWaypoint id=\"USR1\"><ATCWaypointType>User"
      "</ATCWaypointType></ATCWaypoint></FlightPlan.FlightPlan></SimBase.Document>";
  TLineList route;
  for (TNavData* given : {&data, static_cast<TNavData*>(nullptr)}) {
    try {
      ConvertPlanBytes(plan, route, given);
      ADD_FAILURE() << "converted";
    } catch (const EPlanError& e) {
      EXPECT_STREQ(e.what(), given ? "waypoint USR1 has no coordinates"
                                   : "the plan carries no coordinates at all (plans saved by "
                                     "MSFS 2024, or by SimBrief for it, have none)");
    }
  }
}

}  // namespace
}  // namespace skarvel
