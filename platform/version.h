// The program's version as the window's caption shows it.
#pragma once

#include <optional>
#include <string>

namespace skarvel::platform {

// The version the window's caption shows after the program's name, or nothing where it shows
// none. Windows: the FileVersion of the running executable's version resource, on the NT family
// only (GetVersionExA's dwPlatformId is VER_PLATFORM_WIN32_NT, not Windows 9x). Linux: the
// version the program was built as (SKARVEL_FILE_VERSION).
std::optional<std::string> CaptionVersion();

}  // namespace skarvel::platform
