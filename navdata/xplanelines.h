// The lines of X-Plane's navigation data files (earth_fix.dat, earth_nav.dat, apt.dat), read as
// untrusted text: any bytes, any length; a line that is not understood holds no point.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

#include "core/navdata.h"

namespace skarvel {

// The version and the data cycle from a file's first lines: "1200 Version - data cycle 2401,
// build ...". False for a line that does not start with a version number.
bool ReadXPlaneVersionLine(std::string_view line, int& version, std::string& cycle);

// One point of earth_fix.dat or earth_nav.dat, as views into its line.
struct TXPlanePoint {
  std::string_view Latitude, Longitude, Ident, Airport, Region;
  TNavKind Kind = TNavKind::Intersection;
};

// earth_fix.dat: "lat lon ident airport-or-ENRT region [type [name...]]". False for any other
// line (the header, "99", a short line, coordinates that are no decimal degrees).
bool ReadFixLine(std::string_view line, TXPlanePoint& point);

// earth_nav.dat: "row lat lon elevation frequency range variation ident airport-or-ENRT region
// name... type". Row 2 is an NDB; rows 3 (VOR, VOR-DME, VORTAC, TACAN) and 13 (a DME of its own)
// are VORs, unless they belong to an ILS. False for every other line.
bool ReadNavLine(std::string_view line, TXPlanePoint& point);

// Up to max fields of line into fields; how many there are, at most max. Fields are separated by
// blanks, tabs and any other byte below 33.
std::size_t SplitXPlaneFields(std::string_view line, std::string_view* fields, std::size_t max);

// The first field of line, or empty.
std::string_view FirstField(std::string_view line);

// A number as X-Plane writes them: an optional sign, digits, an optional point followed by
// digits ("-88.248611111", "759"); at most 40 bytes. value receives it.
bool ReadXPlaneNumber(std::string_view text, double& value);

// Decimal degrees: such a number within 90 (latitude) or 180 degrees.
bool ReadXPlaneDegrees(std::string_view text, bool latitude, double& value);

// An ident's first eight bytes, upper-cased, as one number (0 for an empty ident, never for
// another ident made of fields): the key the files are indexed by.
std::uint64_t XPlaneKey(std::string_view ident);

// The row code of an apt.dat line: its first field when that is one to four digits, else empty.
// Blanks may come first.
std::string_view XPlaneRow(std::string_view line);

// The airports of apt.dat files, fed one line at a time. Each airport (rows 1, 16 and 17) is
// handed to the consumer when the next one starts and at Finish: its ident, its ICAO code (row
// 1302 icao_code) when it has one, its region, its elevation in feet, and its position: the
// airport reference point (rows 1302 datum_lat and datum_lon) when given, else the middle of its
// longest runway, else of its first water runway, else its first helipad. An airport without
// any of these is not handed on; a row 1, 16 or 17 that opens none, and "99", end the one before.
class TAirportLines {
 public:
  // As a candidate: its position's texts are the datum's, empty for a computed middle.
  struct TAirport : TNavCandidate {
    std::string Icao;
  };
  using TConsumer = std::function<void(TAirport&)>;
  explicit TAirportLines(TConsumer consumer) : Consumer(std::move(consumer)) {}
  void Line(std::string_view line);
  void Finish();

 private:
  void Runway(double lat1, double lon1, double lat2, double lon2, int priority);
  TConsumer Consumer;
  bool Open = false;
  TAirport Current;
  std::string DatumLat, DatumLon;
  int RunwayPriority = 0;  // 3 land runway, 2 water runway, 1 helipad, 0 none
  double RunwayLength = -1, RunwayLat = 0, RunwayLon = 0;
};

}  // namespace skarvel
