// Plans of the other planners (Little Navmap .lnmpln, X-Plane .fms, Garmin .fpl): one route in
// every format, each format's own text rules, and the failures of each.
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "core/coordinates.h"
#include "core/errors.h"
#include "core/fmsplan.h"
#include "core/fplplan.h"
#include "core/plan.h"
#include "core/pointroute.h"
#include "line_text.h"
#include "test_files.h"

namespace skarvel {
namespace {

using test::ReadBytes;

// The trailing slash lets callers append a bare file name. Plans and the route files they are
// compared with share this folder.
const std::string kData = SKARVEL_TEST_DATA "/planners/";

// The route text of a plan's bytes, or "error: " and the reason it gives none.
std::string Outcome(const std::string& bytes) {
  // Declared outside the try block so that the handler can still look at what a failed conversion
  // wrote.
  TLineList route;
  try {
    // No navigation data is passed, so every position has to come from the plan's own bytes.
    ConvertPlanBytes(bytes, route);
  } catch (const std::exception& e) {
    // A conversion that throws must leave its output empty. Lines left behind give a different
    // prefix, so each expectation starting with "error: " fails as well, without checking the
    // output itself.
    if (!route.Empty()) return "error with output: " + std::string(e.what());
    return "error: " + std::string(e.what());
  }
  return test::TextOf(route);
}

// Replaces every occurrence from left to right. The search resumes after the inserted text, so a
// replacement may contain what it replaces: " " to " \t " ends, although the result holds blanks
// again. An empty from would match at every position and never finish.
std::string Replaced(std::string text, const std::string& from, const std::string& to) {
  for (std::size_t at = text.find(from); at != std::string::npos;
       at = text.find(from, at + to.size()))
    text.replace(at, from.size(), to);
  return text;
}

// KGSO NDB VOR fix user-point KRWI KRDU, all direct: a key=value and an XML .pln, Little Navmap
// with its elements in another order, X-Plane 1100 (byte-order mark) and 3 (tabs, CR LF), Garmin
// in UTF-16 without country codes. The mid-route airport is left out; KGSO's 281.94 m are 925 ft.
TEST(Planners, OneRouteInEveryFormatGivesOneRouteFile) {
  const std::string golden = ReadBytes(kData + "kinds.rte");
  // An empty expected file stops the test here, before six comparisons that would say nothing
  // about the formats.
  ASSERT_FALSE(golden.empty());
  for (const char* name : {"kinds-kv.pln", "kinds-xml.pln", "kinds-lnm.lnmpln", "kinds-1100.fms",
                           "kinds-v3.fms", "kinds-utf16.fpl"})
    EXPECT_EQ(Outcome(ReadBytes(kData + name)), golden) << name;
}

// EDDM MIQ SBG(UL856) LOWW as each planner saves it, with procedures, runways and an alternate:
// the route file of the sample .pln. Garmin plans know no airways; their table holds a second
// SBG of another type, and its elevations are metres (453 m: 1486 ft, 183 m: 600 ft).
TEST(Planners, EachPlannersPlanOfTheExampleRouteGivesItsRouteFile) {
  const std::string example = ReadBytes(SKARVEL_TEST_DATA "/EDDM-LOWW.rte");
  ASSERT_FALSE(example.empty());
  EXPECT_EQ(Outcome(ReadBytes(kData + "EDDM-LOWW-lnm.lnmpln")), example);
  EXPECT_EQ(Outcome(ReadBytes(kData + "EDDM-LOWW-xp.fms")), example);
  // The Garmin result has its own expected file because the airway is lost on the way in;
  // everything else is meant to agree with the example.
  EXPECT_EQ(Outcome(ReadBytes(kData + "EDDM-LOWW-garmin.fpl")),
            ReadBytes(kData + "EDDM-LOWW-garmin.rte"));
  // Ties the two expected files together: the Garmin one must be the example with UL856 turned
  // into DIRECT, byte for byte. If one of them is regenerated without the other, this comparison
  // fails.
  EXPECT_EQ(Replaced(example, "UL856", "DIRECT"), ReadBytes(kData + "EDDM-LOWW-garmin.rte"));
}

TEST(FmsPlan, AnyLineEndBlanksAndTabsGiveTheSameRoute) {
  const std::string plan = ReadBytes(kData + "kinds-1100.fms");
  const std::string golden = ReadBytes(kData + "kinds.rte");
  // A carriage return alone has to end a line too.
  EXPECT_EQ(Outcome(Replaced(plan, "\n", "\r")), golden);
  // Each line end becomes two, which puts an empty line after every line, between the header lines
  // as well as between the waypoints. The reader must skip them without miscounting waypoints.
  EXPECT_EQ(Outcome(Replaced(plan, "\n", "\r\n\r\n")), golden);  // and empty lines
  // The inner call runs first and widens every separator, so "1 KGSO" becomes "1 \t KGSO"; the
  // outer call then leaves a blank at the end of each line. Fields must be split on runs of blanks
  // and tabs, and a trailing blank must not count as another field.
  EXPECT_EQ(Outcome(Replaced(Replaced(plan, " ", " \t "), "\n", " \n")), golden);
  EXPECT_EQ(Outcome(plan.substr(3)), golden);  // without the byte-order mark
}

// An X-Plane plan an editor saved as UTF-16 is read; other UTF-16 text and compressed plans are
// named for what they are, not taken for key=value plans without waypoints.
TEST(FmsPlan, Utf16PlansAreReadAndCompressedOnesNamed) {
  // The UTF-8 byte-order mark is cut off first. Its three bytes would otherwise be widened into
  // three stray characters behind the UTF-16 mark.
  const std::string plan = ReadBytes(kData + "kinds-1100.fms").substr(3);
  const std::string golden = ReadBytes(kData + "kinds.rte");
  std::string little = "\xFF\xFE", big = "\xFE\xFF";
  // Pairing a byte with zero makes a correct UTF-16 unit for ASCII: "I" (49) becomes 49 00 in
  // little-endian and 00 49 in big-endian order. A multi-byte UTF-8 character in the sample would
  // be split into wrong ones, so the sample has to stay ASCII.
  for (const char c : plan) {
    // The braces append both characters, the zero included; a C string would end at that zero and
    // add nothing for it.
    little += {c, '\0'};
    big += {'\0', c};
  }
  EXPECT_EQ(Outcome(little), golden);
  EXPECT_EQ(Outcome(big), golden);
  // The length is given because the text holds zero bytes: two for the mark and two for each of
  // three letters make 8. The literal is split after the mark because "d" is a hexadecimal digit
  // and would be read as part of the \xFE escape.
  EXPECT_EQ(Outcome(std::string("\xFF\xFE" "d\0e\0p\0", 8)),
            "error: the plan is UTF-16 text, which only XML and X-Plane plans may be: save it as "
            "ANSI or UTF-8 text");
  // 1F 8B is the signature that starts gzip data, and 08 names its deflate method. These few bytes
  // are enough for the message; nothing is unpacked.
  EXPECT_EQ(Outcome(std::string("\x1F\x8B\x08\0\0\0\0\0", 8)),
            "error: the plan is compressed with gzip: unpack it first (7-Zip, or gzip -d)");
}

TEST(FmsPlan, FirstLineTellsAnXPlanePlan) {
  EXPECT_TRUE(IsFmsPlan("I\n1100 Version\n"));
  EXPECT_TRUE(IsFmsPlan("\xEF\xBB\xBF A\t\r\n3 version"));
  // The letter without a line end is enough to be taken for an X-Plane plan. A missing version
  // line is then reported by the conversion, so the user reads a precise reason instead of one
  // about another format.
  EXPECT_TRUE(IsFmsPlan("I"));
  EXPECT_FALSE(IsFmsPlan("II\n"));
  EXPECT_FALSE(IsFmsPlan("I 1100\n"));
  // Empty lines are skipped further down in a plan, but not before the letter.
  EXPECT_FALSE(IsFmsPlan("\nI\n"));
  EXPECT_FALSE(IsFmsPlan("[flightplan]\r\nI\r\n"));
  EXPECT_FALSE(IsFmsPlan(""));
}

TEST(FmsPlan, FailuresNameTheLine) {
  // These five lines fix the numbers in the expected messages: NUMENR becomes the plan's sixth
  // line, the departure its seventh and the first line of middle its eighth.
  const std::string head = "I\n1100 Version\nCYCLE 2313\nADEP KGSO\nADES KRDU\n";
  const std::string first = "1 KGSO ADEP 925.000000 36.097833 -79.937333\n";
  const std::string last = "1 KRDU ADES 435.000000 35.877667 -78.787333\n";
  // The count is passed as text and not derived from the waypoint lines, so a case can make it
  // disagree with them or be no number at all.
  auto plan = [&](const std::string& count, const std::string& middle) {
    return head + "NUMENR " + count + "\n" + first + middle + last;
  };
  struct TCase {
    std::string Bytes;
    std::string Reason;
  };
  // A wrong count is reported at the line that gives it, not at the waypoints. Values out of range
  // get the same message as unreadable ones: latitude 95.6 is "not understood", and so is W79*12',
  // since degrees and minutes are not accepted here. In version 3 a count of 2 stands for three
  // waypoints; a count of 0 agrees with the one line present, so that plan fails later, for having
  // fewer than two waypoints.
  const TCase cases[] = {
      {plan("3", ""), "line 6: the plan gives 3 waypoints here but has 2 waypoint lines"},
      {plan("2", "3 LIB DRCT 0 35.6 -79.2\n"),
       "line 6: the plan gives 2 waypoints here but has 3 waypoint lines"},
      {plan("x", ""), "line 6: NUMENR is not followed by a count of waypoints"},
      {head, "line 5: no NUMENR line before the plan ends"},
      {"I\n1100 Version\nCYCLE 2313\nDEP CTF\nADES KRDU\nNUMENR 0\n",
       "line 4: DEP CTF: the plan starts at a point that is no airport, and a route file needs "
       "airports at both ends"},
      {"I\n1100 Version\nADEP KGSO\nDES RDU\nNUMENR 0\n",
       "line 4: DES RDU: the plan ends at a point that is no airport, and a route file needs "
       "airports at both ends"},
      {head + "NUMENR 2\n11 NOMOE DRCT 0 34.88 -79.99\n" + last,
       "the first waypoint, NOMOE, is no airport: a route file starts at an airport"},
      {plan("3", "13 XYZ DRCT 0 35.6 -79.2\n"),
       "line 8: waypoint XYZ has type 13, which is none of 1, 2, 3, 11 and 28"},
      {plan("3", "V LIB DRCT 0 35.6 -79.2\n"),
       "line 8: type \"V\" of waypoint LIB is not a number"},
      {plan("3", "3 LIB DRCT 0 35.6\n"),
       "line 8: a waypoint line has 6 fields (type ident via altitude latitude longitude), this "
       "one 5"},
      {plan("3", "3 LIB DRCT 1e3 35.6 -79.2\n"),
       "line 8: altitude \"1e3\" of waypoint LIB is not a number"},
      {plan("3", "3 LIB DRCT 0 95.6 -79.2\n"),
       "line 8: latitude \"95.6\" of waypoint LIB not understood"},
      {plan("3", "3 LIB DRCT 0 35.6 W79*12'\n"),
       "line 8: longitude \"W79*12'\" of waypoint LIB not understood"},
      {plan("3", "3 L\xE9 DRCT 0 35.6 -79.2\n"), "line 8: byte E9 is not UTF-8 text"},
      {plan("3", "3 L\x01 DRCT 0 35.6 -79.2\n"), "line 8: control character 01"},
      {"I\n", "line 2: no version line"},
      {"I\n1000 Version\n", "line 2: version 1000 is not read (1100 and 3 are)"},
      {"I\n1100\n", "line 2: the version line is not \"1100 Version\" or \"3 version\""},
      // Version 3: a number, the count less one, then lines without via.
      {"I\n3 version\n1\n2\n1 KGSO 925 36.1 -79.9\n1 KRDU 435 35.9 -78.8\n",
       "line 4: the plan gives 3 waypoints here but has 2 waypoint lines"},
      {"I\n3 version\n1\n1\n1 KGSO ADEP 925 36.1 -79.9\n1 KRDU 435 35.9 -78.8\n",
       "line 5: a waypoint line has 5 fields (type ident altitude latitude longitude), this one "
       "6"},
      {"I\n3 version\n1\n",
       "line 3: a version 3 plan has a number, then its count of waypoints "
       "less one, on lines of their own"},
      {"I\n3 version\n1\n-1\n", "line 4: count \"-1\" is not a number"},
      {"I\n3 version\n1\n0\n1 KGSO 925 36.1 -79.9\n", "fewer than two waypoints"},
  };
  for (const TCase& c : cases) EXPECT_EQ(Outcome(c.Bytes), "error: " + c.Reason) << c.Bytes;
}

// A Little Navmap plan around the given Waypoint elements.
std::string LnmPlan(const std::string& waypoints) {
  // Four lines come before the waypoints, and LnmPoint writes one line per point, so the first
  // point is the plan's fifth line and the second its sixth. A line break added here shifts the
  // numbers in the expected messages.
  return "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<LittleNavmap>\n<Flightplan>\n<Waypoints>\n" +
         waypoints + "</Waypoints>\n</Flightplan>\n</LittleNavmap>\n";
}

// An empty ident leaves the Ident element out instead of writing an empty one, and an empty pos
// leaves out Pos. Texts are inserted unescaped, so a character reference such as &#9; reaches the
// XML reader as it stands.
std::string LnmPoint(const std::string& ident, const std::string& type, const std::string& pos,
                     const std::string& more = "") {
  return "<Waypoint>" + (ident.empty() ? "" : "<Ident>" + ident + "</Ident>") + "<Type>" + type +
         "</Type>" + pos + more + "</Waypoint>\n";
}

// The two positions give Lat and Lon in opposite order, and only this one has Alt, so every plan
// built from both also covers attribute order and a missing altitude.
const std::string kPosA = "<Pos Lon=\"-79.9\" Lat=\"36.1\" Alt=\"925\"/>";
const std::string kPosB = "<Pos Lat=\"35.9\" Lon=\"-78.8\"/>";

TEST(LnmPlan, PointsReadAndFailures) {
  // An Ident-less user point is WPT and its position; an airport without Alt stands at 0;
  // letter case of the type does not matter; the airway leads to its point.
  EXPECT_EQ(Outcome(LnmPlan(LnmPoint("AAAA", "AIRPORT", kPosA) +
                            LnmPoint("", "user", kPosB, "<Airway>V1</Airway>") +
                            LnmPoint("BBBB", "Airport", kPosB))),
            "Converted by Skarvel\r\n\r\n3\r\n\r\nAAAA\r\n1\r\nDIRECT\r\n1 N36.100 W79.900 "
            "925\r\n-----\r\n1\r\n0\r\n\r\n1\r\n925\r\n-\r\n-1000000\r\n-1000000\r\n\r\nWPT2\r\n"
            "2\r\nV1\r\n1 N35.900 W78.800 0\r\n0\r\n0\r\n0\r\n\r\nBBBB\r\n1\r\n-\r\n1 N35.900 "
            "W78.800 0\r\n-----\r\n0\r\n0\r\n\r\n1\r\n0\r\n-\r\n-1000000\r\n-1000000\r\n\r\n\r\n");

  const std::string a = LnmPoint("AAAA", "AIRPORT", kPosA), b = LnmPoint("BBBB", "AIRPORT", kPosB);
  struct TCase {
    std::string Bytes;
    std::string Reason;
  };
  // Faults in a single element are reported with its line; faults of the route as a whole, such as
  // its ends or control characters in names, are not. Control characters are written as references
  // because a raw carriage return would be turned into a line feed by XML, and a raw line feed
  // would shift the lines. The messages show them as "?", which keeps the error on one line.
  const TCase cases[] = {
      {"<LittleNavmap><Waypoints/></LittleNavmap>",
       "no Flightplan element in the Little Navmap plan"},
      {"<LittleNavmap>\n<Flightplan/></LittleNavmap>",
       "line 2: the Flightplan has no Waypoints element"},
      {LnmPlan(a), "fewer than two waypoints"},
      {LnmPlan(a + LnmPoint("X", "TACAN", kPosB) + b),
       "line 6: waypoint X has type \"TACAN\", which is none of AIRPORT, WAYPOINT, VOR, NDB and "
       "USER"},
      {LnmPlan(a + "<Waypoint><Ident>X</Ident></Waypoint>\n" + b),
       "line 6: waypoint X has no Type"},
      {LnmPlan(a + LnmPoint("X", "VOR", "") + b),
       "line 6: waypoint X has no coordinates (Pos Lat and Lon)"},
      {LnmPlan(a + LnmPoint("X", "VOR", "<Pos Lat=\"35\"/>") + b),
       "line 6: waypoint X has no coordinates (Pos Lat and Lon)"},
      {LnmPlan(a + LnmPoint("X", "VOR", "<Pos Lat=\"N35\" Lon=\"1\"/>") + b),
       "line 6: latitude \"N35\" of waypoint X not understood"},
      {LnmPlan(a + LnmPoint("X", "VOR", "<Pos Lat=\"35\" Lon=\"181\"/>") + b),
       "line 6: longitude \"181\" of waypoint X not understood"},
      {LnmPlan(LnmPoint("AAAA", "AIRPORT", "<Pos Lat=\"35\" Lon=\"1\" Alt=\"high\"/>") + b),
       "line 5: altitude \"high\" of waypoint AAAA is not a number"},
      {LnmPlan(LnmPoint("X", "WAYPOINT", kPosA) + b),
       "the first waypoint, X, is no airport: a route file starts at an airport"},
      {LnmPlan(a + LnmPoint("X", "NDB", kPosA)),
       "the last waypoint, X, is no airport: a route file ends at an airport"},
      {LnmPlan(a + LnmPoint("X&#9;Y", "NDB", kPosA) + b),
       "waypoint \"X?Y\" has a control character in its ident"},
      {LnmPlan(a + LnmPoint("X", "NDB", kPosA, "<Airway>A&#10;1</Airway>") + b),
       "airway \"A?1\" of waypoint X has a control character"},
      {LnmPlan(LnmPoint("A&#13;B", "AIRPORT", kPosA) + b),
       "departure airport \"A?B\" has a control character in its ident"},
  };
  for (const TCase& c : cases) EXPECT_EQ(Outcome(c.Bytes), "error: " + c.Reason) << c.Bytes;
  // Passed directly to the throwing conversion below, then checked at the end of the test to be
  // still empty.
  TLineList route;
  EXPECT_THROW(ConvertPlanBytes(LnmPlan(LnmPoint("A", "AIRPORT",
                                                 "<Pos Lat=\"1\" Lon=\"1\" "
                                                 "Alt=\"1e39\"/>") +
                                        b),
                                route),
               EPlanError);  // not a plain number
  // Forty nines are a well-formed number, unlike 1e39 above, so the text is accepted and the range
  // check refuses it: about 1e40 is beyond the single-precision maximum of about 3.4e38.
  EXPECT_EQ(Outcome(LnmPlan(LnmPoint("A", "AIRPORT",
                                     "<Pos Lat=\"1\" Lon=\"1\" Alt=\"" + std::string(40, '9') +
                                         "\"/>") +
                            b)),
            "error: number \"" + std::string(40, '9') + "\" is out of single-precision range");
  EXPECT_TRUE(route.Empty());
}

// A Garmin plan of the given table and route points.
std::string FplPlan(const std::string& table, const std::string& route) {
  return "<?xml version=\"1.0\"?>\n<flight-plan xmlns=\"http://www8.garmin.com/xmlschemas/"
         "FlightPlan/v1\">\n<waypoint-table>\n" +
         table + "</waypoint-table>\n<route>\n" + route + "</route>\n</flight-plan>\n";
}

// An empty country leaves its element out, which is a key of its own in matching. Coordinates and
// elevation come in more as ready XML, so a case can omit or spoil them.
std::string FplWaypoint(const std::string& ident, const std::string& type,
                        const std::string& country, const std::string& more) {
  return "<waypoint><identifier>" + ident + "</identifier><type>" + type + "</type>" +
         (country.empty() ? "" : "<country-code>" + country + "</country-code>") + more +
         "</waypoint>\n";
}

// A route point carries the key but no position; the position has to come from the matching table
// entry.
std::string FplPoint(const std::string& ident, const std::string& type,
                     const std::string& country) {
  return "<route-point><waypoint-identifier>" + ident + "</waypoint-identifier><waypoint-type>" +
         type + "</waypoint-type>" +
         (country.empty() ? "" : "<waypoint-country-code>" + country + "</waypoint-country-code>") +
         "</route-point>\n";
}

TEST(FplPlan, RoutePointsAreMatchedByIdentifierTypeAndCountry) {
  const std::string at = "<lat>1</lat><lon>1</lon>", at2 = "<lat>2</lat><lon>2</lon>";
  // The ident X stands for several places, told apart by their coordinates: the VOR at 1, the NDB
  // of K7 at 2 and the NDB without country at 3. The position in the route therefore shows which
  // entry was taken.
  const std::string table = FplWaypoint("AAAA", "AIRPORT", "K7", at + "<elevation>-3</elevation>") +
                            FplWaypoint("X", "VOR", "K7", at) + FplWaypoint("X", "NDB", "K7", at2) +
                            FplWaypoint("X", "NDB", "", "<lat>3</lat><lon>3</lon>") +
                            FplWaypoint("X", "NDB", "K7", at2) +  // the same again: no conflict
                            FplWaypoint("BBBB", "AIRPORT", "K7", at2);
  const std::string ends = FplPoint("AAAA", "AIRPORT", "K7");
  const std::string route =
      Outcome(FplPlan(table, ends + FplPoint("X", "ndb", "K7") + FplPoint("X", "NDB", "") +
                                 FplPoint("X", "VOR", "K7") + FplPoint("BBBB", "AIRPORT", "K7")));
  // -3 m are -9.84 ft: -10.
  EXPECT_NE(route.find("AAAA\r\n1\r\nDIRECT\r\n1 N1.000 E1.000 -10\r\n"), std::string::npos)
      << route;
  // The route asks for the K7 NDB, the NDB without country and the VOR, so the positions must come
  // out as 2, 3, 1. The first is written "ndb" in the route and "NDB" in the table, so letter case
  // must not matter.
  EXPECT_NE(route.find("X\r\n2\r\nDIRECT\r\n1 N2.000 E2.000 0\r\n0\r\n0\r\n0\r\n\r\nX\r\n2\r\n"
                       "DIRECT\r\n1 N3.000 E3.000 0\r\n0\r\n0\r\n0\r\n\r\nX\r\n2\r\nDIRECT\r\n"
                       "1 N1.000 E1.000 0\r\n"),
            std::string::npos)
      << route;

  const std::string b = FplPoint("BBBB", "AIRPORT", "K7");
  struct TCase {
    std::string Bytes;
    std::string Reason;
  };
  // A point without country does not fall back to an entry that has one: X (VOR) is refused
  // although the table holds X (VOR, K7). The conflicting entry is reported even though that route
  // has a single point, so the table's conflict comes before the check for two waypoints.
  const TCase cases[] = {
      {FplPlan(table, ends + FplPoint("X", "INT", "K7") + b),
       "line 13: route point X (INT, K7) is not in the waypoint table"},
      {FplPlan(table, ends + FplPoint("X", "VOR", "") + b),
       "line 13: route point X (VOR) is not in the waypoint table"},
      {FplPlan(table, ends + "<route-point/>\n" + b),
       "line 13: a route-point without waypoint-identifier"},
      {FplPlan(table + FplWaypoint("X", "NDB", "K7", at), ends),
       "line 10: waypoint X (NDB, K7) is in the waypoint table twice, in different places"},
      {FplPlan(table + FplWaypoint("T", "TACAN", "", at), ends + FplPoint("T", "TACAN", "") + b),
       "line 10: waypoint T (TACAN) is none of AIRPORT, VOR, NDB, INT, INT-VRP and USER WAYPOINT"},
      {FplPlan(table + FplWaypoint("T", "INT", "", "<lat>1</lat>"),
               ends + FplPoint("T", "INT", "") + b),
       "line 10: waypoint T has no coordinates (lat and lon)"},
      {FplPlan(table + FplWaypoint("T", "INT", "", "<lat>1</lat><lon>1.5.</lon>"),
               ends + FplPoint("T", "INT", "") + b),
       "line 10: longitude \"1.5.\" of waypoint T not understood"},
      {FplPlan(table + FplWaypoint("T", "INT", "", at + "<elevation>12 m</elevation>"),
               ends + FplPoint("T", "INT", "") + b),
       "line 10: elevation \"12 m\" of waypoint T is not a number"},
      {FplPlan(table, ends + FplPoint("X", "VOR", "K7")),
       "the last waypoint, X, is no airport: a route file ends at an airport"},
      {FplPlan(table, ends), "fewer than two waypoints"},
      {"<flight-plan><route/></flight-plan>", "no waypoint-table element in the Garmin plan"},
      {"<flight-plan><waypoint-table/></flight-plan>", "no route element in the Garmin plan"},
  };
  for (const TCase& c : cases) EXPECT_EQ(Outcome(c.Bytes), "error: " + c.Reason) << c.Bytes;
}

TEST(FplPlan, ElevationInMetresIsRoundedExactlyToTheNearestFoot) {
  struct TCase {
    const char* Metres;
    const char* Feet;  // nullptr: not a number
  };
  // A foot is exactly 0.3048 m, so 0.1524 is half a foot and rounds away from zero to 1, while
  // 0.15239999 gives 0. Likewise 0.4572 is 1.5 feet and gives 2. A result of zero has no minus
  // sign: -0.1 m is -0.33 ft, written "0". The twenty nines need 21 digits in feet, more than a
  // double or a 64-bit integer can hold exactly.
  const TCase cases[] = {
      {"0", "0"},
      {"453", "1486"},
      {"183", "600"},
      {"281.94", "925"},
      {"304.8", "1000"},
      {"0.1524", "1"},
      {"-0.1524", "-1"},
      {"0.15239999", "0"},
      {"0.4572", "2"},
      {"0.4571999", "1"},
      {"-0.1", "0"},
      {"+3", "10"},
      {"-3", "-10"},
      {"8848.86", "29032"},
      {".3048", "1"},
      {"3.", "10"},
      {"000304.80000", "1000"},
      {"99999999999999999999", "328083989501312335955"},
      {"", nullptr},
      {"-", nullptr},
      {"1e3", nullptr},
      {"1,5", nullptr},
      {" 1", nullptr},
  };
  for (const TCase& c : cases) {
    // A starting value that no case expects exposes a call that reports success without writing
    // its result.
    std::string feet = "unchanged";
    const bool read = MetresToFeet(c.Metres, feet);
    if (c.Feet) {
      EXPECT_TRUE(read && feet == c.Feet) << c.Metres << " gave " << feet;
    } else {
      // Only the refusal is checked here; what the call leaves in feet is not part of this test.
      EXPECT_FALSE(read) << c.Metres;
    }
  }
}

TEST(PointRoute, DecimalCoordinatesOnly) {
  std::string result;
  // 79.9375 lies halfway between two thousandths and goes away from zero, to 79.938, with the
  // minus sign turned into W. The result is compared only after a successful call, so a text left
  // from an earlier call cannot pass.
  EXPECT_TRUE(ConvertDecimalCoordinate("-79.9375", false, result) && result == "W79.938");
  EXPECT_TRUE(ConvertDecimalCoordinate("36.0465", true, result) && result == "N36.047");
  // The notation with hemisphere letter, degrees and minutes is refused here, as are a leading
  // blank and an exponent.
  EXPECT_FALSE(ConvertDecimalCoordinate("N36* 5.87'", true, result));
  EXPECT_FALSE(ConvertDecimalCoordinate(" 36", true, result));
  EXPECT_FALSE(ConvertDecimalCoordinate("36e0", true, result));
}

}  // namespace
}  // namespace skarvel
