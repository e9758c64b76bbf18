// X-Plane 11 and 12 navigation data (earth_fix.dat, earth_nav.dat, apt.dat) as a source of
// positions.
#pragma once

#include <memory>
#include <string>

#include "core/navdata.h"

namespace skarvel {

// True when folder (8-bit text, with or without a final separator) is an X-Plane installation
// (its "Custom Data" or "Resources/default data" holds earth_fix.dat) or directly holds
// earth_fix.dat, earth_nav.dat or apt.dat.
bool IsXPlaneFolder(const std::string& folder);

// The source for such a folder. Intersections come from earth_fix.dat and VORs and NDBs from
// earth_nav.dat, both in "Custom Data" when it holds earth_fix.dat, earth_nav.dat and
// earth_awy.dat, else in "Resources/default data" (or in the folder itself). Airports come from
// apt.dat: in an installation, those of the scenery packs in the order of
// Custom Scenery/scenery_packs.ini, then the global airports of X-Plane 12 and 11 and X-Plane
// 11's default apt.dat, the first of an ident taken. Each file is read once, in one pass, the
// first time its kind is asked for, and indexed by ident (apt.dat by where each airport starts
// and its ICAO code; an airport's own lines are read again when it is asked for); the data's
// version (X-Plane 11 or 12 formats) and cycle are checked when the source is opened (a UTF-8
// byte-order mark before the first line is disregarded). Throws ENavDataError naming the folder
// or file and the reason when it cannot be used.
//
// Only regular files are read: a FIFO or a device fails at once. A file that cannot be read (or
// is too large: earth_fix.dat and earth_nav.dat 1 GB or 4,000,000 points, an apt.dat 2 GB, all
// apt.dat files 4,000,000 airports) fails every look-up that needs it, with its reason, for the
// source's life: nothing of it is ever answered. In an installation, a scenery_packs.ini or an
// apt.dat that cannot be read is skipped instead, the others read, and Skipped() names it. A line
// of earth_fix.dat or earth_nav.dat beyond 4096 bytes holds no point; more than kMostCandidates
// points of one ident fail that ident's look-up.
std::unique_ptr<TNavSource> OpenXPlaneData(const std::string& folder);

}  // namespace skarvel
