// Listing a folder's files on Linux; the shell has expanded any wildcards already.
#include <dirent.h>
#include <fnmatch.h>
#include <sys/stat.h>

#include <cerrno>

#include "cli/arguments.h"
#include "platform/files.h"

namespace skarvel {

const bool kProgramExpandsWildcards = false;

std::vector<std::string> FindFiles(const std::string& folder, const std::string& pattern) {
  const std::string where = folder.empty() ? "." : folder;
  DIR* dir = ::opendir(where.c_str());
  if (dir == nullptr) {
    if (errno == ENOENT) return {};
    throw EFileError("list", where, ErrorReason(errno, false));
  }
  std::vector<std::string> names;
  errno = 0;
  while (const dirent* entry = ::readdir(dir)) {
    const std::string name = entry->d_name;
    // A link counts as what it names; one that names nothing is left for the batch to report.
    // The entry's own type saves a look at each file where the file system gives it.
    const auto isFolder = [&] {
      if (entry->d_type == DT_REG) return false;
      if (entry->d_type == DT_DIR) return true;
      struct stat info;
      return ::stat((folder + name).c_str(), &info) == 0 && S_ISDIR(info.st_mode);
    };
    if (name[0] != '.' && ::fnmatch(pattern.c_str(), name.c_str(), FNM_PERIOD) == 0 && !isFolder())
      names.push_back(name);
    errno = 0;
  }
  const int error = errno;
  ::closedir(dir);
  if (error != 0) throw EFileError("list", where, ErrorReason(error, false));
  return names;
}

}  // namespace skarvel
