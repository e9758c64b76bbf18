// XML flight plans: route files from each producer's shape, coordinates, texts and failures.
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "core/convert.h"
#include "core/errors.h"
#include "core/plan.h"
#include "core/xmlplan.h"
#include "line_text.h"
#include "test_files.h"

namespace skarvel {
namespace {

using test::ReadBytes;

const std::string kXmlData = SKARVEL_TEST_DATA "/xml/";

// The route text of a plan's bytes, or "error: " and the reason it gives none.
std::string Outcome(const std::string& bytes) {
  TLineList route;
  try {
    ConvertPlanBytes(bytes, route);
  } catch (const std::exception& e) {
    if (!route.Empty()) return "error with output: " + std::string(e.what());
    return "error: " + std::string(e.what());
  }
  return test::TextOf(route);
}

// The worked example's route, EDDM MIQ SBG(UL856) LOWW, and a plan of that route in each shape.
TEST(XmlPlan, EveryShapeOfTheExampleRouteGivesItsRouteFileByteForByte) {
  const std::string expected = ReadBytes(SKARVEL_TEST_DATA "/EDDM-LOWW.rte");
  ASSERT_FALSE(expected.empty());
  // FSX/P3D as written by the simulator; the same in UTF-16 LE with a byte-order mark; "*" and a
  // raw B0 byte as degree marks in a file declared UTF-8, decimal minutes on one point.
  for (const char* name : {"fsx.pln", "utf16.pln", "degree-marks.pln"})
    EXPECT_EQ(Outcome(ReadBytes(kXmlData + name)), expected) << name;

  // UTF-16 BE: the same characters with every pair of bytes swapped.
  std::string big = ReadBytes(kXmlData + "utf16.pln");
  for (std::size_t i = 0; i + 1 < big.size(); i += 2) std::swap(big[i], big[i + 1]);
  EXPECT_EQ(Outcome(big), expected);
  // A file padded with NUL bytes after its document: its text ends there.
  EXPECT_EQ(Outcome(ReadBytes(kXmlData + "fsx.pln") + std::string(3, '\0') + "<x"), expected);
  // Both without their byte-order mark: XML tells UTF-16 by the first character.
  EXPECT_EQ(Outcome(ReadBytes(kXmlData + "utf16.pln").substr(2)), expected);
  EXPECT_EQ(Outcome(big.substr(2)), expected);
}

TEST(XmlPlan, ProducerShapesGiveTheirGoldenRouteFiles) {
  // msfs2020: airport ids are names (the code is in ICAOIdent); procedure legs left out but for
  // the SID's exit AMLUH and the STAR's entry SUMUM; a left-out leg without position is not read;
  // the destination carries an approach marker and is still the destination.
  // decimal-degrees: signed decimal degrees, -0.0004 is S0.000, a user point without ident is
  // WPT and its position, "vor" and "AIRPORT" in other letter cases.
  // windows-1252: B0 as degree sign, o-umlaut and euro sign reach the route file as UTF-8.
  // carry-and-ties: 59' 59.99" carries into the degrees keeping their width (N048.000,
  // E010.000), 1.8" and 5.4" are exact ties (.001, .002), 59.97' reaches E100.000.
  for (const char* name : {"msfs2020", "decimal-degrees", "windows-1252", "carry-and-ties"}) {
    const std::string golden = ReadBytes(kXmlData + name + ".rte");
    ASSERT_FALSE(golden.empty()) << name;
    EXPECT_EQ(Outcome(ReadBytes(kXmlData + name + ".pln")), golden) << name;
  }
}

TEST(XmlPlan, Msfs2024PlansWithoutAirportCoordinatesFailWithTheirReason) {
  EXPECT_EQ(Outcome(ReadBytes(kXmlData + "msfs2024-none.pln")),
            "error: the plan carries no coordinates at all (plans saved by MSFS 2024, or by "
            "SimBrief for it, have none)");
  EXPECT_EQ(Outcome(ReadBytes(kXmlData + "msfs2024-waypoints.pln")),
            "error: no coordinates for departure airport EKRK");
}

// One route as a key=value plan and as an XML plan: the route files must be the same bytes.
// Minutes with at most two decimals, written in the XML plan as minutes and seconds on some
// points and as decimal minutes on others; 3.75' is a tie (.0625) in both readings.
TEST(XmlPlan, KeyValueAndXmlPlansOfOneRouteGiveTheSameRouteFile) {
  struct TPoint {
    const char* Ident;
    const char* Type;  // XML type; the key=value type is its first letter
    int LatDeg;
    int LatMin, LatHundredths;
    int LonDeg;
    int LonMin, LonHundredths;
    const char* Airway;
    const char* Altitude;
  };
  const TPoint points[] = {
      {"LFPG", "Airport", 49, 0, 75, 2, 32, 95, "", "+000392.00"},
      {"OPALE", "Intersection", 50, 3, 75, 1, 48, 50, "UN859", "+000000.00"},
      {"ABB", "VOR", 50, 8, 10, 1, 51, 15, "UN859", "+000000.00"},
      {"EGLL", "Airport", 51, 28, 64, 0, 27, 68, "", "+000083.00"},
      {"BIG", "NDB", 51, 19, 85, 0, 2, 40, "L9", "+000000.00"},
      {"EGKK", "Airport", 51, 8, 89, 0, 11, 43, "", "+000202.00"},
  };
  auto minutes = [](int whole, int hundredths) {
    return std::to_string(whole) + "." + (hundredths < 10 ? "0" : "") + std::to_string(hundredths);
  };
  auto keyValue = [&](const TPoint& p) {
    return std::string(p.Ident) + ", N" + std::to_string(p.LatDeg) + "* " +
           minutes(p.LatMin, p.LatHundredths) + "', E" + std::to_string(p.LonDeg) + "* " +
           minutes(p.LonMin, p.LonHundredths) + "', " + p.Altitude;
  };
  auto xmlPosition = [&](const TPoint& p, bool seconds) {
    if (!seconds)
      return "N" + std::to_string(p.LatDeg) + "* " + minutes(p.LatMin, p.LatHundredths) + "',E" +
             std::to_string(p.LonDeg) + "* " + minutes(p.LonMin, p.LonHundredths) + "'," +
             p.Altitude;
    // h hundredths of a minute are 0.6 h seconds: exact in the decimal text.
    auto dms = [&](char hemisphere, int deg, int min, int hundredths) {
      const int tenths = hundredths * 6;
      return hemisphere + std::to_string(deg) + "\xC2\xB0 " + std::to_string(min) + "' " +
             std::to_string(tenths / 10) + "." + std::to_string(tenths % 10) + "\"";
    };
    return dms('N', p.LatDeg, p.LatMin, p.LatHundredths) + "," +
           dms('E', p.LonDeg, p.LonMin, p.LonHundredths) + "," + p.Altitude;
  };

  const std::size_t n = std::size(points);
  std::string kv = "[flightplan]\r\nAppVersion=8.0.0\r\n";
  kv += "departure_id=" + keyValue(points[0]) + "\r\n";
  kv += "destination_id=" + keyValue(points[n - 1]) + "\r\n";
  std::string xml =
      "\xEF\xBB\xBF<?xml version=\"1.0\" encoding=\"UTF-8\"?>\r\n"
      "<SimBase.Document Type=\"AceXML\" version=\"1,0\">\r\n<Descr>AceXML Document</Descr>\r\n"
      "<FlightPlan.FlightPlan>\r\n<DepartureID>LFPG</DepartureID>\r\n"
      "<DestinationID>EGKK</DestinationID>\r\n";
  for (std::size_t i = 0; i < n; ++i) {
    const TPoint& p = points[i];
    kv += "waypoint." + std::to_string(i) + "=" + p.Ident + ", " + p.Type[0] + ", " +
          keyValue(p).substr(std::string(p.Ident).size() + 2) + ", " + p.Airway + "\r\n";
    xml += "<ATCWaypoint id=\"" + std::string(p.Ident) + "\">\r\n<ATCWaypointType>" + p.Type +
           "</ATCWaypointType>\r\n<WorldPosition>" + xmlPosition(p, i % 2 == 0) +
           "</WorldPosition>\r\n";
    if (*p.Airway) xml += "<ATCAirway>" + std::string(p.Airway) + "</ATCAirway>\r\n";
    xml += "</ATCWaypoint>\r\n";
  }
  xml += "</FlightPlan.FlightPlan>\r\n</SimBase.Document>\r\n";

  const std::string fromKeyValue = Outcome(kv);
  ASSERT_EQ(fromKeyValue.rfind("Converted by Skarvel\r\n\r\n5\r\n", 0), 0u) << fromKeyValue;
  EXPECT_NE(fromKeyValue.find("1 N50.063 E1.808 0\r\n"), std::string::npos);  // the tie
  EXPECT_EQ(Outcome(xml), fromKeyValue);
}

TEST(XmlCoordinate, RouteFileFormOfEachWrittenForm) {
  struct TCase {
    const char* Text;
    bool Latitude;
    const char* Expected;  // nullptr: not understood
  };
  const TCase cases[] = {
      // Degrees, minutes and seconds; the degree mark as UTF-8, "*" (B0 is UTF-8 by now).
      {"N53\xC2\xB0 38' 1.22\"", true, "N53.634"},
      {"E9\xC2\xB0 59' 6.80\"", false, "E9.985"},
      {"n53*38'1.22\"", true, "N53.634"},
      {"  S 53 \xC2\xB0 38 ' 1.22 \"  ", true, "S53.634"},
      {"W0\xC2\xB0 27' 40\"", false, "W0.461"},
      {"N48\xC2\xB0 21'", true, "N48.350"},
      {"N048\xC2\xB0 00' 00.00\"", true, "N048.000"},
      // Exact ties from seconds, rounded away from zero; just below a tie.
      {"N10\xC2\xB0 0' 1.8\"", true, "N10.001"},
      {"S10\xC2\xB0 0' 1.8\"", true, "S10.001"},
      {"N10\xC2\xB0 0' 1.79999999999999999999\"", true, "N10.000"},
      {"N10\xC2\xB0 0' 1.80000000000000000001\"", true, "N10.001"},
      {"E20\xC2\xB0 0' 5.4\"", false, "E20.002"},
      {"E20\xC2\xB0 3' 45\"", false, "E20.063"},
      // Carry into the degrees, keeping their width.
      {"N47\xC2\xB0 59' 59.99\"", true, "N48.000"},
      {"N047\xC2\xB0 59' 59.99\"", true, "N048.000"},
      {"E9\xC2\xB0 59' 59.9\"", false, "E10.000"},
      {"W179\xC2\xB0 59' 59.9995\"", false, "W180.000"},
      {"N89\xC2\xB0 59' 59.9999\"", true, "N90.000"},
      // Decimal minutes.
      {"N54* 16.82'", true, "N54.280"},
      {"W008* 35.95'", false, "W008.599"},
      {"N48* 3.75'", true, "N48.063"},
      {"N9* 59.99'", true, "N10.000"},
      {"E99* 59.97'", false, "E100.000"},
      // The limits.
      {"N90\xC2\xB0 0' 0\"", true, "N90.000"},
      {"E180* 0.00'", false, "E180.000"},
      {"S90\xC2\xB0 0' 0.001\"", true, nullptr},
      {"N91* 0'", true, nullptr},
      {"W180* 0.01'", false, nullptr},
      {"N10\xC2\xB0 60' 0\"", true, nullptr},
      {"N10\xC2\xB0 59' 60\"", true, nullptr},
      {"N10* 60.00'", true, nullptr},
      // Signed decimal degrees: the sign before rounding decides the hemisphere.
      {"54.285833", true, "N54.286"},
      {" -130.444678 ", false, "W130.445"},
      {"+5", true, "N5.000"},
      {"-0.0", true, "N0.000"},
      {"-0.0004", true, "S0.000"},
      {"-0.0005", false, "W0.001"},
      {"054.5", true, "N54.500"},
      {".5", true, "N0.500"},
      {"-130.9995", false, "W131.000"},
      {"89.9996", true, "N90.000"},
      {"-90", true, "S90.000"},
      {"90.0001", true, nullptr},
      {"180.5", false, nullptr},
      // Not understood.
      {"", true, nullptr},
      {"N95x", true, nullptr},
      {"E53\xC2\xB0 38' 1.22\"", true, nullptr},    // longitude letter for a latitude
      {"N9\xC2\xB0 59' 6.80\"", false, nullptr},    // and the other way round
      {"N53\xC2\xB0", true, nullptr},               // no minutes
      {"N53 38' 1.22\"", true, nullptr},            // no degree mark
      {"N53\xC2\xBA 38' 1.22\"", true, nullptr},    // a masculine ordinal is no degree mark
      {"N53\xC2\xB0 38.5' 1.22\"", true, nullptr},  // decimal minutes and seconds
      {"N53\xC2\xB0 38' 1.22", true, nullptr},      // seconds without their mark
      {"N54* 16.'", true, nullptr},                 // a point without decimals
      {"N53\xC2\xB0 38' 1.\"", true, nullptr},
      {"N53\xC2\xB0 38 1.22\"", true, nullptr},
      {"N53\xC2\xB0\t38' 1.22\"", true, nullptr},  // only blanks between the parts
      {"N-53\xC2\xB0 38'", true, nullptr},
      {"N53.5\xC2\xB0 38'", true, nullptr},
      {"1e1", true, nullptr},
      {"1,5", true, nullptr},
      {"--1", true, nullptr},
      {"+", true, nullptr},
      {".", true, nullptr},
      {"N", true, nullptr},
  };
  for (const TCase& c : cases) {
    std::string result = "unchanged";
    const bool understood = ConvertXmlCoordinate(c.Text, c.Latitude, result);
    if (c.Expected) {
      EXPECT_TRUE(understood && result == c.Expected) << c.Text << " gave " << result;
    } else {
      EXPECT_FALSE(understood) << c.Text << " gave " << result;
    }
  }
}

TEST(XmlCoordinate, WorldPositionAltitudeIsReadAsAKeyValueAltitude) {
  struct TCase {
    const char* Text;
    float Altitude;
  };
  const TCase cases[] = {
      {"N1* 0',E1* 0',+000040.75", 40.75f},
      {"N1* 0',E1* 0', +5000 ", 5000.0f},
      {"N1* 0',E1* 0'", 0.0f},
      {"N1* 0',E1* 0',", 0.0f},
      {"N1* 0',E1* 0',+000000,00", 0.0f},  // a decimal comma splits the field
      {"N1* 0',E1* 0',12ft,7", 0.0f},
      {"N1* 0',E1* 0',16777217,x", 16777216.0f},
  };
  for (const TCase& c : cases) {
    TWayPoint point;
    ASSERT_TRUE(ReadWorldPosition(c.Text, point)) << c.Text;
    EXPECT_EQ(point.Latitude, "N1.000");
    EXPECT_EQ(point.Longitude, "E1.000");
    EXPECT_EQ(point.Altitude, c.Altitude) << c.Text;
  }
  TWayPoint point;
  EXPECT_FALSE(ReadWorldPosition("N1* 0'", point));
  EXPECT_THROW(ReadWorldPosition("N1* 0',E1* 0',1e39", point), EPlanError);
}

// A plan around the given ATCWaypoint entries and head elements.
std::string Plan(const std::string& head, const std::string& entries) {
  return "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<SimBase.Document Type=\"AceXML\" "
         "version=\"1,0\">\n<Descr>AceXML Document</Descr>\n<FlightPlan.FlightPlan>\n" +
         head + entries + "</FlightPlan.FlightPlan>\n</SimBase.Document>\n";
}

std::string Entry(const std::string& id, const std::string& type, const std::string& position,
                  const std::string& more = "") {
  std::string e = "<ATCWaypoint id=\"" + id + "\"><ATCWaypointType>" + type + "</ATCWaypointType>";
  if (!position.empty()) e += "<WorldPosition>" + position + "</WorldPosition>";
  return e + more + "</ATCWaypoint>\n";
}

const std::string kA = "N1* 0',E1* 0',+10";
const std::string kB = "N2* 0',E2* 0',+20";
const std::string kAirports = Entry("AAAA", "Airport", kA) + Entry("BBBB", "Airport", kB);

// The idents and airways of a route text, one "ident/airway-line" per block.
std::vector<std::string> Points(const std::string& route) {
  std::vector<std::string> lines, points;
  std::size_t at = 0;
  for (std::size_t crlf; (crlf = route.find("\r\n", at)) != std::string::npos; at = crlf + 2)
    lines.push_back(route.substr(at, crlf - at));
  for (std::size_t i = 4; i + 2 < lines.size(); i += lines[i + 1] == "1" ? 14 : 8)
    points.push_back(lines[i] + "/" + lines[i + 2]);
  return points;
}

TEST(XmlPlan, EndpointsAreMatchedByIdAndKind) {
  using P = std::vector<std::string>;
  // No IDs: the first and last airports stand for the endpoints.
  EXPECT_EQ(Points(Outcome(Plan("", Entry("AAAA", "airport", kA) + Entry("X", "User", kA) +
                                        Entry("BBBB", "Airport", kB)))),
            (P{"AAAA/DIRECT", "X/DIRECT", "BBBB/-"}));
  // IDs match in any letter case; the ID is written as the plan gives it.
  EXPECT_EQ(Points(Outcome(Plan("<DepartureID> aaaa </DepartureID><DestinationID>bbbb"
                                "</DestinationID>",
                                kAirports))),
            (P{"aaaa/DIRECT", "bbbb/-"}));
  // A first airport that is not the departure is a mid-route airport: read, then dropped.
  EXPECT_EQ(Outcome(Plan("<DepartureID>CCCC</DepartureID>", kAirports)),
            "error: no coordinates for departure airport CCCC");
  EXPECT_EQ(
      Points(Outcome(Plan("<DepartureID>CCCC</DepartureID><DepartureLLA>" + kB + "</DepartureLLA>",
                          kAirports))),
      (P{"CCCC/DIRECT", "BBBB/-"}));
  EXPECT_EQ(Outcome(Plan("<DepartureID>CCCC</DepartureID><DepartureLLA>" + kB + "</DepartureLLA>",
                         Entry("AAAA", "Airport", "bad") + Entry("BBBB", "Airport", kB))),
            "error: coordinates \"bad\" of waypoint AAAA not understood");
  // One entry may stand for both endpoints.
  EXPECT_EQ(Points(Outcome(Plan("", Entry("AAAA", "Airport", kA)))), (P{"AAAA/DIRECT", "AAAA/-"}));
  // Ident: ICAOIdent, else id, else WPT and the position among all entries.
  EXPECT_EQ(Points(Outcome(Plan(
                "", Entry("Hamburg", "Airport", kA, "<ICAO><ICAOIdent>EDDH</ICAOIdent></ICAO>") +
                        Entry("x", "Intersection", kA, "<ICAO><ICAOIdent> </ICAOIdent></ICAO>") +
                        "<ATCWaypoint><ATCWaypointType>User</ATCWaypointType><WorldPosition>" + kA +
                        "</WorldPosition><ATCAirway> Q63 </ATCAirway></ATCWaypoint>" +
                        Entry("BBBB", "Airport", kB)))),
            (P{"EDDH/DIRECT", "x/DIRECT", "WPT3/Q63", "BBBB/-"}));
}

TEST(XmlPlan, MidRouteAirportsAreReadButNotWritten) {
  const std::string mid = Entry("MMMM", "Airport", kA);
  EXPECT_EQ(
      Points(Outcome(Plan("", Entry("AAAA", "Airport", kA) + mid + Entry("BBBB", "Airport", kB)))),
      (std::vector<std::string>{"AAAA/DIRECT", "BBBB/-"}));
  EXPECT_EQ(Outcome(Plan("", Entry("AAAA", "Airport", kA) + Entry("MMMM", "Airport", "") +
                                 Entry("BBBB", "Airport", kB))),
            "error: waypoint MMMM has no coordinates");
}

TEST(XmlPlan, ProcedureLegsAreLeftOutButTheJoiningNamedFixes) {
  auto leg = [](const std::string& id, const std::string& type, const std::string& marker) {
    return Entry(id, type, "N1* 30',E1* 30'", marker);
  };
  const std::string sid = "<DepartureFP>SID1</DepartureFP>";
  const std::string star = "<ArrivalFP>STAR1</ArrivalFP>";
  const std::string app = "<ApproachTypeFP>ILS</ApproachTypeFP>";
  using P = std::vector<std::string>;
  EXPECT_EQ(Points(Outcome(
                Plan("", Entry("AAAA", "Airport", kA) + leg("D0", "User", sid) +
                             leg("SID2", "Intersection", sid) + leg("EXIT", "VOR", sid) +
                             leg("MID", "Intersection", "<DepartureFP> </DepartureFP>") +
                             leg("ENTRY", "NDB", star) + leg("STAR2", "Intersection", star) +
                             leg("FAF", "Intersection", app) + Entry("BBBB", "Airport", kB, app)))),
            (P{"AAAA/DIRECT", "EXIT/DIRECT", "MID/DIRECT", "ENTRY/DIRECT", "BBBB/-"}));
  // A user point as the last departure leg, or a first arrival leg with an approach marker,
  // stays out, and no earlier or later leg stands in for it.
  EXPECT_EQ(
      Points(Outcome(Plan("", Entry("AAAA", "Airport", kA) + leg("SID1", "Intersection", sid) +
                                  leg("D1", "User", sid) + leg("S1", "Intersection", star + app) +
                                  leg("S2", "Intersection", star) + Entry("BBBB", "Airport", kB)))),
      (P{"AAAA/DIRECT", "BBBB/-"}));
  // Left-out legs are not read at all: no position needed, no control character checked.
  EXPECT_EQ(
      Points(Outcome(Plan("", Entry("AAAA", "Airport", kA) + Entry("D&#9;1", "User", "", sid) +
                                  Entry("BBBB", "Airport", kB)))),
      (P{"AAAA/DIRECT", "BBBB/-"}));
}

TEST(XmlPlan, FailuresSayWhatIsWrong) {
  struct TCase {
    std::string Bytes;
    std::string Reason;
  };
  const std::string head = "<DepartureID>AAAA</DepartureID><DestinationID>BBBB</DestinationID>";
  const TCase cases[] = {
      {"<?xml version=\"1.0\"?>\n<SimBase.Document>\n<FlightPlan.FlightPlan>\n"
       "</FlightPlan.Flightplan>\n</SimBase.Document>\n",
       "not a well-formed XML plan (line 4: end tag does not match)"},
      {"<SimBase.Document>\n<FlightPlan.FlightPlan>",
       "not a well-formed XML plan (line 2: end tag does not match)"},
      {"<SimBase.Document/>\n<SimBase.Document/>",
       "not a well-formed XML plan (line 2: a second root element)"},
      {"<SimBase.Document a=\"1\" b=\"2\" a=\"3\"/>",
       "not a well-formed XML plan (line 1: attribute a given twice)"},
      // Entities: XML's five and character references only, wherever they are.
      {"<!DOCTYPE d [<!ENTITY h "
       "\"x\">]>\n<SimBase.Document>\n<Title>&h;</Title>\n</SimBase.Document>",
       "not a well-formed XML plan (line 3: reference to an unknown entity &h;)"},
      {"<SimBase.Document x=\"a &amp; &b;\"/>",
       "not a well-formed XML plan (line 1: reference to an unknown entity &b;)"},
      {"<SimBase.Document>\n\nR&D</SimBase.Document>",
       "not a well-formed XML plan (line 3: \"&\" that starts no reference)"},
      {"<SimBase.Document>&#1;</SimBase.Document>",
       "not a well-formed XML plan (line 1: character reference &#1; to a character XML does "
       "not allow)"},
      {"<SimBase.Document>&#x;</SimBase.Document>",
       "not a well-formed XML plan (line 1: malformed character reference &#x;)"},
      {"<SimBase.Document>&#1a;</SimBase.Document>",
       "not a well-formed XML plan (line 1: malformed character reference &#1a;)"},
      {"<SimBase.Document>&#X41;</SimBase.Document>",
       "not a well-formed XML plan (line 1: malformed character reference &#X41;)"},
      {"<SimBase.Document>&#x110000;</SimBase.Document>",
       "not a well-formed XML plan (line 1: character reference &#x110000; to a character XML "
       "does not allow)"},
      {"<SimBase.Document>&#99999999999;</SimBase.Document>",
       "not a well-formed XML plan (line 1: character reference &#99999999999; to a character "
       "XML does not allow)"},
      // Bytes that are no text in the plan's encoding, and control characters.
      {"<SimBase.Document>\n\xE9t\xE9</SimBase.Document>",
       "not a well-formed XML plan (line 2: byte E9 is not UTF-8 text)"},
      {"<?xml version='1.0' encoding='windows-1252'?><SimBase.Document>\x81</SimBase.Document>",
       "not a well-formed XML plan (line 1: byte 81 is not windows-1252 text)"},
      {std::string("<SimBase.Document>\n\n\0</SimBase.Document>", 40),
       "not a well-formed XML plan (line 3: a NUL byte, which XML does not allow)"},
      {std::string("\xFF\xFE<\0a\0>\0\x00\xD8<\0", 12),
       "not a well-formed XML plan (line 1: a UTF-16 surrogate without its pair)"},
      {"<SimBase.Document>\n<FlightPlan.FlightPlan/",
       "not a well-formed XML plan (line 2: bad start tag)"},
      // Not a plan.
      {"<gpx><FlightPlan.FlightPlan/></gpx>",
       "not a flight plan: the root element is not SimBase.Document"},
      {"<simbase.document><FlightPlan.FlightPlan/></simbase.document>",
       "not a flight plan: the root element is not SimBase.Document"},
      {"<SimBase.Document><Descr/><FlightPlan/></SimBase.Document>",
       "no FlightPlan.FlightPlan element"},
      {"<SimBase.Document><Descr><FlightPlan.FlightPlan/></Descr></SimBase.Document>",
       "no FlightPlan.FlightPlan element"},
      // Points.
      {Plan(head, Entry("AAAA", "Airport", kA) + Entry("TOBIS", "Intersection", "") +
                      Entry("ABC", "VOR", "N95x") + Entry("BBBB", "Airport", kB)),
       "waypoint TOBIS has no coordinates"},
      {Plan(head, Entry("AAAA", "Airport", kA) + Entry("ABC", "VOR", " N95x ") +
                      Entry("TOBIS", "Intersection", "") + Entry("BBBB", "Airport", kB)),
       "coordinates \"N95x\" of waypoint ABC not understood"},
      {Plan(head, Entry("AAAA", "Airport", kA) + Entry("ABC", "VOR", "<!-- no -->")),
       "waypoint ABC has no coordinates"},
      {Plan("<DestinationID>BBBB</DestinationID>",
            Entry("VVV", "VOR", kA) + Entry("BBBB", "Airport", kB)),
       "no departure airport: no DepartureID and the first waypoint is no airport"},
      {Plan(head, Entry("AAAA", "Airport", kA) + Entry("BBBX", "Airport", kB)),
       "no coordinates for destination airport BBBB"},
      {Plan("<DepartureLLA>N1</DepartureLLA>", kAirports),
       "coordinates \"N1\" of departure airport AAAA not understood"},
      {Plan("<DestinationID>  </DestinationID><DestinationLLA/>",
            Entry("AAAA", "Airport", kA) + Entry("VVV", "VOR", kA)),
       "no destination airport: no DestinationID and the last waypoint is no airport"},
      {Plan("", Entry("AAAA", "Airport", kA) + Entry("A&#9;B", "VOR", kA) +
                    Entry("BBBB", "Airport", kB)),
       "waypoint \"A?B\" has a control character in its ident"},
      {Plan("", Entry("AAAA", "Airport", kA) +
                    Entry("AB", "VOR", kA, "<ATCAirway>UL\n1</ATCAirway>") +
                    Entry("BBBB", "Airport", kB)),
       "airway \"UL?1\" of waypoint AB has a control character"},
      {Plan("<DepartureID>A&#10;A</DepartureID>", kAirports),
       "departure airport \"A?A\" has a control character in its ident"},
      // Only a plan in MSFS 2024's format is said to be one.
      {Plan(head, ""),
       "the plan carries no coordinates at all (no WorldPosition, DepartureLLA or "
       "DestinationLLA element has a value)"},
      {Plan(head, "<ATCWaypoint id=\"AAAA\" WorldPosition=\"" + kA + "\"/>"),
       "the plan carries no coordinates at all (no WorldPosition, DepartureLLA or "
       "DestinationLLA element has a value)"},
      {Plan(head + "<AppVersion><AppVersionMajor>12</AppVersionMajor></AppVersion>", ""),
       "the plan carries no coordinates at all (plans saved by MSFS 2024, or by "
       "SimBrief for it, have none)"},
  };
  for (const TCase& c : cases) EXPECT_EQ(Outcome(c.Bytes), "error: " + c.Reason) << c.Bytes;

  // Numbers too large for a route file fail as in a key=value plan.
  TLineList route;
  EXPECT_EQ(Outcome(Plan(
                "", Entry("AAAA", "Airport", "N1* 0',E1* 0',1e39") + Entry("BBBB", "Airport", kB))),
            "error: number \"1e39\" is out of single-precision range");
  EXPECT_EQ(Outcome(Plan(
                "", Entry("AAAA", "Airport", "N1* 0',E1* 0',1e30") + Entry("BBBB", "Airport", kB))),
            "error: altitude 1000000015047466219876688855040 cannot be rounded to a whole number");
  EXPECT_TRUE(route.Empty());
}

TEST(XmlPlan, TextsAreTrimmedResolvedAndWrittenAsUtf8) {
  // References, CDATA, an element split by a comment, white space around every value, and an
  // ISO-8859-1 plan whose B0 and E9 become UTF-8.
  const std::string plan =
      "<?xml version=\"1.0\" encoding=\"iso-8859-1\"?>\n<SimBase.Document>"
      "<FlightPlan.FlightPlan>\n<DepartureID>\n\t A&amp;B&#x20;C \r\n</DepartureID>"
      "<DepartureLLA>N1\xB0 0',E1\xB0 0'</DepartureLLA>"
      "<ATCWaypoint id=\" caf\xE9 \"><ATCWaypointType>V</ATCWaypointType>"
      "<WorldPosition>N1* 0',E1* 0'</WorldPosition>"
      "<ATCAirway>U<!-- x -->L<![CDATA[<8>]]>&lt;</ATCAirway></ATCWaypoint>"
      "<ATCWaypoint id=\"&#xB0;&#x20aC;&#128512;&quot;&apos;&gt;\">"
      "<ATCWaypointType>I</ATCWaypointType>"
      "<WorldPosition>N1* 0',E1* 0'</WorldPosition></ATCWaypoint>"
      "<DestinationID>B</DestinationID><DestinationLLA>N1* 0',E1* 0'</DestinationLLA>"
      "</FlightPlan.FlightPlan></SimBase.Document>";
  EXPECT_EQ(Points(Outcome(plan)),
            (std::vector<std::string>{"A&B C/DIRECT", "caf\xC3\xA9/UL<8><",
                                      "\xC2\xB0\xE2\x82\xAC\xF0\x9F\x98\x80\"'>/DIRECT", "B/-"}));
}

}  // namespace
}  // namespace skarvel
