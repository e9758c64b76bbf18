// The lines of X-Plane's navigation data files (earth_fix.dat, earth_nav.dat, apt.dat), read as
// untrusted text: any bytes, any length; a line that is not understood holds no point.
#pragma once

#include <cstdint>
#include <deque>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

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

// Up to max blank-separated fields of line into fields; how many there are, at most max.
std::size_t SplitXPlaneFields(std::string_view line, std::string_view* fields, std::size_t max);

// The first blank-separated field of line, or empty.
std::string_view FirstField(std::string_view line);

// True for decimal degrees as X-Plane writes them: an optional sign, digits, an optional
// fraction; within 90 (latitude) or 180 degrees. value receives the number.
bool ReadXPlaneDegrees(std::string_view text, bool latitude, double& value);

// An ident's first eight bytes, upper-cased, as one number (0 for an empty ident, never for
// another ident made of fields): the key the files are indexed by.
std::uint64_t XPlaneKey(std::string_view ident);

// The row code of an apt.dat line: its first field when that is one to four digits, else empty.
// Blanks may come first.
std::string_view XPlaneRow(std::string_view line);

// The line starts of data[0, size) that may open an airport (rows 1, 16, 17) or give its ICAO
// code (row 1302), ascending, into starts (cleared first): offset 0 and every offset after a
// '\n', below size, whose line starts with a byte up to 32 (blanks, CR, control bytes) or with
// "1" followed by the end of data, a byte up to 32, '3', '6' or '7'. A superset of those lines,
// which the caller reads with XPlaneRow. With SSE2, 16 line ends at a time; the scalar twin
// gives the same offsets.
void FindAirportLineStarts(const char* data, std::size_t size, std::vector<std::size_t>& starts);
void FindAirportLineStartsScalar(const char* data, std::size_t size,
                                 std::vector<std::size_t>& starts);

// Where the airports of apt.dat files start, found without reading each line: every row 1, 16
// or 17 that opens an airport, and the ICAO codes (row 1302 icao_code) that follow one. The lines
// of one airport run from its start to the next start of its file (a row that opens no airport
// in between ends it, as the airport's own reading finds); the caller adds a start without ident
// at each file's end. 16 bytes a start in blocks that never move: the index of a file of only
// airport starts (10 bytes at least) takes at most twice its size.
struct TAirportStarts {
  struct TStart {
    std::uint32_t At;  // the line's offset in its file (files are below 4 GB)
    std::uint32_t File;
    std::uint64_t Ident;  // XPlaneKey of the ident; 0 for a file's end
  };
  std::deque<TStart> Starts;
  std::deque<std::pair<std::uint32_t, std::uint64_t>> Icaos;  // a start's index, a code's key
  std::vector<std::size_t> Found;                             // scratch for the line starts
  // The complete lines of data[0, size) (the last may lack its '\n' at the file's end), which
  // lie at offset at of file.
  void Lines(const char* data, std::size_t size, std::uint64_t at, std::uint32_t file);
};

// The airports of apt.dat files, fed one line at a time. Each airport (rows 1, 16 and 17) is
// handed to the consumer when the next one starts and at Finish: its ident, its ICAO code (row
// 1302 icao_code) when it has one, its region, its elevation in feet, and its position: the
// airport reference point (rows 1302 datum_lat and datum_lon) when given, else the middle of its
// longest runway, else of its first water runway, else its first helipad. An airport without
// any of these is not handed on.
class TAirportLines {
 public:
  struct TAirport {
    std::string Ident, Icao, Region;
    double Latitude = 0, Longitude = 0, Elevation = 0;
    std::string LatitudeText, LongitudeText;  // the datum's texts; empty for a computed middle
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
