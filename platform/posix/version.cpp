// The four version-information operations on Linux. The running program carries its version
// block as data (kVersionBlock), so its version is read without opening any file; any other
// file has no version information here, as a Windows file without a version resource.
#include "platform/version.h"

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <string_view>

#include "platform/posix/versionblock.h"
#include "skarvel_version.h"

namespace skarvel::platform {

namespace {

bool SameFile(const struct stat& a, const char* path) {
  struct stat b;
  return ::stat(path, &b) == 0 && a.st_dev == b.st_dev && a.st_ino == b.st_ino;
}

// Whether fileName names the running program's executable: the same file, however named. The
// link /proc/self/exe reaches the executable even once its name is gone; the name it reads as
// counts too, since under an emulator (qemu-user) only reading the link is the program's own.
bool IsRunningProgram(const char* fileName) {
  struct stat file;
  if (!fileName || ::stat(fileName, &file) != 0) return false;
  if (SameFile(file, "/proc/self/exe")) return true;
  char target[4096];
  const ssize_t n = ::readlink("/proc/self/exe", target, sizeof target - 1);
  if (n <= 0) return false;
  target[n] = '\0';
  return SameFile(file, target);
}

// The length of the file's version block, 0 when it has none.
std::uint32_t BlockLength(const char* fileName) {
  if (!IsRunningProgram(fileName)) return 0;
  return VersionBlockLength(
      std::string_view(reinterpret_cast<const char*>(kVersionBlock), kVersionBlockSize));
}

}  // namespace

std::optional<std::string> CaptionVersion() { return SKARVEL_FILE_VERSION; }

std::uint32_t GetFileVersionInfoSizeA(const char* fileName, std::uint32_t* handle) {
  if (handle) *handle = 0;
  const std::uint32_t length = BlockLength(fileName);
  // Room for the block and, after four bytes, the 8-bit copies of its texts (as Windows does).
  return length == 0 ? 0 : 2 * length + 4;
}

bool GetFileVersionInfoA(const char* fileName, std::uint32_t /*handle*/, std::uint32_t size,
                         void* data) {
  if (!data) return false;
  // A zeroed buffer reads as a block of length 0, in which every query fails: a caller that
  // does not check our result still never reads past the buffer.
  std::memset(data, 0, size);
  const std::uint32_t length = BlockLength(fileName);
  if (length == 0 || 2 * length + 4 > size) return false;
  std::memcpy(data, kVersionBlock, length);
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
