// skarvel-convert's memory: large blocks on large pages.
//
// On a virtual machine a page fault costs several microseconds, and a plan of 100,000 waypoints
// fills some 3,000 pages of 4 KB (its bytes, its line list, the route's text): that alone took
// more time than converting it. Blocks of a megabyte or more are therefore aligned to the 2 MB
// of a large page and the system is asked to back them with large pages, which cuts the faults
// to a handful. Smaller blocks come from malloc as usual; every block goes back through free.
#include <sys/mman.h>

#include <cstddef>
#include <cstdlib>
#include <new>

namespace {

constexpr std::size_t kLargePage = std::size_t{2} << 20;
constexpr std::size_t kLargeBlock = std::size_t{1} << 20;

void* AllocateOnce(std::size_t size) {
  if (size < kLargeBlock) return std::malloc(size != 0 ? size : 1);
  void* block = nullptr;
  if (::posix_memalign(&block, kLargePage, size) != 0) return nullptr;
#ifdef MADV_HUGEPAGE
  const std::size_t page = 4096;  // madvise takes whole pages; the block is 2 MB aligned
  ::madvise(block, (size + page - 1) / page * page, MADV_HUGEPAGE);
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
