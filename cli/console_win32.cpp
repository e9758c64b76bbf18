// The standard streams on Windows: text mode would turn CR LF into LF and stop at byte 26.
#include "cli/console.h"

#include <fcntl.h>
#include <io.h>
#include <windows.h>

#include <cstdio>

namespace skarvel {

// _isatty is true for every character device, NUL included; only a console can answer.
bool StdinIsTerminal() {
  DWORD mode = 0;
  return GetConsoleMode(GetStdHandle(STD_INPUT_HANDLE), &mode) != 0;
}

void UseBinaryStdio() {
  _setmode(_fileno(stdin), _O_BINARY);
  _setmode(_fileno(stdout), _O_BINARY);
}

// Windows gives a process large pages only with a privilege users do not hold.
void PrepareMemoryForPlan(std::size_t) {}

}  // namespace skarvel
