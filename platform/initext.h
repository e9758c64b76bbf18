// INI text read and rewritten line by line, for the settings file sides that do not leave it to
// the system: memory stays near one line, however large the file.
#pragma once

#include <cstdio>
#include <functional>
#include <string>
#include <string_view>

namespace skarvel {

// The file opened for reading, or null when it cannot be read as a file: missing, a folder, a
// device or unreadable. The caller closes it.
std::FILE* OpenIniFile(const std::string& fileName);

// The value of key in the first section named section (letter case disregarded, surrounding
// blanks ignored, one pair of matching quotation marks around the value dropped); false when the
// section or the key is missing. A UTF-8 byte-order mark before the first line is skipped.
bool FindIniValue(std::FILE* in, std::string_view section, std::string_view key,
                  std::string& value);

// Copies in (null for no file) to write with "key=value" in the first section named section:
// in place of the key's line when there is one, otherwise after the section's last non-blank
// line, otherwise in a new section at the end. Every other byte passes unchanged, a byte-order
// mark included; new lines take the file's first line break ("\n" when it has none). False when
// in cannot be read to its end or write answers false.
bool RewriteIni(std::FILE* in, std::string_view section, std::string_view key,
                std::string_view value, const std::function<bool(std::string_view)>& write);

}  // namespace skarvel
