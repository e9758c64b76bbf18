// Plan points: tokens, coordinates, and the departure, destination and waypoint parsers.
#include <ostream>
#include <string>
#include <tuple>

#include <gtest/gtest.h>

#include "core/coordinates.h"
#include "core/errors.h"
#include "core/waypoint.h"

namespace skarvel {

bool operator==(const TWayPoint& a, const TWayPoint& b) {
  return std::tie(a.Ident, a.Kind, a.Latitude, a.Longitude, a.Altitude, a.Airway) ==
         std::tie(b.Ident, b.Kind, b.Latitude, b.Longitude, b.Altitude, b.Airway);
}
void PrintTo(const TWayPoint& p, std::ostream* os) {
  *os << "{\"" << p.Ident << "\", \"" << p.Kind << "\", \"" << p.Latitude << "\", \"" << p.Longitude
      << "\", " << p.Altitude << ", \"" << p.Airway << "\"}";
}

namespace {

class WithFlag {  // restores the process-wide flag a test changes
 public:
  explicit WithFlag(bool value) : Saved(ExtendedWaypointLines) { ExtendedWaypointLines = value; }
  ~WithFlag() { ExtendedWaypointLines = Saved; }

 private:
  bool Saved;
};

TEST(Waypoint, CutTokenSplitsAtTheFirstDelimiter) {
  struct Case {
    const char *source, *token, *rest;
  };
  const Case cases[] = {
      {"a,b,c", "a", "b,c"}, {",b", "", "b"}, {"a,", "a", ""},
      {"abc", "abc", ""},    {"", "", ""},    {" a , b", " a ", " b"},
  };
  for (const Case& c : cases) {
    const std::string text = c.source;
    std::string_view source = text, token = "stale";
    CutToken(source, ',', token);
    EXPECT_EQ(token, c.token) << c.source;
    EXPECT_EQ(source, c.rest) << c.source;
    // Both are views into the source's own text, not copies.
    EXPECT_EQ(token.data(), text.data()) << c.source;
    if (!source.empty()) {
      EXPECT_EQ(source.data() + source.size(), text.data() + text.size()) << c.source;
    }
  }
}

TEST(Waypoint, ConvertCoordinate) {
  const char* cases[][2] = {
      {"N51* 28.64'", "N51.477"},
      {"W0* 27.68'", "W0.461"},
      {"E16* 34.20'", "E16.570"},
      {"N48* 3.75'", "N48.063"},  // a tie, rounded away from zero
      {"N48*", "N48.000"},
      {"N48*21.23'", "N4821.23.000"},  // no blank: all of it is the degree text
      {"", ".000"},
      {"  N48*  30'\t", "N48.500"},
      {"N48** 30'", "N48*.500"},  // only the first asterisk goes
      {"N'48 *30", "N48.500"},    // wherever the first of each stands
      {"N48* 3'0'", "N48.000"},   // the second quote stays and makes the minutes unreadable
      {"'*N48 30", "N48.500"},
      {"N48* 3,75'", "N48.000"},  // a decimal comma is unreadable
      {"N48* -30'", "N48.500"},   // the sign of the quotient is dropped
      {"S33* 59.96'", "S33.999"},
      // Minutes that reach a whole degree carry into the degree number.
      {"N48* 60'", "N49.000"},
      {"N48* 59.97'", "N49.000"},
      {"E016* 90'", "E017.500"},
      {"N99* 60'", "N100.000"},
      {"W0* -90'", "W1.500"},
      {"48* 120'", "50.000"},
      {"N0* 3e38'", "N4999999966907906255355753188128980992.000"},
      // Any other degree text is followed by the whole quotient.
      {"* 90'", "1.500"},
      {"N48** 60'", "N48*1.000"},
      {"N4.5* 60'", "N4.51.000"},
  };
  for (const auto& c : cases) EXPECT_EQ(ConvertCoordinate(c[0]), c[1]) << c[0];
  EXPECT_THROW(ConvertCoordinate("N1* 1e39'"), EPlanError);
}

TEST(Waypoint, ParseEndpoint) {
  struct Case {
    const char* value;
    TWayPoint point;
  };
  const Case cases[] = {
      {"EDDM, N48* 21.23', E11* 47.17', +001486.00",
       {"EDDM", "A", "N48.354", "E11.786", 1486, "keep"}},
      {"", {"", "A", ".000", ".000", 0, "keep"}},
      {" EDDM,N48* 21.23',E11* 47.17',5", {" EDDM", "A", "N48.354", "E11.786", 5, "keep"}},
      {"X, N1* 0', E1* 0', 100\t, more", {"X", "A", "N1.000", "E1.000", 0, "keep"}},
      {"X, N1* 0', E1* 0', 100  , more", {"X", "A", "N1.000", "E1.000", 100, "keep"}},
      {"X,,,", {"X", "A", ".000", ".000", 0, "keep"}},
      {"X, V, N1* 0'", {"X", "A", "V.000", "N1.000", 0, "keep"}},
  };
  for (const Case& c : cases) {
    TWayPoint point;
    point.Airway = "keep";  // an endpoint leaves the airway alone
    ParseEndpoint(c.value, point);
    EXPECT_EQ(point, c.point) << c.value;
  }
  TWayPoint point;
  EXPECT_THROW(ParseEndpoint("X, N1* 0', E1* 0', 1e39", point), EPlanError);
}

TEST(Waypoint, ParseWaypoint) {
  struct Case {
    bool extended;
    const char* value;
    TWayPoint point;
  };
  const Case cases[] = {
      {false,
       "SBG, V, N47* 58.40', E12* 53.42', +000000.00, UL856",
       {"SBG", "V", "N47.973", "E12.890", 0, "UL856"}},
      {false, "MIQ", {"MIQ", "", ".000", ".000", 0, ""}},
      {false, " MIQ , V, N1* 0', E1* 0', 12, ", {"MIQ", "V", "N1.000", "E1.000", 12, ""}},
      {false, "MIQ, V, N1* 0', E1* 0', 12", {"MIQ", "V", "N1.000", "E1.000", 12, ""}},
      {false,
       "A, B, N1* 0', E1* 0', 5, UL1, x, y ",
       {"A", "B", "N1.000", "E1.000", 5, "UL1, x, y"}},
      {false,
       "X, Y, Z, SBG, V, N47* 58.40', E12* 53.42', 100, UL856",
       {"X", "Y", "Z.000", "SBG.000", 0, "N47* 58.40', E12* 53.42', 100, UL856"}},
      // Version 9 plans put three fields in front of every waypoint.
      {true,
       "X, Y, Z, SBG, V, N47* 58.40', E12* 53.42', 100, UL856",
       {"SBG", "V", "N47.973", "E12.890", 100, "UL856"}},
      {true,
       "1, 2, 3, A, B, N1* 0', E1* 0', 5, UL1, x",
       {"A", "B", "N1.000", "E1.000", 5, "UL1, x"}},
      {true, "X, Y", {"", "", ".000", ".000", 0, ""}},
  };
  for (const Case& c : cases) {
    WithFlag flag(c.extended);
    TWayPoint point{"stale", "stale", "stale", "stale", 7, "stale"};
    ParseWaypoint(c.value, point);
    EXPECT_EQ(point, c.point) << c.value;
  }
  TWayPoint point;
  WithFlag flag(false);
  EXPECT_THROW(ParseWaypoint("X, V, N1* 1e39', E1* 0'", point), EPlanError);
  EXPECT_THROW(ParseWaypoint("X, V, N1* 0', E1* 0', -1e39", point), EPlanError);
}

}  // namespace
}  // namespace skarvel
