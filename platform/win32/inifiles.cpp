// The settings file's side on Windows: a new file ends its lines with "\r\n", as the system's
// profile functions write, and a file is replaced through a temporary file beside it.
#include "platform/inifiles.h"

#include <windows.h>

#include <cstdio>

#include "platform/filenames.h"

namespace skarvel {

const char kIniLineBreak[] = "\r\n";

bool ReplaceIniText(const std::string& fileName, std::string_view text) {
  std::string folder = ExtractFilePath(fileName);
  if (folder.empty()) folder = ".";
  char temp[MAX_PATH + 1] = {};
  if (!::GetTempFileNameA(folder.c_str(), "ini", 0, temp)) return false;
  std::FILE* out = std::fopen(temp, "wb");
  bool done = out && std::fwrite(text.data(), 1, text.size(), out) == text.size();
  if (out && std::fclose(out) != 0) done = false;
  done = done && ::MoveFileExA(temp, fileName.c_str(),
                               MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH) != FALSE;
  if (!done) ::DeleteFileA(temp);
  return done;
}

}  // namespace skarvel
