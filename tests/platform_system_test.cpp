// Where other programs keep what we read: Little Navmap's database folder on Linux.
#include "platform/system.h"

#include <pwd.h>
#include <unistd.h>

#include <cstdlib>
#include <string>

#include <gtest/gtest.h>

#include "test_files.h"

namespace skarvel {
namespace {

// Where Qt keeps Little Navmap's settings: under an absolute $XDG_CONFIG_HOME, else under $HOME
// whatever the home text ends with, the account's home when HOME is unset or empty; always with
// a final separator.
TEST(LittleNavmapDatabaseFolder, IsWhereLittleNavmapKeepsItsSettings) {
  test::TTempFolder home;
  const char* old = std::getenv("HOME");
  const std::string oldHome = old ? old : "";
  const passwd* user = ::getpwuid(::getuid());
  ASSERT_TRUE(user && user->pw_dir);
  std::string account = user->pw_dir;
  if (account.back() != '/') account += '/';
  const struct {
    const char* home;    // null: unset
    const char* config;  // XDG_CONFIG_HOME; null: unset
    std::string expected;
  } cases[] = {
      {"", nullptr, account + ".config/ABarthel/little_navmap_db/"},
      {nullptr, nullptr, account + ".config/ABarthel/little_navmap_db/"},
      {"HOME/", nullptr, home.FolderText() + ".config/ABarthel/little_navmap_db/"},
      {"HOME", "", home.FolderText() + ".config/ABarthel/little_navmap_db/"},
      {"HOME", "relative/config", home.FolderText() + ".config/ABarthel/little_navmap_db/"},
      {"HOME", "/elsewhere", "/elsewhere/ABarthel/little_navmap_db/"},
      {"", "/elsewhere/", "/elsewhere/ABarthel/little_navmap_db/"},
  };
  for (const auto& c : cases) {
    if (!c.home) {
      unsetenv("HOME");
    } else {
      std::string text = c.home;
      if (text.rfind("HOME", 0) == 0) text = home.Path.string() + text.substr(4);
      setenv("HOME", text.c_str(), 1);
    }
    if (c.config)
      setenv("XDG_CONFIG_HOME", c.config, 1);
    else
      unsetenv("XDG_CONFIG_HOME");
    EXPECT_EQ(LittleNavmapDatabaseFolder(), c.expected)
        << (c.home ? c.home : "unset") << " " << (c.config ? c.config : "unset");
  }
  unsetenv("XDG_CONFIG_HOME");
  if (old) setenv("HOME", oldHome.c_str(), 1);
  // File names go to SQLite as the bytes they are.
  EXPECT_EQ(PathForSqlite("/tmp/caf\xE9/a.sqlite"), "/tmp/caf\xE9/a.sqlite");
}

}  // namespace
}  // namespace skarvel
