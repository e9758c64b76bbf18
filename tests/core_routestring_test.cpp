// Route strings: the tokens left out, the airways followed, the failures, and the route file they
// give, the same as a plan's with the same points.
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "core/errors.h"
#include "core/plan.h"
#include "core/routestring.h"
#include "fake_navdata.h"
#include "line_text.h"

namespace skarvel {
namespace {

using K = TNavKind;
using test::TextOf;

// Two airways that meet at SPESA: UL607 TOBAK - MIKOS - SPESA - ERNAS, and far away in Spain a
// second chain of the name that also has a SPESA; UZ650 SPESA - RODAX - AMEDI, one-way from
// SPESA to RODAX. A second MIKOS, of another region, lies half a mile off UL607, nearer to EDDF
// than the one on it.
// ERNAS is a VOR, RODAX an NDB.
TFakeSource& Europe() {
  static TFakeSource source = [] {
    TFakeSource s("fake data (cycle 2413)");
    s.Add(K::Airport, "EDDF", "ED", 50.0333, 8.5706, "", 364);
    s.Add(K::Airport, "LOWW", "LO", 48.1103, 16.5697, "", 600);
    s.Add(K::Intersection, "TOBAK", "ED", 49.9, 8.9);
    s.Add(K::Intersection, "MIKOS", "ED", 49.7, 9.7);
    s.Add(K::Intersection, "MIKOS", "LK", 49.7, 9.687);
    s.Add(K::Intersection, "SPESA", "ED", 49.5, 10.5);
    s.Add(K::Intersection, "SPESA", "LE", 40.5, -2.0);
    s.Add(K::Intersection, "KONAN", "LE", 40.0, -3.0);
    s.Add(K::Vor, "ERNAS", "ED", 49.2, 11.5);
    s.Add(K::Ndb, "RODAX", "LO", 48.9, 13.0);
    s.Add(K::Intersection, "AMEDI", "LO", 48.3, 15.5);
    s.AddSegment("UL607", K::Intersection, "TOBAK", "MIKOS");
    s.AddSegment("UL607", K::Intersection, "MIKOS", "SPESA");
    TAirwaySegment toVor;
    toVor.From = s.Candidates("SPESA", K::Intersection)[0];
    toVor.From.Kind = K::Intersection;
    toVor.To = s.Candidates("ERNAS", K::Vor)[0];
    toVor.To.Kind = K::Vor;
    s.AddSegment("UL607", K::Intersection, "KONAN", "SPESA", 'N', 0, 0, 1);
    TAirwaySegment toNdb;
    toNdb.From = toVor.From;
    toNdb.To = s.Candidates("RODAX", K::Ndb)[0];
    toNdb.To.Kind = K::Ndb;
    toNdb.Direction = 'F';
    TAirwaySegment onward;
    onward.From = toNdb.To;
    onward.To = s.Candidates("AMEDI", K::Intersection)[0];
    onward.To.Kind = K::Intersection;
    s.AddSegments("UL607", {toVor});
    s.AddSegments("UZ650", {toNdb, onward});
    s.Asked = 0;
    return s;
  }();
  return source;
}

// The route text of a route string, or "error: " and its message.
// The route file of text from data, or "error: " and the message of its failure.
std::string RouteFrom(TNavData& data, const std::string& text) {
  TLineList out;
  try {
    ConvertRouteString(text, out, data);
  } catch (const EError& e) {
    return std::string("error: ") + e.what();
  }
  return TextOf(out);
}

std::string Route(const std::string& text, std::vector<std::string>* explained = nullptr) {
  TNavData data = DataOf({&Europe()});
  if (explained) data.Explain = [explained](const std::string& line) {
    explained->push_back(line);
  };
  return RouteFrom(data, text);
}

// The route text of an XML plan of these points, each "IDENT,KIND,AIRWAY,LAT,LON[,ALT]".
std::string PlanRoute(const std::vector<std::string>& points) {
  std::string xml =
      "<?xml version=\"1.0\"?><SimBase.Document><FlightPlan.FlightPlan>";
  for (const std::string& p : points) {
    std::vector<std::string> f;
    std::string field;
    for (char c : p + ",")
      if (c == ',') {
        f.push_back(field);
        field.clear();
      } else {
        field += c;
      }
    xml += "<ATCWaypoint id=\"" + f[0] + "\"><ATCWaypointType>" + f[1] +
           "</ATCWaypointType><WorldPosition>" + f[3] + "," + f[4] + "," +
           (f.size() > 5 ? f[5] : "0") + "</WorldPosition><ATCAirway>" + f[2] +
           "</ATCAirway></ATCWaypoint>";
  }
  xml += "</FlightPlan.FlightPlan></SimBase.Document>";
  TLineList out;
  ConvertPlanBytes(xml, out);
  return TextOf(out);
}

TEST(RouteString, GivesTheRouteFileOfThePlanWithTheSamePoints) {
  const std::string expected = PlanRoute({
      "EDDF,Airport,,50.0333,8.5706,364",
      "TOBAK,Intersection,,49.9,8.9",
      "MIKOS,Intersection,UL607,49.7,9.7",
      "SPESA,Intersection,UL607,49.5,10.5",
      "RODAX,NDB,UZ650,48.9,13.0",
      "AMEDI,Intersection,UZ650,48.3,15.5",
      "LOWW,Airport,,48.1103,16.5697,600",
  });
  // Two airways in a row change where they meet; runways, speed groups, procedures, a
  // transition and DCT are left out, and letter case does not matter.
  for (const char* text : {
           "EDDF TOBAK UL607 SPESA UZ650 AMEDI LOWW",
           "EDDF TOBAK UL607 UZ650 AMEDI LOWW",
           "eddf/25C N0460F340 TOBAK2G tobak ul607 SPESA/N0450F360 UZ650 AMEDI AMED1A LOWW/16",
           "  EDDF\tDCT TOBAK1A.TOBAK  UL607\r\nUZ650 M082F350 AMEDI.AMED1A LOWW\n",
       })
    EXPECT_EQ(Route(text), expected) << text;
}

TEST(RouteString, PointsOffAirwaysAndPositions) {
  // The MIKOS nearest to the point before is taken when no airway names it; positions are user
  // points named as written, in every form.
  EXPECT_EQ(Route("EDDF TOBAK MIKOS 4930N01030E 49N011E N4912W01130 N48545W013000 "
                  "484500N0150000E LOWW"),
            PlanRoute({
                "EDDF,Airport,,50.0333,8.5706,364",
                "TOBAK,Intersection,,49.9,8.9",
                "MIKOS,Intersection,,49.7,9.687",
                "4930N01030E,User,,49.5,10.5",
                "49N011E,User,,49,11",
                "N4912W01130,User,,49.2,-11.5",
                "N48545W013000,User,,48.908333,-13",
                "484500N0150000E,User,,48.75,15",
                "LOWW,Airport,,48.1103,16.5697,600",
            }));
}

TEST(RouteString, TheChainThatHoldsBothPointsIsFollowed) {
  // SPESA is on both chains of UL607; KONAN only on the far one.
  EXPECT_NE(Route("EDDF TOBAK UL607 SPESA LOWW").find("N49.500"), std::string::npos);
  EXPECT_EQ(Route("EDDF TOBAK UL607 KONAN LOWW"),
            "error: KONAN is not on airway UL607 from TOBAK in fake data (cycle 2413)");
  // Followed the other way round, through a VOR at its end.
  EXPECT_NE(Route("EDDF ERNAS UL607 TOBAK LOWW").find("MIKOS\r\n2\r\nUL607"), std::string::npos);
}

TEST(RouteString, Failures) {
  const struct {
    const char* Text;
    const char* Error;
  } kCases[] = {
      {"", "a route string starts and ends with its airports: this one has no token"},
      {"EDDF", "a route string starts and ends with its airports: this one has only EDDF"},
      {"TOBAK UL607 SPESA",
       "TOBAK is no airport in fake data (cycle 2413): a route string starts and ends with its "
       "airports"},
      {"EDDF TOBAK 4930N01030E",
       "4930N01030E is no airport in fake data (cycle 2413): a route string starts and ends "
       "with its airports"},
      {"EDDF TOBAK XYZZY LOWW", "point 3 XYZZY (waypoint) is in none of: fake data (cycle 2413)"},
      {"EDDF AMEDI UZ650 SPESA LOWW",
       "airway UZ650 is one-way: it cannot be flown from RODAX to SPESA"},
      {"EDDF TOBAK UZ650 AMEDI LOWW", "TOBAK is not on airway UZ650 in fake data (cycle 2413)"},
      {"EDDF TOBAK UL607 AMEDI LOWW",
       "AMEDI is not on airway UL607 from TOBAK in fake data (cycle 2413)"},
      {"EDDF AMEDI UZ650 UL607 TOBAK LOWW",
       "airway UZ650 is one-way: it cannot be flown from RODAX to SPESA"},
      {"EDDF KONAN UL607 UZ650 AMEDI LOWW", "airways UL607 and UZ650 do not meet after KONAN"},
      {"EDDF UL607 SPESA LOWW",
       "airway UL607 must stand between two points: it follows the departure airport"},
      {"EDDF 4930N01030E UL607 SPESA LOWW",
       "4930N01030E is not on airway UL607 in fake data (cycle 2413)"},
      {"EDDF 9130N01030E LOWW",
       "point 2 9130N01030E (waypoint) is in none of: fake data (cycle 2413)"},
  };
  for (const auto& c : kCases) EXPECT_EQ(Route(c.Text), std::string("error: ") + c.Error) << c.Text;
  // A hostile text is read no further than a route can be long.
  std::string endless = "EDDF";
  for (int i = 0; i < 20000; ++i) endless += " TOBAK";
  EXPECT_EQ(Route(endless + " LOWW"),
            "error: the route has more than 10000 points and airways: no route is that long");
}

TEST(RouteString, WithoutAirwaysOrDataTheMessageSaysSo) {
  TFakeSource points("points only");
  points.Add(K::Airport, "EDDF", "ED", 50, 8);
  points.Add(K::Airport, "LOWW", "LO", 48, 16);
  TNavData data = DataOf({&points});
  EXPECT_EQ(RouteFrom(data, "EDDF UL607 UZ650 LOWW"),
            "error: point 2 UL607 (waypoint) is in none of: points only (and none of them holds "
            "airways)");
  TNavData none = DataOf({});
  EXPECT_EQ(RouteFrom(none, "EDDF LOWW"),
            "error: the points of a route string are looked up in navigation data, and no "
            "navigation data was found (looked in X); name one");
}

TEST(RouteString, ExplainNamesEachPointPlacedFromTheData) {
  std::vector<std::string> lines;
  Route("EDDF TOBAK UL607 SPESA 49N011E LOWW", &lines);
  // Distances to the nearest mile (15.03, 33.25, 33.37 and 227.64 by the haversine formula).
  EXPECT_EQ(lines, (std::vector<std::string>{
                       "point 1 EDDF (airport, ED) N50.033 E8.571 from fake data (cycle 2413)",
                       "point 2 TOBAK (intersection, ED) N49.900 E8.900 from fake data (cycle "
                       "2413), 15 NM from point 1",
                       "point 3 MIKOS (intersection, ED) N49.700 E9.700 from fake data (cycle "
                       "2413), 33 NM from point 2",
                       "point 4 SPESA (intersection, ED) N49.500 E10.500 from fake data (cycle "
                       "2413), 33 NM from point 3",
                       "point 6 LOWW (airport, LO) N48.110 E16.570 from fake data (cycle "
                       "2413), 228 NM from point 5",
                   }));
}

TEST(RouteString, APlanPointWithItsAirwayButNoRegionIsTakenOnTheAirway) {
  // As MSFS 2024 saves points: no position, and here no region either.
  const auto mikos = [](const char* airway, const char* region) {
    const std::string xml =
        std::string("<SimBase.Document><FlightPlan.FlightPlan><DepartureID>EDDF</DepartureID>"
                    "<DestinationID>LOWW</DestinationID>"
                    "<ATCWaypoint id=\"TOBAK\"><ATCWaypointType>Intersection</ATCWaypointType>"
                    "<ICAO><ICAOIdent>TOBAK</ICAOIdent></ICAO></ATCWaypoint>"
                    "<ATCWaypoint id=\"MIKOS\"><ATCWaypointType>Intersection</ATCWaypointType>"
                    "<ATCAirway>") +
        airway + "</ATCAirway><ICAO><ICAORegion>" + region +
        "</ICAORegion><ICAOIdent>MIKOS</ICAOIdent></ICAO></ATCWaypoint>"
        "</FlightPlan.FlightPlan></SimBase.Document>";
    TNavData data = DataOf({&Europe()});
    TLineList out;
    ConvertPlanBytes(xml, out, &data);
    const std::string text = TextOf(out);
    const std::size_t at = text.find("MIKOS");
    return at == std::string::npos ? text : text.substr(at, text.find(" 0\r\n", at) - at);
  };
  EXPECT_EQ(mikos("UL607", ""), "MIKOS\r\n2\r\nUL607\r\n1 N49.700 E9.700");
  // Without the airway, or with a region, the nearest MIKOS as before.
  EXPECT_EQ(mikos("", ""), "MIKOS\r\n2\r\nDIRECT\r\n1 N49.700 E9.687");
  EXPECT_EQ(mikos("UL607", "LK"), "MIKOS\r\n2\r\nUL607\r\n1 N49.700 E9.687");
}

TEST(RouteString, NamesAndContainers) {
  EXPECT_EQ(RouteStringName("eddf/25C N0460F340 TOBAK LOWW/16\n"), "EDDFLOWW");
  EXPECT_EQ(RouteStringName(" EDDF "), "");
  EXPECT_TRUE(IsRouteString("EDDF DCT LOWW\n"));
  for (const char* plan : {"", " \n", "<?xml version=\"1.0\"?><a/>", "departure_id=EDDF",
                           "I\n1100 Version\n"})
    EXPECT_FALSE(IsRouteString(plan)) << plan;
  std::vector<TNamedRoute> routes;
  EXPECT_TRUE(ReadCompanyRoutes(
      "<companyroutes><route name=\"EDDFLOWW1\">EDDF DCT LOWW</route><route "
      "name=\"B\">\n  EDDF TOBAK LOWW\n</route></companyroutes>",
      routes));
  ASSERT_EQ(routes.size(), 2u);
  EXPECT_EQ(routes[0].Name, "EDDFLOWW1");
  EXPECT_EQ(routes[1].Text, "EDDF TOBAK LOWW");
  routes.clear();
  EXPECT_FALSE(ReadCompanyRoutes("<routes/>", routes));
  EXPECT_THROW(ReadCompanyRoutes("<companyroutes>", routes), EPlanError);
}

}  // namespace
}  // namespace skarvel
