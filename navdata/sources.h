// Which navigation data a batch reads: the source the user names, or Little Navmap's databases
// found by themselves.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "core/navdata.h"

namespace skarvel {

// Why path cannot be named as navigation data, or the empty text when it can: a folder must be
// X-Plane's (see IsXPlaneFolder); a file is taken for a Little Navmap database, which is checked
// when it is opened. Looks at the path only; opens nothing.
std::string NavDataPathProblem(const std::string& path);

// The sources for one batch, in the order they are tried. named (an X-Plane folder or a Little
// Navmap database) is the only one when given; it throws ENavDataError when it is neither.
// Otherwise the databases that stand in Little Navmap's folder (little_navmap_msfs24.sqlite,
// little_navmap_navigraph.sqlite, little_navmap_msfs.sqlite, tried in that order): any
// entry at such a name, so that a folder or a FIFO there fails with its reason. With none,
// missing says where they were looked for, followed by howToName (how the user names a source).
std::vector<std::unique_ptr<TNavSource>> OpenNavSources(const std::string& named,
                                                        const std::string& howToName,
                                                        std::string& missing);

// A batch's navigation data, opened by OpenNavSources the first time a plan needs it.
inline TNavData NavDataFor(std::string named, std::string howToName) {
  return TNavData([named = std::move(named), howToName = std::move(howToName)](
                      std::string& missing) { return OpenNavSources(named, howToName, missing); });
}

}  // namespace skarvel
