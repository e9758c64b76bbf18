// Any bytes as an executable, and as a version block: the reader finds values or nothing,
// and every text it hands out ends inside the buffer.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>
#include <string_view>
#include <vector>

#include "platform/posix/versionblock.h"
#include "tools/exeversion.h"

namespace {

using namespace skarvel::platform;

void Query(std::vector<unsigned char>& buffer, const std::string& path) {
  void* value = nullptr;
  std::uint32_t length = 0;
  if (!QueryVersionValue(buffer.data(), path.c_str(), &value, &length)) return;
  const auto* at = static_cast<const unsigned char*>(value);
  if (at < buffer.data() || at > buffer.data() + buffer.size()) {
    if (length > 1) std::abort();  // only the shared empty text lives elsewhere
    return;
  }
  // Text values must end before the buffer does; binary ones must lie inside it.
  if (length > static_cast<std::size_t>(buffer.data() + buffer.size() - at)) std::abort();
  if (std::memchr(at, 0, buffer.data() + buffer.size() - at) == nullptr) std::abort();
}

void Exercise(std::string_view block) {
  const std::uint16_t length = VersionBlockLength(block);
  if (length == 0) return;
  std::vector<unsigned char> buffer(2 * std::size_t{length} + 4);
  std::memcpy(buffer.data(), block.data(), length);
  Query(buffer, "\\");
  void* translation = nullptr;
  std::uint32_t size = 0;
  std::string prefix = "\\StringFileInfo\\040904E4\\";
  if (QueryVersionValue(buffer.data(), "\\VarFileInfo\\Translation", &translation, &size) &&
      size >= 4) {
    const auto* t = static_cast<const unsigned char*>(translation);
    static constexpr char kDigits[] = "0123456789ABCDEF";
    prefix = "\\StringFileInfo\\";
    for (int i : {1, 0, 3, 2}) prefix += {kDigits[t[i] >> 4], kDigits[t[i] & 0xF]};
    prefix += '\\';
  }
  for (const char* name : {"CompanyName", "FileVersion", "LegalTradeMarks", "Comments"})
    Query(buffer, prefix + name);
  Query(buffer, "\\StringFileInfo\\\\x");
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view bytes(reinterpret_cast<const char*>(data), size);
  if (const auto block = skarvel::tools::FindVersionBlock(bytes)) Exercise(*block);
  Exercise(bytes);
  return 0;
}
