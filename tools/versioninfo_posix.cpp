// skarvel-versioninfo on Linux: our own reader of the file's block.
#include "tools/exeversion.h"

namespace skarvel::tools {

void ReadToolVersionInfo(const std::string& fileName, TLineList& lines) {
  ReadExecutableVersionInfo(fileName, lines);
}

}  // namespace skarvel::tools
