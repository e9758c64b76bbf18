// The four version-information operations on Linux: the version block is read straight out of
// the executable file, a Windows PE file or one of our own ELF executables.
#include "platform/version.h"

#include <algorithm>
#include <cstring>
#include <fstream>
#include <iterator>
#include <optional>
#include <string>

#include "platform/posix/versionblock.h"

namespace skarvel::platform {

namespace {

// Executables are small; anything larger than this is not one of the files we read.
constexpr std::streamoff kMaxFileSize = std::streamoff{1} << 30;

std::optional<std::string> ReadWholeFile(const char* fileName) {
  if (!fileName) return std::nullopt;
  std::ifstream in(fileName, std::ios::binary);
  if (!in) return std::nullopt;
  in.seekg(0, std::ios::end);
  const std::streamoff size = in.tellg();
  if (size < 0 || size > kMaxFileSize) return std::nullopt;
  std::string bytes(static_cast<std::size_t>(size), '\0');
  in.seekg(0);
  if (!in.read(bytes.data(), size)) return std::nullopt;
  return bytes;
}

// The root node's length, or 0 when the file carries no usable version block.
std::uint16_t BlockLength(const std::string& file) {
  const std::optional<std::string_view> block = FindVersionBlock(file);
  return block ? VersionBlockLength(*block) : 0;
}

}  // namespace

std::uint32_t GetFileVersionInfoSizeA(const char* fileName, std::uint32_t* handle) {
  if (handle) *handle = 0;
  const std::optional<std::string> file = ReadWholeFile(fileName);
  const std::uint32_t length = file ? BlockLength(*file) : 0;
  // Room for the block and, after four bytes, the 8-bit copies of its texts (as Windows does).
  return length == 0 ? 0 : 2 * length + 4;
}

bool GetFileVersionInfoA(const char* fileName, std::uint32_t /*handle*/, std::uint32_t size,
                         void* data) {
  if (!data) return false;
  // A zeroed buffer reads as a block of length 0, in which every query fails: a caller that
  // does not check our result still never reads past the buffer.
  std::memset(data, 0, size);
  const std::optional<std::string> file = ReadWholeFile(fileName);
  if (!file) return false;
  const std::optional<std::string_view> block = FindVersionBlock(*file);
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
