// Little Navmap's navigation databases (SQLite) as a source of positions.
#pragma once

#include <memory>
#include <string>

#include "core/navdata.h"

namespace skarvel {

// The database at path (8-bit text, as every path of ours), opened read-only once for a whole
// batch: airports from its airport table (by ident or ICAO code, elevation from altitude),
// intersections from waypoint without the copies of VORs and NDBs kept there, VORs from vor, NDBs
// from ndb. Positions are the stored doubles; the candidates carry no position text.
// Opening never throws for what the file holds: a database that cannot be used (missing, locked,
// corrupt, truncated, not a database, of another schema version, lacking a column we read, a view
// where a table belongs) answers each Candidates call with an EPlanError that says why, naming
// the file. A locked database is tried again at the next call; the other failures stand.
// Name() gives the file name and the data's AIRAC cycle when the database holds one:
// "little_navmap_msfs24.sqlite (cycle 2410)".
std::unique_ptr<TNavSource> OpenLittleNavmapDatabase(const std::string& path);

}  // namespace skarvel
