// skarvel-versioninfo on Windows: the Windows API, which the Linux reader must agree with.
#include "app/versioninfo.h"
#include "tools/exeversion.h"

namespace skarvel::tools {

void ReadToolVersionInfo(const std::string& fileName, TLineList& lines) {
  ReadVersionInfo(fileName, lines);
}

}  // namespace skarvel::tools
