// The settings file on Windows: the system's own profile functions.
#include "platform/inifiles.h"

#include <windows.h>

#include <vector>

namespace skarvel {

TIniFile::TIniFile(std::string fileName) : Name(std::move(fileName)) {}

// The system may buffer profile writes; a write of nothing at all flushes them to the file.
TIniFile::~TIniFile() { ::WritePrivateProfileStringA(nullptr, nullptr, nullptr, Name.c_str()); }

std::string TIniFile::ReadString(const std::string& section, const std::string& key,
                                 const std::string& defaultValue) const {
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
  // Only the answer counts: after a success the last error may still hold an old code.
  if (!::WritePrivateProfileStringA(section.c_str(), key.c_str(), value.c_str(), Name.c_str()))
    throw EIniFileException("Unable to write to " + Name);
}

}  // namespace skarvel
