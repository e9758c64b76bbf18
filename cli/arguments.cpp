// Folders and wildcard patterns on the command line become the plans they stand for.
#include "cli/arguments.h"

#include <algorithm>
#include <cstring>

#include "app/batch.h"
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

bool HasWildcards(const std::string& arg) { return arg.find_first_of("*?") != std::string::npos; }

// The folder part of a pattern: Windows takes "/" as a separator too.
std::string PatternFolder(const std::string& pattern) {
  const std::size_t last = pattern.find_last_of("\\/:");
  return last == std::string::npos ? std::string() : pattern.substr(0, last + 1);
}

// Windows takes "/" as a separator too, though our file-name rules do not.
bool EndsInSeparator(const std::string& path) {
  return path.back() == '/' || std::strchr(kPathSeparators, path.back()) != nullptr;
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
      const bool pattern = arg != "-" && kProgramExpandsWildcards && HasWildcards(arg);
      // One look at what an argument names, which tells folders and what is not there at once.
      const TPathKind kind = pattern ? TPathKind::Other : PathKind(arg);
      if (pattern) {
        // "*" and "?" cannot be part of a Windows file name, so a quoted pattern is one too.
        const std::string folder = PatternFolder(arg);
        found = SortedPaths(folder, FindFiles(folder, arg.substr(folder.size())));
        if (found.empty()) errors.push_back(arg + ": no file matches");
      } else if (arg != "-" && kind == TPathKind::Folder) {
        const std::string folder = EndsInSeparator(arg) ? arg : arg + kFolderSeparator;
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
