// Facts about the running program on Windows: its executable, its settings file, the platform
// family, the path separators.
#include "platform/system.h"

#include <windows.h>

#include <stdexcept>
#include <vector>

#include "platform/filenames.h"

namespace skarvel {

const char kPathSeparators[] = "\\:";
const char kFolderSeparator = '\\';

std::string ExecutablePath() {
  std::vector<char> buffer(MAX_PATH);
  for (;;) {
    const DWORD length =
        ::GetModuleFileNameA(nullptr, buffer.data(), static_cast<DWORD>(buffer.size()));
    if (length == 0) throw std::runtime_error("cannot find the running executable");
    // A full buffer means the path was cut short.
    if (length < buffer.size()) return std::string(buffer.data(), length);
    buffer.resize(buffer.size() * 2);
  }
}

bool CaptionShowsVersion() {
  OSVERSIONINFOA version{};
  version.dwOSVersionInfoSize = sizeof version;
  return ::GetVersionExA(&version) && version.dwPlatformId == VER_PLATFORM_WIN32_NT;
}

std::string SettingsFilePath() { return ExtractFilePath(ExecutablePath()) + "setting.ini"; }

}  // namespace skarvel
