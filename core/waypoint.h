// Plan points: the TWayPoint record and the parsers that fill it from plan values.
#pragma once

#include <string>
#include <string_view>

namespace skarvel {

// A point's kind: the letters of the route blocks. Only an airport's matters to a route file.
constexpr const char* kAirport = "A";
constexpr const char* kVor = "V";
constexpr const char* kNdb = "N";
constexpr const char* kFix = "I";
constexpr const char* kUserPoint = "U";

struct TWayPoint {
  std::string Ident;
  std::string Kind;       // kAirport marks an airport
  std::string Latitude;   // route-file form: N48.354
  std::string Longitude;  // route-file form: E11.786
  float Altitude = 0;
  std::string Airway;  // empty: the route file says DIRECT
};

// Set from each plan's AppVersion before its points are parsed: plans of version 9 put three
// more fields in front of every waypoint value.
extern bool ExtendedWaypointLines;

// Takes the text before the first delimiter as the token and removes it and the delimiter from
// source; without a delimiter the whole source is the token. Nothing is trimmed.
// The token is a view into source's text.
void CutToken(std::string_view& source, char delimiter, std::string_view& token);

// departure_id=EDDM, N48* 21.23', E11* 47.17', +001486.00
// Sets Ident (untrimmed), Kind "A", both coordinates and Altitude; Airway stays as it was.
void ParseEndpoint(std::string_view value, TWayPoint& point);

// waypoint.2=SBG, V, N47* 58.40', E12* 53.42', +000000.00, UL856
// Sets all six fields; with ExtendedWaypointLines three leading fields are skipped first.
void ParseWaypoint(std::string_view value, TWayPoint& point);

}  // namespace skarvel
