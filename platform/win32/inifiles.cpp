// The settings file on Windows: the system's own profile functions, and our own reader and writer
// for a file that starts with a UTF-8 byte-order mark, which those functions do not recognise.
#include "platform/inifiles.h"

#include <windows.h>

#include <cstdio>
#include <cstring>
#include <vector>

#include "platform/filenames.h"
#include "platform/initext.h"

namespace skarvel {

namespace {

// True when the file starts with a UTF-8 byte-order mark.
bool StartsWithByteOrderMark(const std::string& fileName) {
  std::FILE* in = OpenIniFile(fileName);
  if (!in) return false;
  char start[3] = {};
  const bool mark = std::fread(start, 1, 3, in) == 3 && std::memcmp(start, "\xEF\xBB\xBF", 3) == 0;
  std::fclose(in);
  return mark;
}

// Rewrites the file through a temporary file beside it, put in its place once complete.
bool RewriteMarkedFile(const std::string& fileName, const std::string& section,
                       const std::string& key, const std::string& value) {
  std::string folder = ExtractFilePath(fileName);
  if (folder.empty()) folder = ".";
  char temp[MAX_PATH + 1] = {};
  if (!::GetTempFileNameA(folder.c_str(), "ini", 0, temp)) return false;
  std::FILE* in = OpenIniFile(fileName);
  std::FILE* out = std::fopen(temp, "wb");
  bool done = in && out && RewriteIni(in, section, key, value, [out](std::string_view bytes) {
                return std::fwrite(bytes.data(), 1, bytes.size(), out) == bytes.size();
              });
  if (in) std::fclose(in);
  if (out && std::fclose(out) != 0) done = false;
  done = done && ::MoveFileExA(temp, fileName.c_str(),
                               MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH) != FALSE;
  if (!done) ::DeleteFileA(temp);
  return done;
}

}  // namespace

TIniFile::TIniFile(std::string fileName) : Name(std::move(fileName)) {}

// The system may buffer profile writes; a write of nothing at all flushes them to the file.
// A file that is no settings file was never written, and the flush would read it whole.
TIniFile::~TIniFile() {
  if (IniFileKind(Name) != TIniFileKind::Other)
    ::WritePrivateProfileStringA(nullptr, nullptr, nullptr, Name.c_str());
}

std::string TIniFile::ReadString(const std::string& section, const std::string& key,
                                 const std::string& defaultValue) const {
  // A folder, a device or a huge file is no settings file: the system would read it all.
  if (IniFileKind(Name) == TIniFileKind::Other) return defaultValue;
  if (StartsWithByteOrderMark(Name)) {
    std::FILE* in = OpenIniFile(Name);
    std::string value;
    const bool found = in && FindIniValue(in, section, key, value) && !std::ferror(in);
    if (in) std::fclose(in);
    return found ? value : defaultValue;
  }
  std::vector<char> buffer(1024);
  for (;;) {
    const DWORD length =
        ::GetPrivateProfileStringA(section.c_str(), key.c_str(), defaultValue.c_str(),
                                   buffer.data(), static_cast<DWORD>(buffer.size()), Name.c_str());
    // A value that filled the buffer may have been cut short: ask again with more room.
    if (length + 1 < buffer.size()) return std::string(buffer.data(), length);
    buffer.resize(buffer.size() * 2);
  }
}

void TIniFile::WriteString(const std::string& section, const std::string& key,
                           const std::string& value) {
  // ... and it is never replaced by one.
  if (IniFileKind(Name) == TIniFileKind::Other)
    throw EIniFileException("Unable to write to " + Name);
  if (StartsWithByteOrderMark(Name)) {
    if (!RewriteMarkedFile(Name, section, key, value))
      throw EIniFileException("Unable to write to " + Name);
    return;
  }
  // Only the answer counts: after a success the last error may still hold an old code.
  if (!::WritePrivateProfileStringA(section.c_str(), key.c_str(), value.c_str(), Name.c_str()))
    throw EIniFileException("Unable to write to " + Name);
}

}  // namespace skarvel
