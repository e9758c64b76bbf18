// The standard streams on POSIX systems: bytes already pass unchanged.
#include "cli/console.h"

#include <malloc.h>
#include <sys/mman.h>
#include <unistd.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>

namespace skarvel {

bool StdinIsTerminal() { return ::isatty(STDIN_FILENO) == 1; }

void UseBinaryStdio() {}

void PrepareMemoryForPlan(std::size_t size) {
  // Touching fresh memory costs a page fault per 4 KB page, which on some virtual machines costs
  // microseconds each: a plan of megabytes spends more time in them than in its conversion. Its
  // bytes, line index and route text (about three times its size in all) are therefore taken
  // from the heap rather than from mappings of their own, and the heap, grown once to hold them,
  // is advised to use large pages (2 MB; transparent huge pages where the system allows them).
  constexpr std::size_t kLargePlan = std::size_t{1} << 20, kLargePage = std::size_t{2} << 20;
  if (size < kLargePlan || size > (std::size_t{1} << 28)) return;
  const std::size_t room = 4 * size + kLargePage;
  const int most = static_cast<int>(std::min<std::size_t>(2 * room, 1u << 30));
  if (mallopt(M_MMAP_THRESHOLD, most) == 0 || mallopt(M_TRIM_THRESHOLD, most) == 0) return;
  // One block of the whole room grows the heap to hold it; freed, it stays the heap's.
  void* block = std::malloc(room);
  if (block == nullptr) return;
  const auto start = reinterpret_cast<std::uintptr_t>(block);
  std::free(block);
  const std::uintptr_t first = (start + kLargePage - 1) & ~(kLargePage - 1);
  const std::uintptr_t last = (start + room) & ~(kLargePage - 1);
  if (last > first) ::madvise(reinterpret_cast<void*>(first), last - first, MADV_HUGEPAGE);
}

}  // namespace skarvel
