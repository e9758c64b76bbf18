// The settings file: values of keys in sections of an INI file.
#pragma once

#include <string>
#include <string_view>

namespace skarvel {

// The most bytes a settings file may hold: a real one holds a line or two. A larger file is
// neither read (the defaults apply) nor rewritten (writing fails as for a read-only file), so
// that it costs no time or memory and stays exactly as it is.
constexpr long long kMostIniFileBytes = 1 << 20;

// One INI file by name: "[section]" lines and "key=value" lines. Sections and keys are found
// with letter case disregarded and surrounding blanks ignored, as Windows does; a UTF-8
// byte-order mark before the first line is skipped when read and kept when written. Only a file
// of at most kMostIniFileBytes in an 8-bit encoding counts: anything else at its name (a folder,
// a pipe, a device) is never opened, and a file saved as UTF-16 is neither read nor rewritten.
class TIniFile {
 public:
  // Creating the object neither reads nor creates the file.
  explicit TIniFile(std::string fileName) : Name(std::move(fileName)) {}

  const std::string& FileName() const { return Name; }

  // The key's value in the first section of that name, one pair of matching quotation marks
  // around it dropped; defaultValue when the file, the section or the key is missing. A key
  // present with an empty value reads as empty. Never fails: an unreadable file counts as missing.
  std::string ReadString(const std::string& section, const std::string& key,
                         const std::string& defaultValue) const;

  // Stores value under key in section: in place of the key's line when there is one, otherwise
  // after the section's last non-blank line, otherwise in a new section at the end. Every other
  // byte stays; new lines take the file's first line break (kIniLineBreak when it has none). The
  // file is replaced only once its new text is complete. Throws EError "Unable to write to
  // <file name>" when the file cannot be written.
  void WriteString(const std::string& section, const std::string& key, const std::string& value);

 private:
  std::string Name;
};

// What each side does (platform/*/inifiles.cpp): the line break of a new settings file ("\r\n"
// on Windows, as the system's profile functions write; "\n" on Linux), and putting a file's
// whole new text in its place once complete, through a temporary beside it (Linux: creating the
// file's folder when missing); false when that fails.
extern const char kIniLineBreak[];
bool ReplaceIniText(const std::string& fileName, std::string_view text);

}  // namespace skarvel
