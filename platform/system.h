// Facts about the running program and system: its executable, its settings file, the platform
// family.
#pragma once

#include <string>

namespace skarvel {

// The platform identifier of the Windows NT family, VER_PLATFORM_WIN32_NT. Not that name:
// <windows.h> defines it as a macro.
constexpr int kPlatformWin32Nt = 2;

// Full path of the running executable, 8-bit text. Win32: GetModuleFileNameA(NULL, ...).
// Linux: /proc/self/exe resolved.
std::string ExecutablePath();

// The running system's platform identifier. Win32: dwPlatformId of GetVersionExA (2 on the NT
// family, 1 on Windows 9x). Linux reports kPlatformWin32Nt, so the caption shows the version.
int Win32Platform();

// Where the settings file lives. Win32: "setting.ini" in the executable's folder. Linux, where
// programs are installed into folders the user cannot write: $XDG_CONFIG_HOME/skarvel/setting.ini,
// $HOME/.config/skarvel/setting.ini when XDG_CONFIG_HOME is unset or not absolute.
std::string SettingsFilePath();

// Whether a folder exists: FolderExists in platform/files.h.

}  // namespace skarvel
