// Which navigation data a batch reads.
#include "navdata/sources.h"

#include "core/errors.h"
#include "navdata/lnmdatabase.h"
#include "navdata/xplane.h"
#include "platform/files.h"
#include "platform/system.h"

namespace skarvel {

namespace {
// Array order becomes the order of the sources, and the message for missing data lists these same
// names, so a name added here reaches both.
const char* const kLittleNavmapDatabases[] = {
    "little_navmap_msfs24.sqlite", "little_navmap_navigraph.sqlite", "little_navmap_msfs.sqlite"};
}  // namespace

std::string NavDataPathProblem(const std::string& path) {
  const TPathKind kind = PathKind(path);
  if (kind == TPathKind::Nothing) return "no such file or folder";
  // Only a folder is looked into; whatever else exists, even a FIFO, passes here and is judged on
  // opening.
  if (kind == TPathKind::Folder && !IsXPlaneFolder(path))
    return "neither an X-Plane folder nor a folder holding earth_fix.dat, earth_nav.dat or apt.dat";
  return {};
}

std::vector<std::unique_ptr<TNavSource>> OpenNavSources(const std::string& named,
                                                        const std::string& howToName,
                                                        std::string& missing) {
  std::vector<std::unique_ptr<TNavSource>> sources;
  if (!named.empty()) {
    // Checked before opening, since a missing database would not throw there but only answer each
    // later look-up with an error.
    const std::string problem = NavDataPathProblem(named);
    if (!problem.empty()) throw ENavDataError("navigation data " + named + ": " + problem);
    if (FolderExists(named))
      sources.push_back(OpenXPlaneData(named));
    else
      sources.push_back(OpenLittleNavmapDatabase(named));
    return sources;
  }
  // Names are appended to this text as it stands, so it must end with a separator. When it is
  // empty the search is skipped, as bare names would be looked up in the current folder.
  const std::string folder = LittleNavmapDatabaseFolder();
  if (!folder.empty()) {
    // Whatever stands at a database's name is opened, so that a folder or a FIFO there fails
    // with its reason rather than being passed over.
    for (const char* name : kLittleNavmapDatabases)
      if (PathKind(folder + name) != TPathKind::Nothing)
        sources.push_back(OpenLittleNavmapDatabase(folder + name));
  }
  // Finding nothing is no exception: the caller gets an empty list and the reason in missing,
  // which is otherwise left untouched.
  if (sources.empty()) {
    std::string names;
    for (const char* name : kLittleNavmapDatabases)
      names += (names.empty() ? "" : ", ") + std::string(name);
    missing = folder.empty()
                  ? "no navigation data was found (the system names no folder for "
                    "Little Navmap's databases)"
                  : "no navigation data was found (none of " + names + " is in " + folder + ")";
    if (!howToName.empty()) missing += "; " + howToName;
  }
  return sources;
}

}  // namespace skarvel
