// Little Navmap's databases as a source of positions: what each kind finds, airways, the source's
// name, databases that cannot be used failing with a reason, promptly, locked ones skipped, and
// nothing created beside a database.
#include "navdata/lnmdatabase.h"

#include <sqlite3.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <stdexcept>
#include <string>
#include <thread>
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
    EXPECT_EQ(c.Kind, kind);
    char position[64];
    std::snprintf(position, sizeof position, "%.6f %.6f", c.Latitude, c.Longitude);
    lines.push_back(c.Ident + " " + c.Region + " " + c.Airport + " " + position);
  }
  return lines;
}

// What a question fails with: for JOT of that kind or, when airway is given, for its segments.
std::string FailureOf(TNavSource& source, TNavKind kind = TNavKind::Vor,
                      const char* airway = nullptr) {
  try {
    if (airway)
      source.AirwaySegments(airway);
    else
      source.Candidates("JOT", kind);
  } catch (const EPlanError& e) {
    return e.what();
  }
  return "no failure";
}

using Lines = std::vector<std::string>;

// Airways on the test database's points. V7: MEDAN, ABBOT, the copy of VOR JOT, NOTYP, and far
// away a second fragment stored first; J80 one way, through the copy of NDB GY. Directions as
// Little Navmap writes them, and some it does not.
const char* const kAirways =
    "insert into waypoint values (8, 1, null, 'TALLA', null, 'EG', null, null, null, 'WN', 'E', "
    "1, 0, -1.0, -4.5, 55.5);"
    "insert into airway (airway_id, airway_name, airway_type, airway_fragment_no, sequence_no, "
    "from_waypoint_id, to_waypoint_id, direction) values "
    "(1, 'V7', 'V', 2, 1, 3, 8, 'N'), (2, 'V7', 'V', 1, 2, 2, 6, 'N'), "
    "(3, 'V7', 'V', 1, 1, 1, 2, 'N'), (4, 'V7', 'V', 1, 3, 6, 5, null), "
    "(5, 'J80', 'J', 7, 1, 6, 7, 'F'), (6, 'J80', 'J', 7, 2, 7, 4, 'b'), "
    "(7, 'J80', 'J', 7, 3, 4, 1, 'X');";

const char* Letter(TNavKind kind) {
  switch (kind) {
    case TNavKind::Airport:
      return "A";
    case TNavKind::Intersection:
      return "I";
    case TNavKind::Vor:
      return "V";
    case TNavKind::Ndb:
      return "N";
  }
  return "?";
}

// "FRAGMENT DIRECTION IDENT REGION KIND LAT LON > IDENT REGION KIND LAT LON" for each segment.
std::vector<std::string> Segments(TNavSource& source, const char* name) {
  std::vector<std::string> lines;
  for (const TAirwaySegment& s : source.AirwaySegments(name)) {
    std::string line = std::to_string(s.Fragment) + " " + s.Direction;
    for (const TNavCandidate* c : {&s.From, &s.To}) {
      char position[64];
      std::snprintf(position, sizeof position, "%.6f %.6f", c->Latitude, c->Longitude);
      line += (c == &s.To ? " > " : " ") + c->Ident + " " + c->Region + " " + Letter(c->Kind) +
              " " + position;
    }
    lines.push_back(line);
  }
  return lines;
}

// How many entries of each type a database's schema holds: "35 tables, 142 indexes, 4 views".
std::string SchemaSize(const std::string& path) {
  sqlite3* db = Exec(path, "", true);
  std::string size;
  for (const char* type : {"table", "index", "view"}) {
    sqlite3_stmt* statement = nullptr;
    sqlite3_prepare_v2(db, "select count(*) from sqlite_schema where type = ?1", -1, &statement,
                       nullptr);
    sqlite3_bind_text(statement, 1, type, -1, SQLITE_STATIC);
    sqlite3_step(statement);
    size +=
        (size.empty() ? "" : ", ") + std::to_string(sqlite3_column_int(statement, 0)) + " " + type;
    sqlite3_finalize(statement);
  }
  sqlite3_close(db);
  return size;
}

