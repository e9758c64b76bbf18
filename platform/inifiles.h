// The settings file: values of keys in sections of an INI file, the platform's own format.
#pragma once

#include <memory>
#include <stdexcept>
#include <string>

namespace skarvel {

// A settings file that cannot be written. The message is "Unable to write to <file name>".
class EIniFileException : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// One INI file by name: "[section]" lines and "key=value" lines. Sections and keys are found
// with letter case disregarded and surrounding blanks ignored, as Windows does.
// Win32: GetPrivateProfileStringA / WritePrivateProfileStringA; the release flushes with
// WritePrivateProfileStringA(NULL, NULL, NULL, file).
// Qt: our own reader and writer; a write rewrites the file with every other line exactly as it
// was, and creates the file's folder when missing.
class TIniFile {
 public:
  // Creating the object neither reads nor creates the file.
  explicit TIniFile(std::string fileName);
  // Flushes buffered writes; never throws.
  ~TIniFile();
  TIniFile(const TIniFile&) = delete;
  TIniFile& operator=(const TIniFile&) = delete;

  const std::string& FileName() const { return Name; }

  // The key's value; defaultValue when the file, the section or the key is missing. A key present
  // with an empty value reads as empty. Never fails: an unreadable file counts as missing.
  std::string ReadString(const std::string& section, const std::string& key,
                         const std::string& defaultValue) const;

  // Stores value under key in section, creating the file, the section or the key when missing.
  // Throws EIniFileException when the file cannot be written.
  void WriteString(const std::string& section, const std::string& key, const std::string& value);

 private:
  std::string Name;
};

}  // namespace skarvel
