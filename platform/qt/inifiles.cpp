// The settings file's side on Linux: a new file ends its lines with "\n", and a file is replaced
// through QSaveFile, its folder created when missing.
#include "platform/inifiles.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>

namespace skarvel {

const char kIniLineBreak[] = "\n";

bool ReplaceIniText(const std::string& fileName, std::string_view text) {
  const QString path = QFile::decodeName(fileName.c_str());
  if (!QDir().mkpath(QFileInfo(path).absolutePath())) return false;
  // Written beside the old file and put in its place only when complete.
  QSaveFile file(path);
  if (!file.open(QIODevice::WriteOnly)) return false;
  if (file.write(text.data(), qint64(text.size())) != qint64(text.size())) {
    file.cancelWriting();
    return false;
  }
  return file.commit();
}

}  // namespace skarvel
