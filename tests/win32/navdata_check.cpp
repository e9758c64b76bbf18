// navdata_check.exe: Little Navmap's database folder and a database read through it, on Windows
// (or Wine), with the SQLite the product is built with.
// Usage: navdata_check DATABASE (a database built from tests/data/navdata/little_navmap.sql):
// copies it into LittleNavmapDatabaseFolder() as little_navmap_msfs24.sqlite, reads it from
// there; prints each failed check, exits 1.
#include <windows.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "core/errors.h"
#include "navdata/lnmdatabase.h"
#include "platform/system.h"
#include "tests/win32/check.h"

namespace {

using skarvel::test::Check;
using skarvel::test::failures;

}  // namespace

int main(int argc, char** argv) {
  using namespace skarvel;
  if (argc != 2) return 2;
  const std::string folder = LittleNavmapDatabaseFolder();
  const char* appdata = std::getenv("APPDATA");
  Check(appdata && folder == std::string(appdata) + "\\ABarthel\\little_navmap_db\\",
        "the folder is %APPDATA%\\ABarthel\\little_navmap_db\\: " + folder);
  // ANSI text (code page 1252 under Wine's default locale) goes to SQLite as UTF-8.
  if (GetACP() == 1252) Check(PathForSqlite("caf\xE9") == "caf\xC3\xA9", "path to UTF-8");

  const std::string base = folder.substr(0, folder.size() - sizeof "little_navmap_db");
  CreateDirectoryA(base.c_str(), nullptr);
  CreateDirectoryA(folder.c_str(), nullptr);
  const std::string path = folder + "little_navmap_msfs24.sqlite";
  Check(CopyFileA(argv[1], path.c_str(), FALSE) != 0, "copy into " + path);

  auto source = OpenLittleNavmapDatabase(path);
  Check(source->Name() == "little_navmap_msfs24.sqlite (cycle 2410)", "name: " + source->Name());
  try {
    const std::vector<TNavCandidate> vor = source->Candidates("jot", TNavKind::Vor);
    Check(vor.size() == 1 && vor[0].Latitude == 41.546667 && vor[0].Longitude == -88.318333, "JOT");
    const std::vector<TNavCandidate> fix = source->Candidates("ABBOT", TNavKind::Intersection);
    Check(fix.size() == 2 && fix[1].Region == "EG" && fix[1].Longitude == -1.25, "ABBOT");
    Check(source->Candidates("JOT", TNavKind::Intersection).empty(), "no VOR copies");
    const std::vector<TNavCandidate> airport = source->Candidates("KXPQ", TNavKind::Airport);
    Check(airport.size() == 1 && airport[0].Elevation == -12 && airport[0].Latitude == 41.25,
          "KXPQ");
  } catch (const EPlanError& e) {
    Check(false, e.what());
  }

  // Not a database: a clear reason, no crash.
  const std::string text = folder + "little_navmap_msfs.sqlite";
  HANDLE file = CreateFileA(text.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr);
  DWORD written = 0;
  WriteFile(file, "[main]\r\n", 8, &written, nullptr);
  CloseHandle(file);
  std::string reason;
  try {
    OpenLittleNavmapDatabase(text)->Candidates("JOT", TNavKind::Vor);
  } catch (const EPlanError& e) {
    reason = e.what();
  }
  Check(reason == "little_navmap_msfs.sqlite cannot be read: file is not a database",
        "not a database: " + reason);
  std::printf("navdata_check: %d failed\n", failures);
  return failures ? 1 : 0;
}
