// The settings file on Linux: our own INI reader and writer (platform/initext.h), which leave
// every other line as it was.
#include "platform/inifiles.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>

#include <cstdio>

#include "platform/initext.h"

namespace skarvel {

TIniFile::TIniFile(std::string fileName) : Name(std::move(fileName)) {}

// Every write goes straight to the file, so there is nothing left to flush.
TIniFile::~TIniFile() = default;

std::string TIniFile::ReadString(const std::string& section, const std::string& key,
                                 const std::string& defaultValue) const {
  // A file that cannot be read, a folder among them, counts as missing.
  std::FILE* in = OpenIniFile(Name);
  if (!in) return defaultValue;
  std::string value;
  const bool found = FindIniValue(in, section, key, value) && !std::ferror(in);
  std::fclose(in);
  return found ? value : defaultValue;
}

void TIniFile::WriteString(const std::string& section, const std::string& key,
                           const std::string& value) {
  const EIniFileException failure("Unable to write to " + Name);
  const QString path = QFile::decodeName(Name.c_str());
  // What is there must be read whole before it is replaced; a folder cannot be replaced at all.
  std::FILE* in = OpenIniFile(Name);
  const QFileInfo info(path);
  if (!in && info.exists()) throw failure;
  struct TClose {
    std::FILE* File;
    ~TClose() {
      if (File) std::fclose(File);
    }
  } closeIn{in};
  if (!QDir().mkpath(info.absolutePath())) throw failure;
  // Written beside the old file and put in its place only when complete.
  QSaveFile file(path);
  if (!file.open(QIODevice::WriteOnly)) throw failure;
  const bool copied = RewriteIni(in, section, key, value, [&file](std::string_view bytes) {
    return file.write(bytes.data(), qint64(bytes.size())) == qint64(bytes.size());
  });
  if (!copied) {
    file.cancelWriting();
    throw failure;
  }
  if (!file.commit()) throw failure;
}

}  // namespace skarvel
