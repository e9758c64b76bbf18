// The sources a batch reads: X-Plane's files (their own tests are in navdata_xplane_test.cpp) or
// a Little Navmap database named or found by itself, and MSFS 2024 plans placed from them.
#include <sqlite3.h>

#include <sys/stat.h>
#include <unistd.h>

#include <array>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <optional>
#include <random>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include "core/errors.h"
#include "core/plan.h"
#include "core/text.h"
#include "line_text.h"
#include "navdata/sources.h"
#include "navdata/xplane.h"
#include "test_files.h"

namespace skarvel {
namespace {

using test::ReadBytes;
using test::TTempFolder;
using test::WriteBytes;
namespace fs = std::filesystem;

const std::string kXPlane = SKARVEL_TEST_DATA "/xplane/X-Plane 12";
const std::string kPlans = SKARVEL_TEST_DATA "/navplans/";

// The route of a plan read with the sources, or "error: " and why not.
std::string Converted(const std::string& bytes, TNavData& data) {
  TLineList route;
  try {
    ConvertPlanBytes(bytes, route, &data);
  } catch (const EPlanError& e) {
    return std::string("error: ") + e.what();
  }
  return test::TextOf(route);
}

// The same route as an FSX plan with the positions given as the sources' texts.
std::string FsxPlan(const std::vector<std::array<std::string, 5>>& points) {
  std::string plan =
      "<?xml version=\"1.0\"?><SimBase.Document Type=\"AceXML\" version=\"1,0\">"
      "<FlightPlan.FlightPlan>";
  for (std::size_t i = 0; i < points.size(); ++i) {
    const auto& [ident, type, airway, lat, lon] = points[i];
    const bool airport = type == "Airport";
    plan += "<ATCWaypoint id=\"" + ident + "\"><ATCWaypointType>" + type +
            "</ATCWaypointType><WorldPosition>" + lat + "," + lon + "," +
            (airport ? (i == 0 ? "+759" : "+605") : "+0") + "</WorldPosition>" +
            (airway.empty() ? "" : "<ATCAirway>" + airway + "</ATCAirway>") + "</ATCWaypoint>";
  }
  return plan + "</FlightPlan.FlightPlan></SimBase.Document>";
}

TEST(NavSources, Msfs2024PlansFromXPlaneFilesGiveTheRouteOfThePlanWithThosePositions) {
  TNavData data = NavDataFor(kXPlane, "");
  const std::string route = Converted(ReadBytes(kPlans + "KDPA-KSTL.pln"), data);
  EXPECT_EQ(route, ReadBytes(kPlans + "KDPA-KSTL.rte"));
  // OBK: the K6 VOR nearer to JOT is ruled out by the region; MEDAN: the nearer of two in K5.
  // KSTL: the middle of its runway, a double, written out exactly.
  char kstlLon[1200];
  std::snprintf(kstlLon, sizeof kstlLon, "%.1100f", (-90.37 + -90.35) / 2);
  EXPECT_EQ(route,
            Converted(FsxPlan({{"KDPA", "Airport", "", "41.907777778", "-88.248611111"},
                               {"JOT", "VOR", "", "41.546111111", "-88.318611111"},
                               {"OBK", "VOR", "V7", "42.222222222", "-87.951666667"},
                               {"MEDAN", "Intersection", "", "40.986944444", "-89.601388889"},
                               {"KSTL", "Airport", "", "38.75", kstlLon}}),
                      data));
  // Little Navmap's export: waypoints placed by the plan, airports from the data.
  EXPECT_EQ(Converted(ReadBytes(kPlans + "LNM-KDPA-KSTL.pln"), data),
            ReadBytes(kPlans + "LNM-KDPA-KSTL.rte"));
  // A point no source holds.
  std::string plan = ReadBytes(kPlans + "KDPA-KSTL.pln");
  plan.replace(plan.find("MEDAN"), 5, "NADEM");
  EXPECT_EQ(Converted(plan, data), "error: point 4 NADEM (intersection, K5) is in none of: " +
                                       kXPlane + "/Custom Data (cycle 2410)");
}

// Builds a Little Navmap database from the SQL text of the tests.
void MakeDatabase(const std::string& path) {
  sqlite3* db = nullptr;
  ASSERT_EQ(sqlite3_open(path.c_str(), &db), SQLITE_OK);
  const std::string sql = ReadBytes(SKARVEL_TEST_DATA "/navdata/little_navmap.sql");
  EXPECT_EQ(sqlite3_exec(db, sql.c_str(), nullptr, nullptr, nullptr), SQLITE_OK);
  sqlite3_close(db);
}

// Little Navmap's folder under a fresh home for the length of a test: the XDG configuration
// folder and HOME point there.
class TLittleNavmapHome {
 public:
  TLittleNavmapHome() : Folder(Home.FolderText() + ".config/ABarthel/little_navmap_db/") {
    for (const char* name : {"HOME", "XDG_CONFIG_HOME"}) {
      const char* value = std::getenv(name);
      Saved.emplace_back(name, value ? std::optional<std::string>(value) : std::nullopt);
    }
    ::setenv("HOME", Home.Path.c_str(), 1);
    ::setenv("XDG_CONFIG_HOME", (Home.Path / ".config").c_str(), 1);
    fs::create_directories(Folder);
  }
  ~TLittleNavmapHome() {
    for (const auto& [name, value] : Saved)
      value ? ::setenv(name.c_str(), value->c_str(), 1) : ::unsetenv(name.c_str());
  }
  TTempFolder Home;
  const std::string Folder;

