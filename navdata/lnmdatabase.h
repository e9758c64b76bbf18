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
// Airways from its airway table, each point at its place in waypoint, where VORs and NDBs on
// airways have copies of type V and N (their kind is Vor and Ndb): a database without a usable
// airway table (missing, a view, lacking a column we read) has no airways, and its points still
// answer. A direction other than N, F or B reads as N.
// Only a regular file is opened, and it is read as immutable: nothing is created beside it, not
// even for a database in WAL mode, so one in a folder the user may not write is read too. When a
// -wal or -journal beside it holds something (another program is writing it, or stopped while
// writing it), it is read as an ordinary reader instead, journal included.
// Opening never throws for what the file holds: a database that cannot be used (missing, a
// folder, a FIFO, a loop of links, corrupt, truncated, not a database, of another schema version,
// lacking a column we read, a view where a table belongs, left with an unfinished write) answers
// each Candidates call with an EPlanError that says why, naming the file. A database another
// program holds locked answers no candidates for the rest of the batch, after one wait of a
// quarter second, and Skipped() says why; the next source is asked instead.
// Name() gives the file name and the data's AIRAC cycle when the database holds one:
// "little_navmap_msfs24.sqlite (cycle 2410)".
std::unique_ptr<TNavSource> OpenLittleNavmapDatabase(const std::string& path);

}  // namespace skarvel
