// Folders and wildcard patterns on the command line become the plans they stand for.
#include "cli/arguments.h"

#include <algorithm>

#include "platform/filenames.h"
#include "platform/files.h"

namespace skarvel {

namespace {

// Sorted by name so that a batch runs, asks and reports in the same order on every system and
// file system (readdir and FindFirstFileA give no order of their own on Linux or FAT).
std::vector<std::string> SortedPaths(const std::string& folder, std::vector<std::string> names) {
  std::sort(names.begin(), names.end());
  for (std::string& name : names) name.insert(0, folder);
  return names;
}

}  // namespace

std::vector<std::string> ExpandFileArguments(const std::vector<std::string>& args,
                                             std::vector<std::string>& errors,
                                             std::vector<bool>& missing) {
  std::vector<std::string> paths;
  missing.clear();
  for (const std::string& arg : args) {
    std::vector<std::string> found;
    bool named = true;  // false for an argument that names nothing
    try {
      const bool pattern =
          arg != "-" && kProgramExpandsWildcards && arg.find_first_of("*?") != std::string::npos;
      // One look at what an argument names, which tells folders and what is not there at once.
      const TPathKind kind = pattern ? TPathKind::Other : PathKind(arg);
      if (pattern) {
        // "*" and "?" cannot be part of a Windows file name, so a quoted pattern is one too.
        const std::string folder = ExtractSystemFolder(arg);
        found = SortedPaths(folder, FindFiles(folder, arg.substr(folder.size())));
        if (found.empty()) errors.push_back(arg + ": no file matches");
      } else if (arg != "-" && kind == TPathKind::Folder) {
        const std::string folder = WithFinalSeparator(arg);
        std::vector<std::string> plans;
        for (std::string& name : FindFiles(folder, "*"))
          if (IsPlanFileName(name)) plans.push_back(std::move(name));
        found = SortedPaths(folder, std::move(plans));
        if (found.empty())
          errors.push_back(arg + ": no flight plans (" + kPlanExtensions + ") in this folder");
      } else {
        found.push_back(arg);
        named = kind != TPathKind::Nothing;
      }
    } catch (const EFileError& e) {
      errors.push_back(e.what());
    }
    paths.insert(paths.end(), found.begin(), found.end());
    missing.insert(missing.end(), found.size(), !named);
  }
  return paths;
}

}  // namespace skarvel