 private:
  std::vector<std::pair<std::string, std::optional<std::string>>> Saved;
};

TEST(NavSources, LittleNavmapDatabasesNamedOrFoundInTheirFolder) {
  TLittleNavmapHome home;
  const std::string plan = ReadBytes(kPlans + "KDPA-KSTL.pln");
  const std::string& folder = home.Folder;
  fs::remove(folder);

  // Nothing found: where Skarvel looked and how to name a source.
  TNavData none = NavDataFor("", "name one with --navdata PATH");
  EXPECT_EQ(Converted(plan, none),
            "error: point 1 KDPA (airport) has no coordinates and no navigation data was found "
            "(none of little_navmap_msfs24.sqlite, little_navmap_navigraph.sqlite, "
            "little_navmap_msfs.sqlite is in " +
                folder + "); name one with --navdata PATH");

  // Found by itself: the MSFS 2024 database first. The route is the one of the plan carrying the
  // doubles' exact texts.
  fs::create_directories(folder);
  MakeDatabase(folder + "little_navmap_msfs24.sqlite");
  TNavData found = NavDataFor("", "");
  const std::string route = Converted(plan, found);
  auto exact = [](double value) {
    char text[1200];
    std::snprintf(text, sizeof text, "%.1100f", value);
    return std::string(text);
  };
  std::string fsx = FsxPlan({{"KDPA", "Airport", "", exact(41.907778), exact(-88.248611)},
                             {"JOT", "VOR", "", exact(41.546667), exact(-88.318333)},
                             {"OBK", "VOR", "V7", exact(42.222222), exact(-87.951389)},
                             {"MEDAN", "Intersection", "", exact(39.821111), exact(-89.738333)},
                             {"KSTL", "Airport", "", exact(38.748694), exact(-90.370028)}});
  fsx.replace(fsx.find("+605"), 4, "+618");
  EXPECT_EQ(route, Converted(fsx, found));
  EXPECT_NE(route.find("KSTL\r\n1\r\n-\r\n1 N38.749 W90.370 618\r\n"), std::string::npos);

  // Named: that database alone.
  TNavData named = NavDataFor(folder + "little_navmap_msfs24.sqlite", "");
  EXPECT_EQ(Converted(plan, named), route);
}

// A database another program is writing is skipped for the batch after one wait, and the points
// are found in the next one: a drop of many plans does not wait for the lock plan after plan.
TEST(NavSources, LockedDatabaseIsSkippedAndTheNextOneFoundInItsFolderAsked) {
  TLittleNavmapHome home;
  const std::string plan = ReadBytes(kPlans + "KDPA-KSTL.pln");
  MakeDatabase(home.Folder + "little_navmap_navigraph.sqlite");
  TNavData navigraph = NavDataFor(home.Folder + "little_navmap_navigraph.sqlite", "");
  const std::string route = Converted(plan, navigraph);
  ASSERT_EQ(route.rfind("error", 0), std::string::npos) << route;

  const std::string msfs24 = home.Folder + "little_navmap_msfs24.sqlite";
  MakeDatabase(msfs24);
  sqlite3* writer = nullptr;
  ASSERT_EQ(sqlite3_open(msfs24.c_str(), &writer), SQLITE_OK);
  ASSERT_EQ(sqlite3_exec(writer, "begin exclusive; delete from vor;", nullptr, nullptr, nullptr),
            SQLITE_OK);
  TNavData found = NavDataFor("", "");
  const auto start = std::chrono::steady_clock::now();
  constexpr int kPlansInDrop = 8;
  for (int i = 0; i < kPlansInDrop; ++i) EXPECT_EQ(Converted(plan, found), route);
  // One wait of a quarter second for the batch, not one for each plan.
  EXPECT_LT(std::chrono::steady_clock::now() - start,
            kPlansInDrop * std::chrono::milliseconds(250));
  std::string nowhere = plan;
  nowhere.replace(nowhere.find("MEDAN"), 5, "NADEM");
  EXPECT_EQ(Converted(nowhere, found),
            "error: point 4 NADEM (intersection, K5) is in none of: little_navmap_msfs24.sqlite "
            "(skipped: it is locked while another program writes it; try again when that is "
            "done), little_navmap_navigraph.sqlite (cycle 2410)");
  sqlite3_exec(writer, "rollback", nullptr, nullptr, nullptr);
  sqlite3_close(writer);
}

// What stands at a database's name and is no file, in Little Navmap's folder or named, fails the
// plans that need it at once, with its reason: a FIFO never holds the batch (a child with a
// watchdog runs it).
TEST(NavSources, SpecialFilesAtADatabasesNameFailAtOnceWithTheirReason) {
  TLittleNavmapHome home;
  const std::string plan = ReadBytes(kPlans + "KDPA-KSTL.pln");
  const std::string path = home.Folder + "little_navmap_msfs24.sqlite";
  const struct {
    const char* what;
    bool named;
    const char* reason;
  } cases[] = {
      {"fifo", false, "not a regular file"},
      {"fifo", true, "not a regular file"},
      {"folder", false, "it is a folder"},
      {"loop", false, "too many levels of symbolic links"},
      {"loop", true, "too many levels of symbolic links"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.what) + (c.named ? " named" : " found"));
    const std::string what = c.what;
    fs::remove_all(path);
    int made = 0;
    if (what == "fifo") made = ::mkfifo(path.c_str(), 0644);
    if (what == "folder") made = ::mkdir(path.c_str(), 0755);
    if (what == "loop") made = ::symlink("little_navmap_msfs24.sqlite", path.c_str());
    ASSERT_EQ(made, 0);
    const std::string said = test::InChild(10, [&] {
      TNavData data = NavDataFor(c.named ? path : "", "");
      return Converted(plan, data);
    });
    EXPECT_EQ(said, std::string("error: little_navmap_msfs24.sqlite cannot be read: ") + c.reason);
  }
}

}  // namespace
}  // namespace skarvel
