// Listing files with FindFirstFileA: cmd.exe passes "*.pln" to the program as it was typed.
#include <windows.h>

#include "cli/arguments.h"
#include "platform/files.h"

namespace skarvel {

const bool kProgramExpandsWildcards = true;

std::vector<std::string> FindFiles(const std::string& folder, const std::string& pattern) {
  WIN32_FIND_DATAA data;
  const HANDLE find = ::FindFirstFileA((folder + pattern).c_str(), &data);
  if (find == INVALID_HANDLE_VALUE) {
    const DWORD error = ::GetLastError();
    // No match, no such folder, or a wildcard in the folder part: nothing to list.
    if (error == ERROR_FILE_NOT_FOUND || error == ERROR_PATH_NOT_FOUND ||
        error == ERROR_INVALID_NAME || error == ERROR_NO_MORE_FILES)
      return {};
    throw EFileError("list", folder + pattern, ErrorReason(static_cast<long>(error), false));
  }
  std::vector<std::string> names;
  do {
    if ((data.dwFileAttributes &
         (FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_SYSTEM)) == 0)
      names.push_back(data.cFileName);
  } while (::FindNextFileA(find, &data));
  const DWORD error = ::GetLastError();
  ::FindClose(find);
  if (error != ERROR_NO_MORE_FILES)
    throw EFileError("list", folder + pattern, ErrorReason(static_cast<long>(error), false));
  return names;
}

}  // namespace skarvel
