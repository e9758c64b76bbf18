// skarvel-versioninfo: prints the version information lines of each executable named, as the
// Windows version functions read them.
#include <cstdio>
#include <string>

#include "platform/win32/version.h"

int main(int argc, char** argv) {
  if (argc < 2) {
    std::fprintf(stderr, "usage: skarvel-versioninfo EXECUTABLE...\n");
    return 2;
  }
  int status = 0;
  for (int i = 1; i < argc; ++i) {
    skarvel::TLineList lines;
    skarvel::platform::ReadVersionInfo(argv[i], lines);
    if (lines.Empty()) {
      std::fprintf(stderr, "skarvel-versioninfo: %s has no version information\n", argv[i]);
      status = 1;
    }
    // One "\n" per line, so that the output compares with text made on Linux.
    for (std::size_t n = 0; n < lines.Count(); ++n)
      std::printf("%.*s\n", static_cast<int>(lines[n].size()), lines[n].data());
  }
  return status;
}
