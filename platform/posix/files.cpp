// Loading and saving line lists with POSIX file calls.
#include "platform/files.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <utility>
#include <string>

namespace skarvel {

namespace {

[[noreturn]] void Fail(const char* what, const std::string& path, int error) {
  throw EFileError(std::string("cannot ") + what + " " + path + ": " + std::strerror(error));
}

class TFd {
 public:
  explicit TFd(int fd) : Fd(fd) {}
  ~TFd() {
    if (Fd >= 0) ::close(Fd);
  }
  TFd(const TFd&) = delete;
  TFd& operator=(const TFd&) = delete;
  int Get() const { return Fd; }
  int Release() { return std::exchange(Fd, -1); }

 private:
  int Fd;
};

}  // namespace

void LoadFromFile(TLineList& lines, const std::string& path) {
  TFd fd(::open(path.c_str(), O_RDONLY | O_CLOEXEC));
  if (fd.Get() < 0) Fail("open", path, errno);
  struct stat st {};
  std::string bytes;
  if (::fstat(fd.Get(), &st) == 0 && S_ISREG(st.st_mode) && st.st_size > 0)
    bytes.reserve(static_cast<std::size_t>(st.st_size));
  char buffer[65536];
  for (;;) {
    const ssize_t got = ::read(fd.Get(), buffer, sizeof buffer);
    if (got < 0) {
      if (errno == EINTR) continue;
      Fail("read", path, errno);
    }
    if (got == 0) break;
    bytes.append(buffer, static_cast<std::size_t>(got));
  }
  lines.SetText(bytes);
}

void SaveToFile(const TLineList& lines, const std::string& path) {
  TFd fd(::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0666));
  if (fd.Get() < 0) Fail("create", path, errno);
  const std::string text = lines.Text();
  std::size_t done = 0;
  while (done < text.size()) {
    const ssize_t put = ::write(fd.Get(), text.data() + done, text.size() - done);
    if (put < 0) {
      if (errno == EINTR) continue;
      Fail("write", path, errno);
    }
    done += static_cast<std::size_t>(put);
  }
  if (::close(fd.Release()) != 0) Fail("write", path, errno);
}

}  // namespace skarvel
