/*
 * Hints the kernel to back big blocks with huge pages; blocks under 8 MB are left alone.
 */
#include "platform/MemBlock.h"

#include <cstdint>
#if defined(__linux__)
#include <sys/mman.h>
#endif

void CMemBlock::AdviseLarge(void* p, size_t size) {
#if defined(MADV_HUGEPAGE)
    constexpr uintptr_t kLarge = uintptr_t{2} << 20;
    if (size < 4 * kLarge)
        return;
    // Rounds inward to whole 2 MB pages: 8 MB starting at 2 MB + 4 KB gives 4 MB to 10 MB.
    const uintptr_t from = (reinterpret_cast<uintptr_t>(p) + kLarge - 1) & ~(kLarge - 1);
    const uintptr_t to = (reinterpret_cast<uintptr_t>(p) + size) & ~(kLarge - 1);
    if (to > from)
        madvise(reinterpret_cast<void*>(from), to - from,
                MADV_HUGEPAGE); // advice only: failure changes nothing
#else
    (void)p;
    (void)size;
#endif
}
