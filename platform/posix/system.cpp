// Facts about the running program on Linux: its executable, its settings file, the path
// separators, Little Navmap's folder.
#include "platform/system.h"

#include <pwd.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <vector>

#include "platform/filenames.h"
#include "platform/files.h"

namespace skarvel {

const char kPathSeparators[] = "/";
const char kFolderSeparator = '/';

std::string ExecutablePath() {
  std::vector<char> buffer(4096);
  for (;;) {
    const ssize_t n = ::readlink("/proc/self/exe", buffer.data(), buffer.size());
    if (n < 0) throw EFileError("find", "the running executable", ErrorReason(errno, false));
    if (std::size_t(n) < buffer.size()) return std::string(buffer.data(), std::size_t(n));
    buffer.resize(buffer.size() * 2);
  }
}

namespace {

// $HOME, else the account's home folder; empty when neither is known.
std::string HomeFolder() {
  const char* home = std::getenv("HOME");
  if (home && home[0]) return home;
  const passwd* user = ::getpwuid(::getuid());
  return user && user->pw_dir ? user->pw_dir : "";
}

// The folder of users' settings by the XDG base directory rules, ending in '/'; empty when
// neither XDG_CONFIG_HOME nor a home folder is known. A relative XDG_CONFIG_HOME is invalid and
// ignored. Qt's settings, and so Little Navmap's, follow the same rules.
std::string ConfigFolder() {
  const char* config = std::getenv("XDG_CONFIG_HOME");
  if (config && config[0] == '/') return WithFinalSeparator(config);
  const std::string home = HomeFolder();
  return home.empty() ? home : WithFinalSeparator(home) + ".config/";
}

}  // namespace

std::string SettingsFilePath() {
  const std::string folder = ConfigFolder();
  return (folder.empty() ? std::string("/.config/") : folder) + "skarvel/setting.ini";
}

std::string LittleNavmapDatabaseFolder() {
  const std::string folder = ConfigFolder();
  return folder.empty() ? folder : folder + "ABarthel/little_navmap_db/";
}

std::string PathForSqlite(const std::string& path) { return path; }

}  // namespace skarvel
