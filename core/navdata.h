// Sources of positions for plan points saved without one: what a navigation-data reader answers.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace skarvel {

// The kinds of point a source is asked about.
enum class TNavKind { Airport, Intersection, Vor, Ndb };

// One point of a source that bears the ident asked for.
struct TNavCandidate {
  std::string Ident;     // as the source writes it
  std::string Region;    // ICAO region, two letters; empty when the source gives none
  std::string Airport;   // the airport of a terminal point; empty for an en-route point
  // Decimal degrees, north and east positive. A text source also keeps the decimal text it
  // read, so that the route file's rounding is exact from that text; a binary source (SQLite)
  // leaves the texts empty and its double is rounded exactly instead.
  double Latitude = 0, Longitude = 0;
  std::string LatitudeText, LongitudeText;
  double Elevation = 0;  // feet; airports only
};

// A source of positions: an X-Plane data folder or a Little Navmap database.
class TNavSource {
 public:
  virtual ~TNavSource() = default;
  // How a failure message names the source: "little_navmap_msfs24.sqlite (cycle 2410)".
  virtual std::string Name() const = 0;
  // Every point of that kind whose ident (for an airport: ident or ICAO code) equals ident,
  // letter case disregarded. Throws ENavDataError-like errors (a clear reason) when the source
  // cannot be read.
  virtual std::vector<TNavCandidate> Candidates(std::string_view ident, TNavKind kind) = 0;
};

}  // namespace skarvel
