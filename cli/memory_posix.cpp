// skarvel-convert's memory: large blocks on large pages.
//
// On a virtual machine a page fault costs several microseconds, and a plan of 100,000 waypoints
// fills some 3,000 pages of 4 KB (its bytes, its line list, the route's text): that alone took
// a third of the time of converting it. Blocks of a megabyte or more are therefore aligned to
// the 2 MB of a large page and the system is asked to back them with large pages: about 400
// faults in all for such a plan instead of 1,000 to 1,700. Smaller blocks come from malloc as
// usual; every block goes back through free.
#include <sys/mman.h>

#include <algorithm>
#include <cstddef>
#include <cstdlib>
#include <new>

namespace {

constexpr std::size_t kLargePage = std::size_t{2} << 20;
constexpr std::size_t kLargeBlock = std::size_t{1} << 20;

void* AllocateOnce(std::size_t size) {
  if (size < kLargeBlock) return std::malloc(size != 0 ? size : 1);
  // The system backs only a whole 2 MB range with a large page. A block's last part that fills
  // half a large page or more is taken whole (a line list of 1.6 MB makes one large page, not
  // 400 small ones); a smaller last part stays in small pages, so that no block holds more than
  // half a large page it does not use.
  const std::size_t whole = size / kLargePage * kLargePage, last = size - whole;
  const std::size_t large = last >= kLargePage / 2 ? whole + kLargePage : whole;
  void* block = nullptr;
  if (::posix_memalign(&block, kLargePage, std::max(size, large)) != 0) return nullptr;
#ifdef MADV_HUGEPAGE
  ::madvise(block, large, MADV_HUGEPAGE);
#endif
  return block;
}

}  // namespace

void* operator new(std::size_t size) {
  for (;;) {
    if (void* block = AllocateOnce(size)) return block;
    const std::new_handler handler = std::get_new_handler();
    if (!handler) throw std::bad_alloc();
    handler();
  }
}

void operator delete(void* block) noexcept { std::free(block); }

void operator delete(void* block, std::size_t) noexcept { std::free(block); }