// On a database of the size Little Navmap's own are: loading a schema of this size takes SQLite
// more steps than the progress handler's interval, and once stopped every plan.
TEST(LittleNavmapDatabase, FindsEachKindInItsOwnTable) {
  TTempFolder folder;
  const std::string path = MakeDatabase(folder);
  EXPECT_EQ(SchemaSize(path), "35 table, 142 index, 4 view");
  auto source = OpenLittleNavmapDatabase(path);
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
      {"a missing column", "drop index idx_vor_laty; alter table vor drop column laty;", nullptr,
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
    EXPECT_EQ(FailureOf(*source, TNavKind::Vor, "V7"), name + c.expected);
    EXPECT_FALSE(source->HasAirways());
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(2));
    EXPECT_EQ(source->Name(), name);
  }
  auto missing = OpenLittleNavmapDatabase("/nonexistent/little_navmap_msfs24.sqlite");
  EXPECT_EQ(FailureOf(*missing),
            "little_navmap_msfs24.sqlite cannot be read: the file does not exist");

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

// Each airway's segments, fragment by fragment in sequence, each point at the position that
// waypoint gives it (the same for the same point on adjacent segments) and of its kind.
TEST(LittleNavmapDatabase, GivesTheSegmentsOfAnAirway) {
  TTempFolder folder;
  auto source = OpenLittleNavmapDatabase(MakeDatabase(folder, kAirways));
  EXPECT_TRUE(source->HasAirways());
  EXPECT_EQ(Segments(*source, "v7"),
            (Lines{"1 N MEDAN K5 I 39.821111 -89.738333 > ABBOT K5 I 41.100000 -88.500000",
                   "1 N ABBOT K5 I 41.100000 -88.500000 > JOT K5 V 41.546667 -88.318333",
                   "1 N JOT K5 V 41.546667 -88.318333 > NOTYP K5 I 40.500000 -88.000000",
                   "2 N ABBOT EG I 52.500000 -1.250000 > TALLA EG I 55.500000 -4.500000"}));
  // Direction in either letter case; one Little Navmap never writes reads as either way.
  EXPECT_EQ(Segments(*source, "J80"),
            (Lines{"7 F JOT K5 V 41.546667 -88.318333 > GY K5 N 41.000000 -87.000000",
                   "7 B GY K5 N 41.000000 -87.000000 > DP101 K5 I 41.950000 -88.300000",
                   "7 N DP101 K5 I 41.950000 -88.300000 > MEDAN K5 I 39.821111 -89.738333"}));
  const std::vector<TAirwaySegment> j80 = source->AirwaySegments("J80");
  ASSERT_EQ(j80.size(), 3u);
  EXPECT_EQ(j80[1].To.Airport, "KDPA");
  EXPECT_EQ(j80[0].From.Latitude, 41.546667);  // the stored double itself
  for (const char* unknown : {"V8", "V%", "V7' or '1'='1", "", "JOT"})
    EXPECT_EQ(Segments(*source, unknown), Lines{}) << unknown;
  // The copies stay out of the intersections.
  EXPECT_EQ(Found(*source, "JOT", TNavKind::Intersection), Lines{});
}

