// The standard streams on POSIX systems: bytes already pass unchanged.
#include "cli/console.h"

#include <unistd.h>

namespace skarvel {

bool StdinIsTerminal() { return ::isatty(STDIN_FILENO) == 1; }

void UseBinaryStdio() {}

}  // namespace skarvel
