// The four version-information operations on Linux: the version block is read straight out of
// the executable file, a Windows PE file or one of our own ELF executables.
#include "platform/version.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <optional>
#include <string>

#include "platform/posix/versionblock.h"

namespace skarvel::platform {

namespace {

// Executables are small; anything larger than this is not one of the files we read.
constexpr off_t kMaxFileSize = off_t{1} << 30;

// What tells one state of a file from another without reading it.
struct TFileState {
  dev_t Device = 0;
  ino_t Inode = 0;
  off_t Size = 0;
  timespec Modified{};
  bool operator==(const TFileState& o) const {
    return Device == o.Device && Inode == o.Inode && Size == o.Size &&
           Modified.tv_sec == o.Modified.tv_sec && Modified.tv_nsec == o.Modified.tv_nsec;
  }
};

TFileState StateOf(const struct stat& info) {
  return {info.st_dev, info.st_ino, info.st_size, info.st_mtim};
}

// The file's version block (empty when it has none), or nothing when the file cannot be read.
std::optional<std::string> ReadVersionBlock(const char* fileName, TFileState& state) {
  const int fd = ::open(fileName, O_RDONLY | O_CLOEXEC);
  if (fd < 0) return std::nullopt;
  struct TCloser {
    int Fd;
    ~TCloser() { ::close(Fd); }
  } closer{fd};
  struct stat info;
  if (::fstat(fd, &info) != 0 || !S_ISREG(info.st_mode) || info.st_size > kMaxFileSize)
    return std::nullopt;
  state = StateOf(info);
  std::string file(static_cast<std::size_t>(info.st_size), '\0');
  std::size_t got = 0;
  while (got < file.size()) {
    const ssize_t n = ::read(fd, file.data() + got, file.size() - got);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return std::nullopt;  // an error, or the file shrank meanwhile
    got += static_cast<std::size_t>(n);
  }
  const std::optional<std::string_view> block = FindVersionBlock(file);
  return block ? std::string(*block) : std::string();
}

// The version block of the file, read at most once per lookup: a caller asks for the size and
// then for the block, and executables run to megabytes. The block of the file last read is
// kept with that file's state, and taken again only while the file is unchanged.
std::optional<std::string> VersionBlockOf(const char* fileName) {
  thread_local std::string lastName;
  thread_local TFileState lastState;
  thread_local std::optional<std::string> lastBlock;
  if (!fileName) return std::nullopt;
  struct stat info;
  if (lastBlock && lastName == fileName && ::stat(fileName, &info) == 0 &&
      StateOf(info) == lastState)
    return lastBlock;
  TFileState state;
  std::optional<std::string> block = ReadVersionBlock(fileName, state);
  lastBlock.reset();
  if (block) {
    lastName = fileName;
    lastState = state;
    lastBlock = block;
  }
  return block;
}

}  // namespace

std::uint32_t GetFileVersionInfoSizeA(const char* fileName, std::uint32_t* handle) {
  if (handle) *handle = 0;
  const std::optional<std::string> block = VersionBlockOf(fileName);
  const std::uint32_t length = block ? VersionBlockLength(*block) : 0;
  // Room for the block and, after four bytes, the 8-bit copies of its texts (as Windows does).
  return length == 0 ? 0 : 2 * length + 4;
}

bool GetFileVersionInfoA(const char* fileName, std::uint32_t /*handle*/, std::uint32_t size,
                         void* data) {
  if (!data) return false;
  // A zeroed buffer reads as a block of length 0, in which every query fails: a caller that
  // does not check our result still never reads past the buffer.
  std::memset(data, 0, size);
  const std::optional<std::string> block = VersionBlockOf(fileName);
  const std::uint32_t length = block ? VersionBlockLength(*block) : 0;
  // The file may have changed since its size was asked: take the block only if it still fits.
  if (length == 0 || 2 * length + 4 > size) return false;
  std::memcpy(data, block->data(), length);
  return true;
}

bool VerQueryValueA(void* block, const char* subBlock, void** buffer, std::uint32_t* length) {
  return QueryVersionValue(static_cast<unsigned char*>(block), subBlock, buffer, length);
}

std::uint32_t VerLanguageNameA(std::uint32_t language, char* name, std::uint32_t size) {
  if (!name || size == 0) return 0;
  const std::string text = LanguageName(language);
  const std::size_t n = std::min<std::size_t>(text.size(), size - 1);
  std::memcpy(name, text.data(), n);
  name[n] = '\0';
  return static_cast<std::uint32_t>(n);
}

}  // namespace skarvel::platform
