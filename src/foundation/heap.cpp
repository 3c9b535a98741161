#include "foundation/heap.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>

#if defined(__GLIBC__)
#include <malloc.h>
#include <sys/mman.h>
#include <unistd.h>
#endif

namespace qo {

void preferLargeHeapPages() {
#if defined(__GLIBC__) && defined(MADV_HUGEPAGE)
    constexpr std::size_t kReserve = std::size_t{64} << 20;
    constexpr std::uintptr_t kLargePage = std::uintptr_t{2} << 20;
    // The heap grows by the reserve in one step and is never given back to the system while
    // the process runs, so the whole area stays one region the advice below applies to; blocks
    // up to half the reserve (the file buffer, the decoded results) come from it too.
    if (::mallopt(M_MMAP_THRESHOLD, static_cast<int>(kReserve / 2)) == 0) return;
    ::mallopt(M_TRIM_THRESHOLD, static_cast<int>(2 * kReserve));
    ::mallopt(M_TOP_PAD, static_cast<int>(kReserve));
    void* const brokenBreak = reinterpret_cast<void*>(-1);
    void* const start = ::sbrk(0);
    if (start == brokenBreak) return;
    const auto before = reinterpret_cast<std::uintptr_t>(start);
    // A block larger than any free one makes the heap grow now (volatile: the compiler may
    // otherwise drop an allocation that is freed unused).
    void* volatile probe = std::malloc(std::size_t{256} << 10);
    std::free(probe);
    const auto after = reinterpret_cast<std::uintptr_t>(::sbrk(0));
    const std::uintptr_t from = (before + kLargePage - 1) & ~(kLargePage - 1);
    const std::uintptr_t to = after & ~(kLargePage - 1);
    // Only when the heap did grow in place (it may live elsewhere when the break cannot move).
    if (after < before + kReserve || to <= from) return;
    ::madvise(reinterpret_cast<void*>(from), to - from, MADV_HUGEPAGE);
#endif
}

}  // namespace qo
