// version_check.exe: the Windows version reading on this program's own executable, which carries
// our version resource, and on files that carry none.
// Usage: version_check FOLDER (an empty folder to work in); prints each failed check, exits 1.
#include <cstdio>
#include <string>
#include <vector>

#include "platform/system.h"
#include "platform/version.h"
#include "platform/win32/version.h"
#include "skarvel_version.h"
#include "tests/win32/check.h"

namespace {

using skarvel::test::Check;
using skarvel::test::failures;

std::vector<std::string> LinesAfterKept(const std::string& path) {
  skarvel::TLineList lines;
  lines.Add("kept");
  skarvel::platform::ReadVersionInfo(path, lines);
  std::vector<std::string> result;
  for (std::size_t i = 0; i < lines.Count(); ++i) result.emplace_back(lines[i]);
  return result;
}

}  // namespace

int main(int argc, char** argv) {
  using namespace skarvel::platform;
  if (argc != 2) return 2;
  const std::string dir = argv[1];
  const std::string self = skarvel::ExecutablePath();

  // Lines already in the list stay; the eleven follow them, the language last. Wine names 0x0409
  // "English" where Windows says "English (United States)".
  std::vector<std::string> lines = LinesAfterKept(self);
  const std::vector<std::string> expected = {
      "kept",
      "CompanyName=" SKARVEL_COMPANY_NAME,
      "FileDescription=",
      "FileVersion=" SKARVEL_FILE_VERSION,
      "InternalName=" SKARVEL_INTERNAL_NAME,
      "LegalCopyright=" SKARVEL_COPYRIGHT,
      "LegalTradeMarks=",
      "OriginalFilename=",
      "ProductName=" SKARVEL_PRODUCT_NAME,
      "ProductVersion=" SKARVEL_PRODUCT_VERSION,
      "Comments=" SKARVEL_COMMENTS,
  };
  const bool english = lines.size() == 12 && lines.back().rfind("Language:English", 0) == 0;
  if (english) lines.pop_back();
  Check(english && lines == expected, "the own executable's eleven lines after the kept one");
  Check(GetFileVersion(self) == SKARVEL_FILE_VERSION, "GetFileVersion of the own executable");
  Check(CaptionVersion() == std::optional<std::string>(SKARVEL_FILE_VERSION),
        "the caption's version on the NT family");
  Check(GetLanguageName(0x0407).rfind("German", 0) == 0, "the name of language 0x0407");

  // Files without a version resource give no line at all.
  const std::string text = dir + "\\notes.txt";
  if (std::FILE* file = std::fopen(text.c_str(), "wb")) {
    std::fputs("FileVersion=2.3.4.5\r\n", file);
    std::fclose(file);
  }
  for (const std::string& path : {text, dir, dir + "\\missing.exe"}) {
    Check(LinesAfterKept(path) == std::vector<std::string>{"kept"}, "no lines from " + path);
    Check(GetFileVersion(path).empty(), "no FileVersion of " + path);
  }

  std::printf("%s\n", failures ? "version_check: failed" : "version_check: all passed");
  return failures ? 1 : 0;
}