// A database without a usable airway table has no airways, and its points still answer.
TEST(LittleNavmapDatabase, DatabaseWithoutUsableAirwayTableHasNoAirways) {
  const struct {
    const char* what;
    const char* change;
  } cases[] = {
      {"no airway table", "drop table airway;"},
      {"a view", "drop table airway; create view airway as select * from waypoint;"},
      {"a virtual table",
       "drop table airway; create virtual table airway using fts5(airway_name);"},
      {"no direction", "alter table airway drop column direction;"},
      {"no waypoint_id", "alter table waypoint rename column waypoint_id to id;"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    TTempFolder folder;
    auto source = OpenLittleNavmapDatabase(MakeDatabase(folder, kAirways + std::string(c.change)));
    EXPECT_FALSE(source->HasAirways());
    EXPECT_EQ(Segments(*source, "V7"), Lines{});
    EXPECT_EQ(Found(*source, "JOT", TNavKind::Vor), Lines{"JOT K5  41.546667 -88.318333"});
    EXPECT_EQ(source->Name(), "little_navmap_msfs24.sqlite (cycle 2410)");
  }
}

// A segment whose point has no usable position fails the question for its airway, and only that
// one; so do more segments of one name than any real database holds.
TEST(LittleNavmapDatabase, HostileAirwaysFailWithAReason) {
  const std::string name = "little_navmap_msfs24.sqlite";
  const struct {
    const char* change;
    const char* expected;
  } cases[] = {
      {"update airway set to_waypoint_id = 99 where airway_id = 4;",
       " cannot be read: a point of airway V7 has no position"},
      {"update waypoint set laty = 'north' where waypoint_id = 5;",
       " cannot be read: NOTYP of airway V7 has no position"},
      {"update waypoint set lonx = 1e300 where waypoint_id = 8;",
       " cannot be read: TALLA of airway V7 has no valid position"},
      {"with recursive n(i) as (select 1 union all select i + 1 from n where i < 20001) "
       "insert into airway (airway_name, airway_type, airway_fragment_no, sequence_no, "
       "from_waypoint_id, to_waypoint_id, direction) select 'V7', 'V', 3, i, 2, 6, 'N' from n;",
       " cannot be read: more than 20000 segments of airway V7"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.change);
    TTempFolder folder;
    auto source = OpenLittleNavmapDatabase(MakeDatabase(folder, kAirways + std::string(c.change)));
    EXPECT_TRUE(source->HasAirways());
    EXPECT_EQ(FailureOf(*source, TNavKind::Vor, "v7"), name + c.expected);
    EXPECT_EQ(Segments(*source, "J80").size(), 3u);
    EXPECT_EQ(Found(*source, "OBK", TNavKind::Vor).size(), 1u);
  }
  // As many as that are read.
  TTempFolder folder;
  auto source = OpenLittleNavmapDatabase(MakeDatabase(
      folder,
      "with recursive n(i) as (select 1 union all select i + 1 from n where i < 20000) "
      "insert into airway (airway_name, airway_type, airway_fragment_no, sequence_no, "
      "from_waypoint_id, to_waypoint_id, direction) select 'V9', 'V', 1, i, 2, 6, 'N' from n;"));
  EXPECT_EQ(source->AirwaySegments("V9").size(), kMostSegments);
}

// Another program writing the database holds it locked: the source waits once, a quarter
// second, then answers nothing for the rest of the batch and says why, whether the lock was
// there when it opened or came later, met by a question for points or for an airway; the batch
// asks the next source instead, also for airways.
TEST(LittleNavmapDatabase, LockedDatabaseIsSkippedForTheBatchAfterOneWait) {
  const std::string skipped =
      "skipped: it is locked while another program writes it; try again when that is done";
  const struct {
    const char* what;
    bool lockedAtOpen, byAirway;
  } cases[] = {{"locked when opened", true, false},
               {"locked later", false, false},
               {"locked later, met by an airway question", false, true}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    const bool lockedAtOpen = c.lockedAtOpen;
    TTempFolder folder;
    const std::string path = MakeDatabase(folder, kAirways);
    // In a child with a watchdog, so that a hang fails the test instead of stopping it.
    const std::string said = test::InChild(20, [&]() -> std::string {
      std::unique_ptr<TNavSource> source;
      sqlite3* writer = nullptr;
      if (lockedAtOpen) {
        writer = Exec(path, "begin exclusive; delete from vor;", true);
      } else {
        // The writer keeps its journal after each write (journal_mode persist): with a journal
        // beside it, the database is read as by an ordinary reader, which sees later locks.
        writer =
            Exec(path, "pragma journal_mode = persist; insert into script values (1, '');", true);
        source = OpenLittleNavmapDatabase(path);
        if (source->Candidates("JOT", TNavKind::Vor).size() != 1) return "JOT not found";
        if (source->AirwaySegments("V7").size() != 4) return "V7 not found";
        sqlite3_exec(writer, "begin exclusive; delete from vor;", nullptr, nullptr, nullptr);
      }
      std::string log;
      const auto start = std::chrono::steady_clock::now();
      if (!source) source = OpenLittleNavmapDatabase(path);
      log += std::to_string(c.byAirway ? source->AirwaySegments("V7").size()
                                       : source->Candidates("JOT", TNavKind::Vor).size()) +
             "\n";
      const auto waited = std::chrono::steady_clock::now() - start;
      if (waited < std::chrono::milliseconds(200) || waited > std::chrono::seconds(2))
        log += "waited " + std::to_string(waited / std::chrono::milliseconds(1)) + " ms\n";
      // Later questions cost nothing, also after the writer is gone.
      const auto later = std::chrono::steady_clock::now();
      for (int i = 0; i < 20; ++i) source->Candidates("OBK", TNavKind::Vor);
      if (std::chrono::steady_clock::now() - later > std::chrono::milliseconds(100))
        log += "waited again\n";
      sqlite3_exec(writer, "rollback", nullptr, nullptr, nullptr);
      sqlite3_close(writer);
      log += std::to_string(source->Candidates("OBK", TNavKind::Vor).size()) + "\n";
      log += std::to_string(source->AirwaySegments("V7").size()) + "\n";
      log += source->HasAirways() ? "airways\n" : "no airways\n";
      return log + source->Skipped();
    });
    EXPECT_EQ(said, test::Joined({"0", "0", "0", "no airways", skipped}));
  }
}

// A database in WAL mode that another program is writing: what it wrote, still only in the -wal
// file, is read, also after a change of its schema long after the last question (loading the
// schema again has a deadline of its own).
TEST(LittleNavmapDatabase, DatabaseBeingWrittenInWalModeIsReadWithItsJournal) {
  TTempFolder folder;
  const std::string path = MakeDatabase(folder);
  sqlite3* writer = Exec(path,
                         "pragma journal_mode = wal; pragma wal_autocheckpoint = 0;"
                         "insert into vor (vor_id, file_id, ident, region, dme_only, lonx, laty) "
                         "values (3, 1, 'NEWVR', 'K5', 0, -88.1, 41.2);",
                         true);
  auto source = OpenLittleNavmapDatabase(path);
  EXPECT_EQ(Found(*source, "NEWVR", TNavKind::Vor), Lines{"NEWVR K5  41.200000 -88.100000"});
  std::this_thread::sleep_for(std::chrono::milliseconds(5200));
  std::string more = "begin;";
  for (int i = 0; i < 40; ++i)
    more += "create index idx_more_" + std::to_string(i) + " on vor(name, " + std::to_string(i) +
            " + vor_id);";
  more +=
      "insert into vor (vor_id, file_id, ident, region, dme_only, lonx, laty) values "
      "(4, 1, 'NEWV2', 'K5', 0, -88.2, 41.3); commit;";
  ASSERT_EQ(sqlite3_exec(writer, more.c_str(), nullptr, nullptr, nullptr), SQLITE_OK);
  EXPECT_EQ(Found(*source, "NEWV2", TNavKind::Vor), Lines{"NEWV2 K5  41.300000 -88.200000"});
  EXPECT_EQ(source->Skipped(), "");
  source = nullptr;
  sqlite3_close(writer);
}

// Little Navmap's folder may be one the user cannot write, and a database may be in WAL mode:
// it is read, and nothing (-shm, -wal, -journal) appears beside it. As root the folder stays
// writable, and then only that nothing appears is checked.
TEST(LittleNavmapDatabase, WalDatabaseInAFolderThatCannotBeWrittenIsRead) {
  TTempFolder folder;
  const std::string path = MakeDatabase(folder);
  Exec(path, "pragma journal_mode = wal;");
  ASSERT_EQ(test::NamesIn(folder.Path), Lines{"little_navmap_msfs24.sqlite"});
  const std::string before = ReadBytes(path);
  ASSERT_EQ(::chmod(folder.Path.c_str(), 0555), 0);
  {
    auto source = OpenLittleNavmapDatabase(path);
    EXPECT_EQ(Found(*source, "JOT", TNavKind::Vor), Lines{"JOT K5  41.546667 -88.318333"});
    EXPECT_EQ(source->Candidates("KSTL", TNavKind::Airport).size(), 1u);
    EXPECT_EQ(source->Name(), "little_navmap_msfs24.sqlite (cycle 2410)");
    EXPECT_EQ(test::NamesIn(folder.Path), Lines{"little_navmap_msfs24.sqlite"});
  }
  ::chmod(folder.Path.c_str(), 0755);
  EXPECT_EQ(test::NamesIn(folder.Path), Lines{"little_navmap_msfs24.sqlite"});
  EXPECT_EQ(ReadBytes(path), before);
}

// A program that stopped while writing the database left its journal (a hot journal), which only
// a writer can roll back: the reason says so and what to do, not "attempt to write a readonly
// database".
TEST(LittleNavmapDatabase, WriteLeftUnfinishedByAnotherProgramIsNamed) {
  TTempFolder folder;
  const std::string path = MakeDatabase(folder);
  const std::string stopped = test::InChild(20, [&]() -> std::string {
    Exec(path, "pragma cache_size = 1; begin; delete from vor; delete from waypoint;", true);
    return "stopped";  // the child ends without committing or closing
  });
  ASSERT_EQ(stopped, "stopped");
  ASSERT_GT(ReadBytes(path + "-journal").size(), 0u);
  auto source = OpenLittleNavmapDatabase(path);
  EXPECT_EQ(FailureOf(*source),
            "little_navmap_msfs24.sqlite cannot be read: another program's write to it is "
            "unfinished (little_navmap_msfs24.sqlite-journal beside it); let that program finish "
            "it or open the database again, or load the database anew");
}

// What stands at the database's name and is no file fails at once with its reason: a FIFO would
// hold the open forever (a child with a watchdog runs it), a folder or a loop of links would read
// as a file that cannot be opened. So does a FIFO at the name of its journal.
TEST(LittleNavmapDatabase, SpecialFilesFailAtOnceWithTheirReason) {
  const std::string name = "little_navmap_msfs24.sqlite";
  const struct {
    const char* what;
    const char* expected;
  } cases[] = {
      {"fifo", " cannot be read: not a regular file"},
      {"folder", " cannot be read: it is a folder"},
      {"loop", " cannot be read: too many levels of symbolic links"},
      {"journal fifo",
       " cannot be read: little_navmap_msfs24.sqlite-journal beside it cannot be read (not a "
       "regular file)"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    TTempFolder folder;
    const std::string path = (folder / name).string();
    const std::string what = c.what;
    int made = 0;
    if (what == "fifo") made = ::mkfifo(path.c_str(), 0644);
    if (what == "folder") made = ::mkdir(path.c_str(), 0755);
    if (what == "loop") made = ::symlink(name.c_str(), path.c_str());
    if (what == "journal fifo") made = ::mkfifo((MakeDatabase(folder) + "-journal").c_str(), 0644);
    ASSERT_EQ(made, 0);
    EXPECT_EQ(test::InChild(10, [&] { return FailureOf(*OpenLittleNavmapDatabase(path)); }),
              name + c.expected);
  }
}

// The path goes to SQLite as a URI whose every byte outside letters, digits and "._~-" is
// percent-encoded: a name holding "?", "#", "%" or "file:" opens that very file, and no URI
// parameter (mode=rwc would create a file) can be put in through it.
TEST(LittleNavmapDatabase, NamesThatLookLikeUrisOpenThatFile) {
  TTempFolder folder;
  const std::string odd = "file:x?mode=rwc&immutable=0#%41 \xC3\xA9.sqlite";
  const std::string path = MakeDatabase(folder, "", odd);
  const std::string said = test::InChild(20, [&]() -> std::string {
    std::string log;
    for (const std::string& named : {path, odd, "./" + odd}) {
      if (::chdir(folder.Path.c_str()) != 0) return "chdir failed";
      log += Found(*OpenLittleNavmapDatabase(named), "JOT", TNavKind::Vor).at(0) + "\n";
    }
    log += FailureOf(*OpenLittleNavmapDatabase(odd + "?mode=rwc")) + "\n";
    log += FailureOf(*OpenLittleNavmapDatabase("file:x?mode=rwc")) + "\n";
    return log;
  });
  EXPECT_EQ(said, test::Joined({"JOT K5  41.546667 -88.318333", "JOT K5  41.546667 -88.318333",
                                "JOT K5  41.546667 -88.318333",
                                odd + "?mode=rwc cannot be read: the file does not exist",
                                "file:x?mode=rwc cannot be read: the file does not exist", ""}));
  EXPECT_EQ(test::NamesIn(folder.Path), Lines{odd});
}

// The database is only read: nothing in it changes, and no journal or other file appears.
TEST(LittleNavmapDatabase, LeavesTheFileAsItIs) {
  TTempFolder folder;
  const std::string path = MakeDatabase(folder, kAirways);
  const std::string before = ReadBytes(path);
  {
    auto source = OpenLittleNavmapDatabase(path);
    for (TNavKind kind : {TNavKind::Airport, TNavKind::Intersection, TNavKind::Vor, TNavKind::Ndb})
      source->Candidates("KDPA", kind);
    EXPECT_EQ(source->AirwaySegments("V7").size(), 4u);
  }
  EXPECT_EQ(ReadBytes(path), before);
  EXPECT_EQ(test::NamesIn(folder.Path), std::vector<std::string>{"little_navmap_msfs24.sqlite"});
}

}  // namespace
}  // namespace skarvel
