// Facts about the running program on Windows: its executable, its settings file, the path
// separators, Little Navmap's folder.
#include "platform/system.h"

#include <windows.h>
// after windows.h, whose types it uses
#include <shlobj.h>

#include <vector>

#include "platform/filenames.h"
#include "platform/files.h"

namespace skarvel {

// Paths come from the system in its ANSI code page and are passed on as byte strings. The settings
// path is derived from the executable's anew on each call, with nothing cached. PathForSqlite
// converts such a path to UTF-8, which SQLite expects for file names.
const char kPathSeparators[] = "\\:";
const char kFolderSeparator = '\\';

std::string ExecutablePath() {
  std::vector<char> buffer(MAX_PATH);
  for (;;) {
    const DWORD length =
        ::GetModuleFileNameA(nullptr, buffer.data(), static_cast<DWORD>(buffer.size()));
    if (length == 0)
      throw EFileError("find", "the running executable",
                       ErrorReason(static_cast<long>(::GetLastError()), false));
    // A full buffer means the path was cut short.
    if (length < buffer.size()) return std::string(buffer.data(), length);
    // From 260 the size goes to 520, then 1040, until the path and its terminating zero fit.
    buffer.resize(buffer.size() * 2);
  }
}

std::string SettingsFilePath() { return ExtractFilePath(ExecutablePath()) + "setting.ini"; }

std::string LittleNavmapDatabaseFolder() {
  char buffer[MAX_PATH];
  std::string folder;
  if (SUCCEEDED(::SHGetFolderPathA(nullptr, CSIDL_APPDATA, nullptr, SHGFP_TYPE_CURRENT, buffer))) {
    folder = buffer;
  } else {
    std::vector<char> value(32768);
    const DWORD length =
        ::GetEnvironmentVariableA("APPDATA", value.data(), static_cast<DWORD>(value.size()));
    // Zero means unset or empty; a buffer too small returns the size needed, so neither yields a
    // partial folder.
    if (length > 0 && length < value.size()) folder.assign(value.data(), length);
  }
  // An unknown folder stays empty instead of becoming a relative path.
  return folder.empty() ? folder : WithFinalSeparator(folder) + "ABarthel\\little_navmap_db\\";
}

std::string PathForSqlite(const std::string& path) {
  if (path.empty()) return path;
  // With an explicit length, the count excludes a terminating zero, so none ends up inside the
  // result.
  const int wide =
      ::MultiByteToWideChar(CP_ACP, 0, path.data(), static_cast<int>(path.size()), nullptr, 0);
  if (wide <= 0) return path;
  std::wstring text(static_cast<std::size_t>(wide), L'\0');
  ::MultiByteToWideChar(CP_ACP, 0, path.data(), static_cast<int>(path.size()), &text[0], wide);
  const int bytes =
      ::WideCharToMultiByte(CP_UTF8, 0, text.data(), wide, nullptr, 0, nullptr, nullptr);
  if (bytes <= 0) return path;
  std::string utf8(static_cast<std::size_t>(bytes), '\0');
  ::WideCharToMultiByte(CP_UTF8, 0, text.data(), wide, &utf8[0], bytes, nullptr, nullptr);
  return utf8;
}

}  // namespace skarvel
