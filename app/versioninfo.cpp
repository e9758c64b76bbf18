// Version information: the text values of an executable's version resource, as lines.
#include "app/versioninfo.h"

#include <cstring>
#include <vector>

#include "platform/version.h"

namespace skarvel {

// "LegalTradeMarks" with a capital M, unlike the resource's "LegalTrademarks": it is the name the
// line carries, and names are found regardless of letter case. Keep it.
const char* const VersionValueNames[10] = {
    "CompanyName",     "FileDescription",  "FileVersion", "InternalName",   "LegalCopyright",
    "LegalTradeMarks", "OriginalFilename", "ProductName", "ProductVersion", "Comments",
};

namespace {

void AppendHex4(std::string& text, std::uint16_t value) {
  static constexpr char kDigits[] = "0123456789ABCDEF";
  for (int shift = 12; shift >= 0; shift -= 4) text += kDigits[(value >> shift) & 0xF];
}

}  // namespace

void ReadVersionInfo(const std::string& fileName, TLineList& lines) {
  std::uint32_t handle = 0;
  const std::uint32_t size = platform::GetFileVersionInfoSizeA(fileName.c_str(), &handle);
  if (size == 0) return;
  std::vector<unsigned char> block(size);
  // A block that cannot be read, or that has no translation, gives no lines at all: nothing
  // half-read reaches the caller.
  if (platform::GetFileVersionInfoA(fileName.c_str(), handle, size, block.data()))
    ReadVersionBlock(block.data(), lines);
}

void ReadVersionBlock(void* block, TLineList& lines) {
  void* translation = nullptr;
  std::uint32_t translationLength = 0;
  if (!platform::VerQueryValueA(block, "\\VarFileInfo\\Translation", &translation,
                                &translationLength) ||
      !translation || translationLength < 4)
    return;
  // Only the first entry counts: language, then code page, each 16 bits little-endian.
  const auto* entry = static_cast<const unsigned char*>(translation);
  const std::uint16_t language = static_cast<std::uint16_t>(entry[0] | entry[1] << 8);
  const std::uint16_t codePage = static_cast<std::uint16_t>(entry[2] | entry[3] << 8);
  std::string prefix = "\\StringFileInfo\\";
  AppendHex4(prefix, language);
  AppendHex4(prefix, codePage);
  prefix += '\\';
  for (const char* name : VersionValueNames) {
    void* value = nullptr;
    std::uint32_t valueLength = 0;
    // A name the string table lacks gives an empty value.
    const bool found =
        platform::VerQueryValueA(block, (prefix + name).c_str(), &value, &valueLength);
    lines.Add(std::string(name) + "=" + (found && value ? static_cast<const char*>(value) : ""));
  }
  lines.Add("Language:" + GetLanguageName(language));
}

std::string GetFileVersion(const std::string& fileName) {
  TLineList lines;
  ReadVersionInfo(fileName, lines);
  return lines.Value("FileVersion");
}

std::string GetLanguageName(std::uint16_t language) {
  char name[256] = {};
  platform::VerLanguageNameA(language, name, sizeof name);
  name[sizeof name - 1] = '\0';
  return name;
}

}  // namespace skarvel
