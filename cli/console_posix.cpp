// The standard streams on POSIX systems: bytes already pass unchanged.
#include "cli/console.h"

#include <sys/mman.h>
#include <unistd.h>

#include <cstdint>

namespace skarvel {

bool StdinIsTerminal() { return ::isatty(STDIN_FILENO) == 1; }

void UseBinaryStdio() {}

void AdviseLargeBuffer(void* data, unsigned long long size) {
#ifdef MADV_HUGEPAGE
  // madvise takes whole pages: the part of the buffer from its first page boundary on.
  const std::uintptr_t page = static_cast<std::uintptr_t>(::sysconf(_SC_PAGESIZE));
  const std::uintptr_t begin = (reinterpret_cast<std::uintptr_t>(data) + page - 1) / page * page;
  const std::uintptr_t end = reinterpret_cast<std::uintptr_t>(data) + size;
  if (end > begin) ::madvise(reinterpret_cast<void*>(begin), end - begin, MADV_HUGEPAGE);
#else
  (void)data;
  (void)size;
#endif
}

}  // namespace skarvel
