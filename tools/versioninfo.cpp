// skarvel-versioninfo: prints the version information lines of each executable named.
#include <cstdio>
#include <string>

#include "tools/exeversion.h"

int main(int argc, char** argv) {
  if (argc < 2) {
    std::fprintf(stderr, "usage: skarvel-versioninfo EXECUTABLE...\n");
    return 2;
  }
  int status = 0;
  for (int i = 1; i < argc; ++i) {
    skarvel::TLineList lines;
    skarvel::tools::ReadToolVersionInfo(argv[i], lines);
    if (lines.Empty()) {
      std::fprintf(stderr, "skarvel-versioninfo: %s has no version information\n", argv[i]);
      status = 1;
    }
    // One "\n" per line: the console's own line ends, so output compares across platforms.
    for (const std::string_view line : lines)
      std::printf("%.*s\n", static_cast<int>(line.size()), line.data());
  }
  return status;
}
