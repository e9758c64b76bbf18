// Little Navmap's databases as a source of positions: what each kind finds, the source's name,
// and databases that cannot be used failing with a reason, promptly.
#include "navdata/lnmdatabase.h"

#include <sqlite3.h>

#include <chrono>
#include <stdexcept>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "core/errors.h"
#include "test_files.h"

namespace skarvel {
namespace {

using test::ReadBytes;
using test::TTempFolder;
using test::WriteBytes;

// Runs SQL on the database at path, creating it when missing; the connection is returned open
// when keep is set (the caller closes it).
sqlite3* Exec(const std::string& path, const std::string& sql, bool keep = false) {
  sqlite3* db = nullptr;
  if (sqlite3_open(path.c_str(), &db) != SQLITE_OK) throw std::runtime_error("cannot open " + path);
  char* error = nullptr;
  if (sqlite3_exec(db, sql.c_str(), nullptr, nullptr, &error) != SQLITE_OK) {
    const std::string message = error ? error : "?";
    sqlite3_free(error);
    sqlite3_close(db);
    throw std::runtime_error("SQL failed: " + message);
  }
  if (keep) return db;
  sqlite3_close(db);
  return nullptr;
}

// The test database, built from tests/data/navdata/little_navmap.sql, then changed by more SQL.
std::string MakeDatabase(const TTempFolder& folder, const std::string& change = "",
                         const std::string& name = "little_navmap_msfs24.sqlite") {
  const std::string path = (folder / name).string();
  Exec(path, "pragma synchronous = off; begin;" +
                 ReadBytes(std::string(SKARVEL_TEST_DATA) + "/navdata/little_navmap.sql") + change +
                 "commit;");
  return path;
}

// "IDENT REGION AIRPORT LAT LON" for each candidate, in the database's order.
std::vector<std::string> Found(TNavSource& source, const char* ident, TNavKind kind) {
  std::vector<std::string> lines;
  for (const TNavCandidate& c : source.Candidates(ident, kind)) {
    EXPECT_TRUE(c.LatitudeText.empty() && c.LongitudeText.empty());
    char position[64];
    std::snprintf(position, sizeof position, "%.6f %.6f", c.Latitude, c.Longitude);
    lines.push_back(c.Ident + " " + c.Region + " " + c.Airport + " " + position);
  }
  return lines;
}

std::string FailureOf(TNavSource& source, TNavKind kind = TNavKind::Vor) {
  try {
    source.Candidates("JOT", kind);
  } catch (const EPlanError& e) {
    return e.what();
  }
  return "no failure";
}

using Lines = std::vector<std::string>;

TEST(LittleNavmapDatabase, FindsEachKindInItsOwnTable) {
  TTempFolder folder;
  auto source = OpenLittleNavmapDatabase(MakeDatabase(folder));
  EXPECT_EQ(source->Name(), "little_navmap_msfs24.sqlite (cycle 2410)");
  // Idents in any letter case; positions are the stored doubles themselves.
  EXPECT_EQ(Found(*source, "jot", TNavKind::Vor), Lines{"JOT K5  41.546667 -88.318333"});
  const std::vector<TNavCandidate> obk = source->Candidates("OBK", TNavKind::Vor);
  ASSERT_EQ(obk.size(), 1u);
  EXPECT_EQ(obk[0].Latitude, 42.222222);
  EXPECT_EQ(obk[0].Longitude, -87.951389);
  EXPECT_EQ(Found(*source, "GY", TNavKind::Ndb), Lines{"GY K5  41.000000 -87.000000"});
  EXPECT_EQ(Found(*source, "MEDAN", TNavKind::Intersection),
            Lines{"MEDAN K5  39.821111 -89.738333"});
  EXPECT_EQ(Found(*source, "ABBOT", TNavKind::Intersection),
            (Lines{"ABBOT K5  41.100000 -88.500000", "ABBOT EG  52.500000 -1.250000"}));
  EXPECT_EQ(Found(*source, "DP101", TNavKind::Intersection),
            Lines{"DP101 K5 KDPA 41.950000 -88.300000"});
  EXPECT_EQ(Found(*source, "NOTYP", TNavKind::Intersection),
            Lines{"NOTYP K5  40.500000 -88.000000"});
  // The copies of VORs and NDBs in the waypoint table are no intersections; kinds stay apart.
  EXPECT_EQ(Found(*source, "JOT", TNavKind::Intersection), Lines{});
  EXPECT_EQ(Found(*source, "GY", TNavKind::Intersection), Lines{});
  EXPECT_EQ(Found(*source, "MEDAN", TNavKind::Vor), Lines{});
  EXPECT_EQ(Found(*source, "JOT", TNavKind::Ndb), Lines{});
  EXPECT_EQ(Found(*source, "KDPA", TNavKind::Intersection), Lines{});
  // Nothing in the ident is taken as a pattern or as SQL.
  EXPECT_EQ(Found(*source, "J%", TNavKind::Vor), Lines{});
  EXPECT_EQ(Found(*source, "JOT' or '1'='1", TNavKind::Vor), Lines{});
  EXPECT_EQ(Found(*source, "", TNavKind::Vor), Lines{});
}

TEST(LittleNavmapDatabase, FindsAirportsByIdentOrIcaoCodeWithTheirElevation) {
  TTempFolder folder;
  auto source = OpenLittleNavmapDatabase(MakeDatabase(folder));
  const struct {
    const char* asked;
    std::string ident;
    double latitude, longitude, elevation;
  } cases[] = {
      {"KDPA", "KDPA", 41.907778, -88.248611, 759},
      {"kstl", "KSTL", 38.748694, -90.370028, 618},
      {"KXPQ", "KXPQ", 41.25, -87.5, -12},      // by its ICAO code: named by that
      {"xp0042", "XP0042", 41.25, -87.5, -12},  // by its ident
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.asked);
    const std::vector<TNavCandidate> found = source->Candidates(c.asked, TNavKind::Airport);
    ASSERT_EQ(found.size(), 1u);
    EXPECT_EQ(found[0].Ident, c.ident);
    EXPECT_EQ(found[0].Latitude, c.latitude);
    EXPECT_EQ(found[0].Longitude, c.longitude);
    EXPECT_EQ(found[0].Elevation, c.elevation);
    EXPECT_EQ(found[0].Airport, "");
  }
  EXPECT_TRUE(source->Candidates("DPA", TNavKind::Airport).empty());  // IATA codes are not asked
  EXPECT_TRUE(source->Candidates("JOT", TNavKind::Airport).empty());
}

// The name without a cycle when the database gives none; a name made of the path's last part.
TEST(LittleNavmapDatabase, NameWithoutCycle) {
  TTempFolder folder;
  const struct {
    const char* change;
  } cases[] = {{"update metadata set airac_cycle = null;"},
               {"alter table metadata drop column airac_cycle;"}};
  for (const auto& c : cases) {
    const std::string path = MakeDatabase(folder, c.change, "little_navmap_msfs.sqlite");
    auto source = OpenLittleNavmapDatabase(path);
    EXPECT_EQ(source->Name(), "little_navmap_msfs.sqlite");
    EXPECT_EQ(Found(*source, "OBK", TNavKind::Vor).size(), 1u);
    std::remove(path.c_str());
  }
}

// A database that cannot be used fails every question with its reason, at once, and the
// process goes on.
TEST(LittleNavmapDatabase, UnusableDatabasesFailWithAReason) {
  const std::string name = "little_navmap_navigraph.sqlite";
  const struct {
    const char* what;
    const char* change;    // SQL run on the test database, or null for a file of these bytes
    const char* bytes;     // with change null: the file's bytes; "TRUNCATE" cuts the database
    const char* expected;  // the reason after the file name
  } cases[] = {
      {"another major version", "update metadata set db_version_major = 13;", nullptr,
       " is a Little Navmap database of schema version 13, not 14"},
      {"a version that is text", "update metadata set db_version_major = 'x';", nullptr,
       " is a Little Navmap database of schema version x, not 14"},
      {"no metadata row", "delete from metadata;", nullptr,
       " is not a Little Navmap database (no schema version)"},
      {"no metadata table", "drop table metadata;", nullptr,
       " is not a Little Navmap database (no table metadata)"},
      {"a missing column", "alter table vor drop column laty;", nullptr,
       " is not a Little Navmap database as we read it: table vor has no column laty"},
      {"a missing table", "drop table ndb;", nullptr,
       " is not a Little Navmap database (no table ndb)"},
      // A view runs a query of the file's choosing, here one without end: it is refused unrun.
      {"a view for a table",
       "drop table vor; create view vor as with recursive n(i) as (select 1 union all select i + 1 "
       "from n) select 'JOT' as ident, 'K5' as region, null as airport_ident, i as laty, "
       "i as lonx from n;",
       nullptr, " is not a Little Navmap database (vor is not a plain table)"},
      // Triggers never run when reading; a function in a column's definition is refused.
      {"a trigger and a computed column",
       "create trigger t after insert on vor begin delete from airport; end;"
       "drop table vor; create table vor (ident varchar(5), region varchar(2), "
       "airport_ident varchar(4), laty double, lonx double as "
       "(abs(laty)));"
       "insert into vor (ident, region, laty) values ('JOT', 'K5', 1);",
       nullptr, " is not a Little Navmap database as we read it: table vor has no column lonx"},
      {"a truncated file", nullptr, "TRUNCATE",
       " cannot be read: database disk image is malformed"},
      {"not a database", nullptr, "[main]\nNavData=x\n", " cannot be read: file is not a database"},
      {"an empty file", nullptr, "", " is not a Little Navmap database (no table metadata)"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    TTempFolder folder;
    std::string path = (folder / name).string();
    if (c.change) {
      MakeDatabase(folder, c.change, name);
    } else if (std::string(c.bytes) == "TRUNCATE") {
      MakeDatabase(folder, "", name);
      const std::string whole = ReadBytes(path);
      WriteBytes(path, whole.substr(0, whole.size() / 2));
    } else {
      WriteBytes(path, c.bytes);
    }
    const auto start = std::chrono::steady_clock::now();
    auto source = OpenLittleNavmapDatabase(path);
    EXPECT_EQ(FailureOf(*source), name + c.expected);
    EXPECT_EQ(FailureOf(*source, TNavKind::Airport), name + c.expected);  // every time
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(2));
    EXPECT_EQ(source->Name(), name);
  }
  auto missing = OpenLittleNavmapDatabase("/nonexistent/little_navmap_msfs24.sqlite");
  EXPECT_EQ(FailureOf(*missing), "little_navmap_msfs24.sqlite cannot be opened");

  // A point without a usable position fails the question that finds it, and only that one.
  const struct {
    const char* change;
    const char* expected;
  } points[] = {
      {"update vor set laty = 'north' where ident = 'JOT';",
       " cannot be read: JOT has no position"},
      {"update vor set lonx = 1e300 where ident = 'JOT';",
       " cannot be read: JOT has no valid position"},
      {"update airport set altitude = 'high' where ident = 'KDPA';",
       " cannot be read: KDPA has no elevation"},
  };
  for (const auto& p : points) {
    SCOPED_TRACE(p.change);
    TTempFolder folder;
    auto source = OpenLittleNavmapDatabase(MakeDatabase(folder, p.change, name));
    try {
      source->Candidates(p.change[7] == 'v' ? "JOT" : "KDPA",
                         p.change[7] == 'v' ? TNavKind::Vor : TNavKind::Airport);
      ADD_FAILURE() << "no failure";
    } catch (const EPlanError& e) {
      EXPECT_EQ(e.what(), name + p.expected);
    }
    EXPECT_EQ(Found(*source, "OBK", TNavKind::Vor).size(), 1u);
    EXPECT_EQ(source->Name(), name + " (cycle 2410)");
  }
}

// Another program writing the database holds it locked: the question fails within moments, not
// after the lock is gone, and the next question after the writer is done is answered.
TEST(LittleNavmapDatabase, LockedDatabaseFailsPromptlyAndIsTriedAgain) {
  TTempFolder folder;
  const std::string path = MakeDatabase(folder);
  const std::string locked =
      "little_navmap_msfs24.sqlite cannot be read: database is locked (another program is "
      "writing it; try again when it is done)";
  // In a child with a watchdog, so that a hang fails the test instead of stopping it.
  const std::string said = test::InChild(20, [&]() -> std::string {
    auto source = OpenLittleNavmapDatabase(path);
    std::string log;
    for (bool openedLocked : {false, true}) {
      if (openedLocked) source = nullptr;
      sqlite3* writer = Exec(path, "begin exclusive; delete from vor;", true);
      if (openedLocked) source = OpenLittleNavmapDatabase(path);
      const auto start = std::chrono::steady_clock::now();
      log += FailureOf(*source) + "\n";
      if (std::chrono::steady_clock::now() - start > std::chrono::seconds(2)) log += "slow\n";
      sqlite3_exec(writer, "rollback", nullptr, nullptr, nullptr);
      sqlite3_close(writer);
      log += std::to_string(source->Candidates("JOT", TNavKind::Vor).size()) + "\n";
    }
    log += source->Name();
    return log;
  });
  EXPECT_EQ(said,
            test::Joined({locked, "1", locked, "1", "little_navmap_msfs24.sqlite (cycle 2410)"}));
}

// The database is only read: nothing in it changes, and no journal or other file appears.
TEST(LittleNavmapDatabase, LeavesTheFileAsItIs) {
  TTempFolder folder;
  const std::string path = MakeDatabase(folder);
  const std::string before = ReadBytes(path);
  {
    auto source = OpenLittleNavmapDatabase(path);
    for (TNavKind kind : {TNavKind::Airport, TNavKind::Intersection, TNavKind::Vor, TNavKind::Ndb})
      source->Candidates("KDPA", kind);
  }
  EXPECT_EQ(ReadBytes(path), before);
  EXPECT_EQ(test::NamesIn(folder.Path), std::vector<std::string>{"little_navmap_msfs24.sqlite"});
}

}  // namespace
}  // namespace skarvel
