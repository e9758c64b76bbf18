// Version information on Windows: the executable's version resource through the version API, and
// the caption's version from it.
#include "platform/version.h"

#include <windows.h>

#include <vector>

#include "platform/system.h"
#include "platform/win32/version.h"

namespace skarvel::platform {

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
  DWORD handle = 0;
  const DWORD size = ::GetFileVersionInfoSizeA(fileName.c_str(), &handle);
  if (size == 0) return;
  std::vector<unsigned char> block(size);
  // A block that cannot be read, or that has no translation, gives no lines at all: nothing
  // half-read reaches the caller.
  if (!::GetFileVersionInfoA(fileName.c_str(), handle, size, block.data())) return;
  void* translation = nullptr;
  UINT translationLength = 0;
  if (!::VerQueryValueA(block.data(), "\\VarFileInfo\\Translation", &translation,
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
    UINT valueLength = 0;
    // A name the string table lacks gives an empty value.
    const bool found =
        ::VerQueryValueA(block.data(), (prefix + name).c_str(), &value, &valueLength);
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
  ::VerLanguageNameA(language, name, sizeof name);
  name[sizeof name - 1] = '\0';
  return name;
}

std::optional<std::string> CaptionVersion() {
  OSVERSIONINFOA version{};
  version.dwOSVersionInfoSize = sizeof version;
  if (!::GetVersionExA(&version) || version.dwPlatformId != VER_PLATFORM_WIN32_NT) return {};
  return GetFileVersion(ExecutablePath());
}

}  // namespace skarvel::platform
