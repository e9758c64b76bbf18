// X-Plane 11 and 12 navigation data (earth_fix.dat, earth_nav.dat, earth_awy.dat, apt.dat) as a
// source of positions and airways, and the readers of its lines.
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <string_view>

#include "core/navdata.h"

namespace skarvel {

// True when folder (8-bit text, with or without a final separator) is an X-Plane installation
// (its "Custom Data" or "Resources/default data" holds earth_fix.dat) or directly holds
// earth_fix.dat, earth_nav.dat or apt.dat.
bool IsXPlaneFolder(const std::string& folder);

// The source for such a folder: intersections from earth_fix.dat, VORs and NDBs from
// earth_nav.dat, airways from earth_awy.dat (HasAirways: when it is there), in "Custom Data" when
// it holds those three, else in "Resources/default data" (or the folder itself); airports from
// apt.dat: in an installation the scenery packs' in scenery_packs.ini's order, then the global
// airports of X-Plane 12 and 11 and 11's default apt.dat, the first of an ident taken. Each file
// is read once, when its kind is first asked for, and indexed by ident (apt.dat by where each
// airport starts; their lines are read again when asked for). earth_awy.dat is read whole the
// first time an airway is asked for, its rows kept by airway name and the points of their ends
// taken in one more pass over earth_fix.dat and earth_nav.dat; versions (X-Plane 11 or 12) and the cycle are checked on opening. Throws
// ENavDataError naming the folder or file and the reason when it cannot be used. Candidates carry
// their kind.
//
// An airway's segments are its rows in the file's order, each once (a segment of both levels is
// listed twice), with each end the point of its ident, region and type (11 fix, 2 NDB, 3 VOR) in
// earth_fix.dat or earth_nav.dat, terminal or not; of several such, the one nearest to the other
// end: the end with fewer (the first on a tie) takes its first in file order, the other the one
// nearest to that. A segment with an end found in neither file, or whose ident or region is longer
// than eight bytes, is left out: X-Plane's data holds every point of its airways (of idents of
// five bytes at most), and a point without position cannot be flown. A row of other types,
// of a direction other than N, F or B, or not of 11 fields holds none.
//
// Only regular files are read. A file that cannot be read (or is too large: earth_fix.dat,
// earth_nav.dat and earth_awy.dat 1 GB or 4,000,000 points or segments, an apt.dat 2 GB, all
// apt.dat files 4,000,000 airports) fails every look-up that needs it, with its reason, for the
// source's life. In an installation, a scenery_packs.ini or an apt.dat that cannot be read is
// skipped instead and named by Skipped(). A line of earth_fix.dat, earth_nav.dat or earth_awy.dat
// beyond 4096 bytes holds nothing; more than kMostCandidates points of one ident fail that
// ident's look-up, more than kMostSegments rows of one airway name that airway's.
std::unique_ptr<TNavSource> OpenXPlaneData(const std::string& folder);

// The readers of single lines below take any bytes; a line they do not understand holds no
// point. Fields are separated by blanks, tabs and any other byte below 33.

// The version and the data cycle from a file's first lines: "1200 Version - data cycle 2401,
// build ...". False for a line that does not start with a version number.
bool ReadXPlaneVersionLine(std::string_view line, int& version, std::string& cycle);

// One point of earth_fix.dat or earth_nav.dat, as views into its line, and its position's values:
// the doubles nearest to its texts (of up to 15 digits, as X-Plane writes them; a longer text is
// read at extended precision).
struct TXPlanePoint {
  std::string_view Latitude, Longitude, Ident, Airport, Region;
  TNavKind Kind = TNavKind::Intersection;
  double LatitudeValue = 0, LongitudeValue = 0;
};

// earth_fix.dat: "lat lon ident airport-or-ENRT region [type [name...]]", decimal degrees with
// digits on both sides of a point.
bool ReadFixLine(std::string_view line, TXPlanePoint& point);

// earth_nav.dat: "row lat lon elevation frequency range variation ident airport-or-ENRT region
// name... type". Row 2 is an NDB; rows 3 (VOR, VOR-DME, VORTAC, TACAN) and 13 (a DME of its own)
// are VORs, unless they belong to an ILS.
bool ReadNavLine(std::string_view line, TXPlanePoint& point);

// The airports of apt.dat files, fed one line at a time. Each airport (rows 1, 16 and 17) is
// handed to the consumer when the next one starts and at Finish: its ident, its ICAO code (row
// 1302 icao_code) when it has one, its region, its elevation in feet (0 when unreadable), and its
// position: the airport reference point (rows 1302 datum_lat and datum_lon) when given, else the
// middle of its longest runway, else of its first water runway, else its first helipad. An
// airport without any of these is not handed on; a row 1, 16 or 17 that opens none, and "99",
// end the one before.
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
  TConsumer Consumer;
  bool Open = false;
  TAirport Current;
  std::string DatumLat, DatumLon;
  int RunwayPriority = 0;  // 3 land runway, 2 water runway, 1 helipad, 0 none
  double RunwayLength = -1, RunwayLat = 0, RunwayLon = 0;
};

}  // namespace skarvel
