// Facts about the running program and system: its executable, its settings file, where other
// programs keep data we read.
#pragma once

#include <string>

namespace skarvel {

// Full path of the running executable, 8-bit text. Win32: GetModuleFileNameA(NULL, ...).
// Linux: /proc/self/exe resolved.
std::string ExecutablePath();

// Where the settings file lives. Win32: "setting.ini" in the executable's folder. Linux, where
// programs are installed into folders the user cannot write: $XDG_CONFIG_HOME/skarvel/setting.ini,
// $HOME/.config/skarvel/setting.ini when XDG_CONFIG_HOME is unset or not absolute.
std::string SettingsFilePath();

// The folder of Little Navmap's navigation databases, with its final separator: Win32:
// %APPDATA%\ABarthel\little_navmap_db\ (the roaming application data folder of the shell,
// else the APPDATA variable); Linux: ABarthel/little_navmap_db/ in $XDG_CONFIG_HOME, else in
// $HOME/.config (the account's home when HOME is unset), where Qt keeps Little Navmap's. Empty
// when the system names no such base folder. Whether the folder exists is the caller's question.
std::string LittleNavmapDatabaseFolder();

// A path of ours as SQLite takes file names: UTF-8. Win32: from the ANSI code page, as every
// path of this program is held (a path with characters outside it has no such name anyway).
// Linux: the bytes as they are, which is what SQLite hands to the system.
std::string PathForSqlite(const std::string& path);

}  // namespace skarvel
