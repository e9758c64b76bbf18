// Plan points: the TWayPoint record and the parsers that fill it from plan values.
#pragma once

#include <string>
#include <string_view>

namespace skarvel {

struct TWayPoint {
  std::string Ident;
  std::string Kind;       // "A" marks an airport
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

// N51* 28.64'  ->  N51.477: the degree text unchanged, then the minutes as a fraction of a degree.
std::string ConvertCoordinate(std::string_view coordinate);

// departure_id=EDDM, N48* 21.23', E11* 47.17', +001486.00
// Sets Ident (untrimmed), Kind "A", both coordinates and Altitude; Airway stays as it was.
void ParseEndpoint(std::string_view value, TWayPoint& point);

// waypoint.2=SBG, V, N47* 58.40', E12* 53.42', +000000.00, UL856
// Sets all six fields; with ExtendedWaypointLines three leading fields are skipped first.
void ParseWaypoint(std::string_view value, TWayPoint& point);

}  // namespace skarvel
