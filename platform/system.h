// Facts about the running program and system: its executable, its settings file, the platform
// family.
#pragma once

#include <string>

namespace skarvel {

// Full path of the running executable, 8-bit text. Win32: GetModuleFileNameA(NULL, ...).
// Linux: /proc/self/exe resolved.
std::string ExecutablePath();

// Whether the window's caption shows the program's version: on Windows only on the NT family
// (GetVersionExA's dwPlatformId is VER_PLATFORM_WIN32_NT, not Windows 9x); always on Linux.
bool CaptionShowsVersion();

// Where the settings file lives. Win32: "setting.ini" in the executable's folder. Linux, where
// programs are installed into folders the user cannot write: $XDG_CONFIG_HOME/skarvel/setting.ini,
// $HOME/.config/skarvel/setting.ini when XDG_CONFIG_HOME is unset or not absolute.
std::string SettingsFilePath();

// Whether a folder exists: FolderExists in platform/files.h.

}  // namespace skarvel
