// INI text read and rewritten line by line, for the settings file sides that do not leave it to
// the system: memory stays near one line, however large the file.
#pragma once

#include <cstdio>
#include <functional>
#include <string>
#include <string_view>

namespace skarvel {

// The most bytes a settings file may hold: a real one holds a line or two. A larger file is
// neither read (the defaults apply) nor rewritten (writing fails as for a read-only file), so
// that it costs no time or memory and stays exactly as it is.
constexpr long long kMostIniFileBytes = 1 << 20;

// What stands at the settings file's name, looked at before anything opens it: nothing; a file
// that can be read and rewritten; or something that cannot (a folder, a pipe, a device, a file
// larger than kMostIniFileBytes, a name that cannot be looked at).
enum class TIniFileKind { Missing, File, Other };
TIniFileKind IniFileKind(const std::string& fileName);

// The file opened for reading, or null when it cannot be read as a settings file: missing,
// anything but a File (above) or unreadable. Opening never waits: the kind is checked first.
// The caller closes it.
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
