// The tests' shared helpers: temporary folders, whole-file reads and writes, real write failures.
// In skarvel::test, so that inside namespace skarvel "testing" still names GoogleTest.
#pragma once

#include <signal.h>
#include <stdlib.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <functional>
#include <initializer_list>
#include <iterator>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include <gtest/gtest.h>

namespace skarvel::test {

namespace fs = std::filesystem;

// A fresh folder of its own, removed with everything in it at the end of the test.
class TTempFolder {
 public:
  TTempFolder() {
    std::string name = (fs::temp_directory_path() / "skarvel-test-XXXXXX").string();
    if (::mkdtemp(name.data()) == nullptr) throw std::runtime_error("mkdtemp failed");
    Path = name;
  }
  ~TTempFolder() {
    std::error_code ignored;
    fs::remove_all(Path, ignored);
  }
  TTempFolder(const TTempFolder&) = delete;
  TTempFolder& operator=(const TTempFolder&) = delete;
  fs::path operator/(const std::string& name) const { return Path / name; }
  // The folder as text with a final "/", as the window shows a folder.
  std::string FolderText() const { return Path.string() + "/"; }
  fs::path Path;
};

inline std::string ReadBytes(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

inline void WriteBytes(const fs::path& path, std::string_view bytes) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

// The lines joined with "\n" between them, as in a message.
inline std::string Joined(std::initializer_list<std::string> lines) {
  std::string text;
  for (const std::string& line : lines) {
    if (&line != lines.begin()) text += '\n';
    text += line;
  }
  return text;
}

// The names in a folder, sorted: shows a leftover temporary file as plainly as a missing one.
inline std::vector<std::string> NamesIn(const fs::path& folder) {
  std::vector<std::string> names;
  for (const fs::directory_entry& entry : fs::directory_iterator(folder))
    names.push_back(entry.path().filename().string());
  std::sort(names.begin(), names.end());
  return names;
}

// Runs body in a child process and returns what it returned. A watchdog ends a child that is
// still running after seconds, so that a test of a hang fails instead of waiting; then, or when
// the child did not end normally, the text starts with "child ".
inline std::string InChild(unsigned seconds, const std::function<std::string()>& body) {
  int channel[2];
  if (::pipe(channel) != 0) return "child pipe failed";
  const pid_t child = ::fork();
  if (child == 0) {
    ::close(channel[0]);
    ::alarm(seconds);  // SIGALRM ends the child
    const std::string result = body();
    const bool sent =
        ::write(channel[1], result.data(), result.size()) == static_cast<ssize_t>(result.size());
    ::_exit(sent ? 0 : 1);
  }
  ::close(channel[1]);
  std::string result;
  char buffer[4096];
  ssize_t got;
  while ((got = ::read(channel[0], buffer, sizeof buffer)) > 0)
    result.append(buffer, static_cast<std::size_t>(got));
  ::close(channel[0]);
  int status = 0;
  if (child < 0 || ::waitpid(child, &status, 0) != child) return "child not started";
  if (WIFSIGNALED(status) && WTERMSIG(status) == SIGALRM)
    return "child still running after " + std::to_string(seconds) + " s";
  if (!WIFEXITED(status) || WEXITSTATUS(status) != 0)
    return "child ended with status " + std::to_string(status);
  return result;
}

// Runs body in a child process that may write no file beyond limit bytes, so that a write
// fails for real with EFBIG (as it would on a full disk), also for root. Returns what body
// returned, or a text starting with "child " when the child did not end normally.
inline std::string WithFileSizeLimit(rlim_t limit, const std::function<std::string()>& body) {
  return InChild(60, [&] {
    ::signal(SIGXFSZ, SIG_IGN);  // the write returns EFBIG instead of ending the process
    const rlimit small{limit, limit};
    return ::setrlimit(RLIMIT_FSIZE, &small) == 0 ? body() : std::string("setrlimit failed");
  });
}

}  // namespace skarvel::test
