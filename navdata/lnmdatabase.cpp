// Reading Little Navmap's navigation databases: read-only, defensively (a database file is data
// from elsewhere), with statements prepared once per batch.
#include "navdata/lnmdatabase.h"

#include <sqlite3.h>

#include <array>
#include <chrono>
#include <cmath>
#include <map>
#include <memory>
#include <set>
#include <utility>

#include "core/errors.h"
#include "core/text.h"
#include "platform/filenames.h"
#include "platform/files.h"
#include "platform/system.h"

namespace skarvel {

namespace {

// The schema version whose tables and columns we read; Little Navmap refuses any other major.
constexpr int kSchemaMajor = 14;
// How long a read waits for another program's write lock, and how long opening or one question
// may run.
constexpr int kBusyMilliseconds = 250;
constexpr auto kQueryTime = std::chrono::seconds(5);
// The longest text or blob a value may be; idents are a few letters.
constexpr int kMaxLength = 1 << 20;

struct TTable {
  TNavKind Kind;
  const char* Name;
  // The columns a query reads, each of which must exist.
  std::array<const char*, 6> Columns;
  // By an indexed column (Little Navmap indexes airport ident and icao, and the ident of
  // waypoint, vor and ndb); without the index it gives the same rows, only slower. Always five
  // columns: ident, region, airport, latitude, longitude; the airport's a sixth, its elevation,
  // and its ICAO code as the seventh.
  const char* Query;
};

// Which table answers which kind, and what each query reads from it.
constexpr TTable kTables[] = {
    {TNavKind::Airport,
     "airport",
     {"ident", "icao", "altitude", "laty", "lonx", nullptr},
     "select ident, region, '', laty, lonx, altitude, icao from airport "
     "where ident = ?1 or icao = ?1"},
    // The copies of VORs and NDBs that the waypoint table holds for airways are left out.
    {TNavKind::Intersection,
     "waypoint",
     {"ident", "region", "airport_ident", "type", "laty", "lonx"},
     "select ident, region, airport_ident, laty, lonx from waypoint "
     "where ident = ?1 and coalesce(type, '') not in ('V', 'N')"},
    {TNavKind::Vor,
     "vor",
     {"ident", "region", "airport_ident", "laty", "lonx", nullptr},
     "select ident, region, airport_ident, laty, lonx from vor where ident = ?1"},
    {TNavKind::Ndb,
     "ndb",
     {"ident", "region", "airport_ident", "laty", "lonx", nullptr},
     "select ident, region, airport_ident, laty, lonx from ndb where ident = ?1"},
};

// The segments of an airway with both points: the waypoint table holds the copies of VORs and NDBs
// that airways pass through, at the navaid's position. A point missing from waypoint reads as
// one without position. Columns from 0 and from 5 as CandidateOf reads them, then the types of
// both points, the direction and the fragment.
constexpr const char* kAirwayQuery =
    "select f.ident, f.region, f.airport_ident, f.laty, f.lonx, "
    "t.ident, t.region, t.airport_ident, t.laty, t.lonx, "
    "f.type, t.type, a.direction, a.airway_fragment_no from airway a "
    "left join waypoint f on f.waypoint_id = a.from_waypoint_id "
    "left join waypoint t on t.waypoint_id = a.to_waypoint_id "
    "where a.airway_name = ?1 order by a.airway_fragment_no, a.sequence_no";

// The columns the airway query reads beside those of the waypoint query; without any of them the
// database has no airways for us.
constexpr const char* kAirwayColumns[] = {"airway_name",      "airway_fragment_no", "sequence_no",
                                          "from_waypoint_id", "to_waypoint_id",     "direction"};

// An airway point's kind by its waypoint type.
TNavKind KindOfType(const std::string& type) {
  return type == "V" ? TNavKind::Vor : type == "N" ? TNavKind::Ndb : TNavKind::Intersection;
}

// Makes a statement ready for the next question however this one ends.
struct TReset {
  sqlite3_stmt* Statement;
  ~TReset() {
    sqlite3_reset(Statement);
    sqlite3_clear_bindings(Statement);
  }
};

// The URI SQLite opens path by: "file:" and the path with every byte but letters, digits and
// "._~-" percent-encoded, so that nothing in a name can add a parameter; each folder separator
// written '/', an absolute path after an empty authority ("file:///C:/Users/..."). immutable:
// SQLite reads the file as it is, with no locks and no journal, and creates nothing beside it.
std::string UriOf(const std::string& path, bool immutable) {
  static const char kHex[] = "0123456789ABCDEF";
  const std::string text = PathForSqlite(path);
  std::string uri = "file:";
  std::size_t i = 0;
  const auto letter = [](char c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'); };
  if (IsSystemSeparator(':') && text.size() >= 2 && letter(text[0]) && text[1] == ':') {
    uri += "///" + text.substr(0, 2);  // a drive
    i = 2;
  } else if (!text.empty() && IsSystemSeparator(text[0])) {
    uri += "//";
  }
  for (; i < text.size(); ++i) {
    const char c = text[i];
    if (c != ':' && IsSystemSeparator(c)) {
      uri += '/';
    } else if (letter(c) || (c >= '0' && c <= '9') || c == '.' || c == '_' || c == '~' ||
               c == '-') {
      uri += c;
    } else {
      const auto byte = static_cast<unsigned char>(c);
      uri += {'%', kHex[byte >> 4], kHex[byte & 15]};
    }
  }
  return immutable ? uri + "?immutable=1" : uri;
}

// A text column's value; empty for NULL.
std::string TextOf(sqlite3_stmt* statement, int column) {
  const unsigned char* text = sqlite3_column_text(statement, column);
  if (!text) return "";
  return std::string(reinterpret_cast<const char*>(text),
                     static_cast<std::size_t>(sqlite3_column_bytes(statement, column)));
}

// Text from the file fit for a message: printable ASCII only, and short.
std::string Printable(const std::string& text, std::size_t most) {
  std::string result;
  for (char c : text) {
    if (result.size() == most) break;
    if (c >= ' ' && c <= '~') result += c;
  }
  return result;
}

// Only what reading needs: selecting from tables, reading their columns, the functions of our
// queries and the pragma that lists a table's columns. Anything else a schema could bring along
// is refused. Like Progress, it throws nothing: no exception may pass through SQLite, whose C
// code has no unwind tables on Windows.
int Authorize(void*, int action, const char* first, const char* second, const char*,
              const char*) noexcept {
  switch (action) {
    case SQLITE_SELECT:
    case SQLITE_READ:
      return SQLITE_OK;
    case SQLITE_FUNCTION:
      return second && sqlite3_stricmp(second, "coalesce") == 0 ? SQLITE_OK : SQLITE_DENY;
    case SQLITE_PRAGMA:
      return first && sqlite3_stricmp(first, "table_info") == 0 ? SQLITE_OK : SQLITE_DENY;
    default:
      return SQLITE_DENY;
  }
}

class TLittleNavmapDatabase final : public TNavSource {
 public:
  explicit TLittleNavmapDatabase(std::string path)
      : Path_(std::move(path)), FileName_(ExtractFileName(Path_)) {
    Open();
  }

  ~TLittleNavmapDatabase() override { Close(); }

  TLittleNavmapDatabase(const TLittleNavmapDatabase&) = delete;
  TLittleNavmapDatabase& operator=(const TLittleNavmapDatabase&) = delete;

  std::string Name() const override {
    return Cycle_.empty() ? FileName_ : FileName_ + " (cycle " + Cycle_ + ")";
  }

  std::string Skipped() const override { return Skipped_; }

  std::vector<TNavCandidate> Candidates(std::string_view ident, TNavKind kind) override {
    if (!Skipped_.empty()) return {};
    if (!Failure_.empty()) throw EPlanError(Failure_);
    const std::string wanted = UpperCase(ident);
    const std::string named = Printable(wanted, 20);
    std::vector<TNavCandidate> result;
    const bool answered =
        Ask(Statements_[static_cast<std::size_t>(kind)], wanted, [&](sqlite3_stmt* row) {
          if (result.size() == kMostCandidates)
            throw EPlanError(FileName_ + " cannot be read: more than " +
                             std::to_string(kMostCandidates) + " points named " + named);
          TNavCandidate& candidate = result.emplace_back(CandidateOf(row, 0, kind, named));
          // Found by its ICAO code where the ident is another name (X-Plane's own ids).
          if (kind == TNavKind::Airport && !SameTextAscii(candidate.Ident, wanted) &&
              SameTextAscii(TextOf(row, 6), wanted))
            candidate.Ident = TextOf(row, 6);
        });
    return answered ? result : std::vector<TNavCandidate>{};
  }

  bool HasAirways() override { return Airways_ && Skipped_.empty(); }

  std::vector<TAirwaySegment> AirwaySegments(std::string_view name) override {
    if (!Skipped_.empty()) return {};
    if (!Failure_.empty()) throw EPlanError(Failure_);
    if (!Airways_) return {};
    const std::string wanted = UpperCase(name);
    const std::string named = Printable(wanted, 20);
    std::vector<TAirwaySegment> result;
    const bool answered = Ask(Airways_, wanted, [&](sqlite3_stmt* row) {
      if (result.size() == kMostSegments)
        throw EPlanError(FileName_ + " cannot be read: more than " + std::to_string(kMostSegments) +
                         " segments of airway " + named);
      TAirwaySegment& segment = result.emplace_back();
      for (int first : {0, 5}) {
        const std::string ident = Printable(TextOf(row, first), 20);
        TNavCandidate& point = first == 0 ? segment.From : segment.To;
        point = CandidateOf(row, first, KindOfType(TextOf(row, 10 + first / 5)),
                            (ident.empty() ? "a point" : ident) + " of airway " + named);
      }
      // Either way where the database says nothing we know (the column may be null).
      const std::string direction = UpperCase(TextOf(row, 12).substr(0, 1));
      if (direction == "F" || direction == "B") segment.Direction = direction[0];
      segment.Fragment = sqlite3_column_int64(row, 13);
    });
    return answered ? result : std::vector<TAirwaySegment>{};
  }

 private:
  // Opens the file and checks it, or keeps in Failure_ why it cannot be used, or in Skipped_
  // that another program holds it locked. The deadline covers the whole opening, the schema's
  // load included.
  void Open() {
    StartQuery();
    try {
      OpenChecked();
    } catch (const EPlanError& e) {
      Close();
      Cycle_.clear();  // what an unusable file says of itself is not repeated
      if (Locked_)
        SkipLocked();
      else
        Failure_ = e.what();
    }
  }

  // Another program writing the database holds it locked: waiting for it plan after plan would
  // cost each plan the lock's wait, so the source is left out of the rest of the batch.
  void SkipLocked() {
    Skipped_ = "skipped: it is locked while another program writes it; try again when that is done";
  }

  void OpenChecked() {
    // Only a file is opened: a FIFO would hold SQLite's open forever, a folder or a loop of
    // links would fail with a less helpful reason.
    try {
      TDataFile file(Path_);
    } catch (const EFileError& e) {
      throw EPlanError(FileName_ + " cannot be read: " + e.Reason());
    }
    // Little Navmap and Navigraph's manager replace a database as a whole rather than write it
    // while others read it, and a batch opens it once: read as immutable, it needs no lock and
    // SQLite creates no -shm or -wal beside it, which a read-only folder could not hold. A
    // journal that holds something means another program is writing it or stopped while
    // writing it: then SQLite must see the journal, as an ordinary reader.
    Journal_ = JournalBeside();
    const int rc = sqlite3_open_v2(UriOf(Path_, Journal_.empty()).c_str(), &Db_,
                                   SQLITE_OPEN_READONLY | SQLITE_OPEN_URI | SQLITE_OPEN_NOMUTEX |
                                       SQLITE_OPEN_PRIVATECACHE | SQLITE_OPEN_EXRESCODE,
                                   nullptr);
    if (rc != SQLITE_OK) throw EPlanError(ReasonOf(rc));
    // Nothing in the file may act beyond being read: no writing even to the schema, no
    // functions or virtual tables named by the schema, no triggers, no views, no extensions.
    int ignored = 0;
    sqlite3_db_config(Db_, SQLITE_DBCONFIG_DEFENSIVE, 1, &ignored);
    sqlite3_db_config(Db_, SQLITE_DBCONFIG_TRUSTED_SCHEMA, 0, &ignored);
    sqlite3_db_config(Db_, SQLITE_DBCONFIG_ENABLE_TRIGGER, 0, &ignored);
    sqlite3_db_config(Db_, SQLITE_DBCONFIG_ENABLE_VIEW, 0, &ignored);
    sqlite3_db_config(Db_, SQLITE_DBCONFIG_ENABLE_LOAD_EXTENSION, 0, &ignored);
    sqlite3_limit(Db_, SQLITE_LIMIT_LENGTH, kMaxLength);
    sqlite3_limit(Db_, SQLITE_LIMIT_SQL_LENGTH, kMaxLength);
    sqlite3_limit(Db_, SQLITE_LIMIT_ATTACHED, 0);
    sqlite3_busy_timeout(Db_, kBusyMilliseconds);
    sqlite3_progress_handler(Db_, 1000, &TLittleNavmapDatabase::Progress, this);
    sqlite3_set_authorizer(Db_, &Authorize, nullptr);

    CheckTables();
    // Airways are optional: without a usable airway table the points still answer.
    bool airways = TableFault("airway").empty() && HasColumn("waypoint", "waypoint_id");
    for (const char* column : kAirwayColumns) airways = airways && HasColumn("airway", column);
    if (airways) Airways_ = Prepare(kAirwayQuery);
    for (const TTable& table : kTables) {
      // An airport table may have no region: its airports have none then.
      std::string sql = table.Query;
      if (!HasColumn(table.Name, "region")) sql.replace(sql.find("region"), 6, "''");
      Statements_[static_cast<std::size_t>(table.Kind)] = Prepare(sql);
    }
  }

  // One of the statements kept for the whole batch.
  sqlite3_stmt* Prepare(const std::string& sql) {
    sqlite3_stmt* statement = nullptr;
    const int rc =
        sqlite3_prepare_v3(Db_, sql.c_str(), -1, SQLITE_PREPARE_PERSISTENT, &statement, nullptr);
    if (rc != SQLITE_OK) throw EPlanError(ReasonOf(rc));
    return statement;
  }

  // The name of the -wal or -journal file beside the database when it holds something; empty
  // when there is none or it is empty.
  std::string JournalBeside() const {
    for (const char* suffix : {"-wal", "-journal"}) {
      const std::string name = Path_ + suffix;
      if (PathKind(name) == TPathKind::Nothing) continue;
      try {
        if (TDataFile(name).Size() > 0) return name;
      } catch (const EFileError& e) {
        throw EPlanError(FileName_ + " cannot be read: " + ExtractFileName(name) +
                         " beside it cannot be read (" + e.Reason() + ")");
      }
    }
    return {};
  }

  // The metadata's schema version and cycle, then every table and column the queries read.
  void CheckTables() {
    CheckIsTable("metadata");
    if (!HasColumn("metadata", "db_version_major"))
      throw EPlanError(FileName_ + " is not a Little Navmap database (no schema version)");
    const bool hasCycle = HasColumn("metadata", "airac_cycle");
    const std::string sql = hasCycle ? "select db_version_major, airac_cycle from metadata limit 1"
                                     : "select db_version_major from metadata limit 1";
    bool seenMajor = false;
    Query(sql, [&](sqlite3_stmt* row) {
      const long long major =
          sqlite3_column_type(row, 0) == SQLITE_INTEGER ? sqlite3_column_int64(row, 0) : -1;
      if (major != kSchemaMajor)
        throw EPlanError(FileName_ + " is a Little Navmap database of schema version " +
                         (major < 0 ? Printable(TextOf(row, 0), 20) : std::to_string(major)) +
                         ", not " + std::to_string(kSchemaMajor));
      seenMajor = true;
      if (hasCycle) Cycle_ = Printable(TextOf(row, 1), 16);
    });
    if (!seenMajor)
      throw EPlanError(FileName_ + " is not a Little Navmap database (no schema version)");
    for (const TTable& table : kTables) {
      CheckIsTable(table.Name);
      for (const char* column : table.Columns)
        if (column && !HasColumn(table.Name, column))
          throw EPlanError(FileName_ + " is not a Little Navmap database as we read it: table " +
                           table.Name + " has no column " + column);
    }
  }

  // A table of that name, a real one: not a view, not a virtual table run by some module.
  void CheckIsTable(const char* name) {
    const std::string fault = TableFault(name);
    if (!fault.empty())
      throw EPlanError(FileName_ + " is not a Little Navmap database (" + fault + ")");
  }

  // Why name is not a table CheckIsTable takes; empty when it is.
  std::string TableFault(const char* name) {
    std::string type, sql;
    int count = 0;
    Query(std::string("select type, sql from sqlite_schema where type in ('table', 'view') and "
                      "name = '") +
              name + "' collate nocase",
          [&](sqlite3_stmt* row) {
            ++count;
            type = TextOf(row, 0);
            sql = UpperCase(TextOf(row, 1).substr(0, 64));
          });
    if (count == 0) return std::string("no table ") + name;
    if (type != "table" || sql.find("VIRTUAL") != std::string::npos)
      return std::string(name) + " is not a plain table";
    return {};
  }

  bool HasColumn(const char* table, const char* column) {
    auto& columns = Columns_[table];
    if (columns.empty()) {
      Query(std::string("pragma table_info(") + table + ")",
            [&](sqlite3_stmt* row) { columns.insert(UpperCase(TextOf(row, 1))); });
      columns.insert("");  // the table was asked about
    }
    return columns.count(UpperCase(column)) != 0;
  }

  // Runs one of our own constant statements, each row to f.
  template <typename F>
  void Query(const std::string& sql, F f) {
    sqlite3_stmt* raw = nullptr;
    int rc = sqlite3_prepare_v2(Db_, sql.c_str(), -1, &raw, nullptr);
    const std::unique_ptr<sqlite3_stmt, int (*)(sqlite3_stmt*)> statement(raw, &sqlite3_finalize);
    if (rc != SQLITE_OK) throw EPlanError(ReasonOf(rc));
    while ((rc = sqlite3_step(raw)) == SQLITE_ROW) f(raw);
    if (rc != SQLITE_DONE) throw EPlanError(ReasonOf(rc));
  }

  // The point in the columns from first: ident, region, airport, latitude, longitude, and an
  // airport's elevation. named names it in a failure.
  TNavCandidate CandidateOf(sqlite3_stmt* row, int first, TNavKind kind, const std::string& named) {
    TNavCandidate candidate;
    candidate.Ident = TextOf(row, first);
    candidate.Region = TextOf(row, first + 1);
    candidate.Airport = TextOf(row, first + 2);
    candidate.Kind = kind;
    for (int column : {3, 4, 5}) {
      if (column == 5 && kind != TNavKind::Airport) break;
      const int type = sqlite3_column_type(row, first + column);
      if (type != SQLITE_FLOAT && type != SQLITE_INTEGER)
        throw EPlanError(FileName_ + " cannot be read: " + named +
                         (column == 5 ? " has no elevation" : " has no position"));
    }
    candidate.Latitude = sqlite3_column_double(row, first + 3);
    candidate.Longitude = sqlite3_column_double(row, first + 4);
    if (!(std::fabs(candidate.Latitude) <= 90 && std::fabs(candidate.Longitude) <= 180))
      throw EPlanError(FileName_ + " cannot be read: " + named + " has no valid position");
    if (kind == TNavKind::Airport) candidate.Elevation = sqlite3_column_double(row, first + 5);
    return candidate;
  }

  // Runs a prepared statement for text, each row to f. False when another program holds the
  // database locked: the source is skipped from then on.
  template <typename F>
  bool Ask(sqlite3_stmt* statement, const std::string& text, F f) {
    const TReset reset{statement};
    StartQuery();
    int rc = sqlite3_bind_text(statement, 1, text.data(), static_cast<int>(text.size()),
                               SQLITE_TRANSIENT);
    if (rc == SQLITE_OK)
      while ((rc = sqlite3_step(statement)) == SQLITE_ROW) f(statement);
    if (rc == SQLITE_DONE) return true;
    const std::string reason = ReasonOf(rc);
    if (!Locked_) throw EPlanError(reason);
    SkipLocked();
    return false;
  }

  std::string ReasonOf(int rc) {
    const int primary = rc & 0xff;
    if (primary == SQLITE_BUSY || primary == SQLITE_LOCKED) {
      Locked_ = true;
      return FileName_ + " is locked";
    }
    // A journal SQLite would have to write to: rolled back, or recovered for a WAL database.
    if (primary == SQLITE_READONLY || (primary == SQLITE_CANTOPEN && !Journal_.empty()))
      return FileName_ + " cannot be read: another program's write to it is unfinished (" +
             ExtractFileName(Journal_) +
             " beside it); let that program finish it or open the database again, or load the "
             "database anew";
    if (primary == SQLITE_INTERRUPT)
      return FileName_ + " cannot be read: a query took too long (a damaged or hostile file?)";
    if (primary == SQLITE_CANTOPEN) return FileName_ + " cannot be opened";
    // The connection's message says more (which table, which function) when it has one.
    const char* message = Db_ ? sqlite3_errmsg(Db_) : sqlite3_errstr(rc);
    return FileName_ + " cannot be read: " + Printable(message ? message : "", 200);
  }

  // Opening and each question may run for a limited time only.
  void StartQuery() { Deadline_ = std::chrono::steady_clock::now() + kQueryTime; }

  static int Progress(void* self) noexcept {
    return std::chrono::steady_clock::now() > static_cast<TLittleNavmapDatabase*>(self)->Deadline_;
  }

  void Close() {
    for (sqlite3_stmt*& statement : Statements_) {
      sqlite3_finalize(statement);
      statement = nullptr;
    }
    sqlite3_finalize(Airways_);
    Airways_ = nullptr;
    if (Db_) sqlite3_close(Db_);
    Db_ = nullptr;
    Columns_.clear();
  }

  const std::string Path_, FileName_;
  sqlite3* Db_ = nullptr;
  std::array<sqlite3_stmt*, 4> Statements_{};
  sqlite3_stmt* Airways_ = nullptr;  // none when the database has no airways
  std::map<std::string, std::set<std::string>> Columns_;
  std::string Cycle_;
  std::string Failure_, Skipped_;
  std::string Journal_;  // the journal beside the database that made it be read as usual
  bool Locked_ = false;
  std::chrono::steady_clock::time_point Deadline_;
};

}  // namespace

std::unique_ptr<TNavSource> OpenLittleNavmapDatabase(const std::string& path) {
  return std::make_unique<TLittleNavmapDatabase>(path);
}

}  // namespace skarvel
