#include "platform/HugePageHeap.h"

#include <algorithm>
#include <cstdint>
#include <cstdlib>

#if defined(__GLIBC__) && !defined(__SANITIZE_ADDRESS__) && !defined(__SANITIZE_THREAD__)
#define ORVEL_HEAP_TUNING 1
#include <malloc.h>
#include <sys/mman.h>
#include <unistd.h>
#endif

namespace platform {

bool putHeapOnHugePages(std::size_t bytes) {
#ifdef ORVEL_HEAP_TUNING
    constexpr std::size_t kHugePage = std::size_t(2) << 20;
    // Just under the library's smallest mapping threshold: such a block always comes from the heap's top.
    constexpr std::size_t kTopBlock = 120 * 1024;
    constexpr int kDefaultTopPad = 128 * 1024;
    constexpr int kMapThreshold = 8 << 20;
    if (bytes < 2 * kHugePage || bytes > (std::size_t(1) << 30))
        return false;
    if (!mallopt(M_MMAP_THRESHOLD, kMapThreshold) || !mallopt(M_TRIM_THRESHOLD, int(2 * bytes)) ||
        !mallopt(M_TOP_PAD, int(bytes)))
        return false;
    // The heap grows (by the padding) at the first block its top cannot hold; the blocks go back to the top.
    const auto start = reinterpret_cast<std::uintptr_t>(sbrk(0));
    void* blocks[8] = {};
    for (void*& block : blocks) {
        if (reinterpret_cast<std::uintptr_t>(sbrk(0)) >= start + bytes)
            break;
        block = std::malloc(kTopBlock);
    }
    for (void* block : blocks)
        std::free(block);
    mallopt(M_TOP_PAD, kDefaultTopPad);
    const auto end = reinterpret_cast<std::uintptr_t>(sbrk(0));

    // Where the next block would be made, and the first huge-page boundary after it. The bytes up to the
    // boundary are taken by one block that is never written (so never mapped), so that what comes next
    // starts on the boundary: a huge page is only given for a 2 MiB range that holds no page yet.
    void* probe = std::malloc(kTopBlock);
    const auto at = reinterpret_cast<std::uintptr_t>(probe);
    std::free(probe);
    const std::uintptr_t boundary = (at + kHugePage - 1) & ~std::uintptr_t(kHugePage - 1);
    if (at < start - std::min(start, kHugePage) || end < boundary + 2 * kHugePage)
        return false;
    constexpr std::size_t kChunkOverhead = 32;
    void* gap = boundary - at > kChunkOverhead + 4096 ? std::malloc(boundary - at - kChunkOverhead) : nullptr;
    void* next = std::malloc(16);
    const auto nextAt = reinterpret_cast<std::uintptr_t>(next);
    std::free(next);
    if (nextAt + 64 < boundary || nextAt > boundary + 4096) {
        std::free(gap); // the heap was not where it was looked for: it stays as it is
        return false;
    }
    // The gap block is kept for the program's life: its bytes are address space, not memory.
    return ::madvise(reinterpret_cast<void*>(boundary), (end - boundary) & ~(kHugePage - 1), MADV_HUGEPAGE) == 0;
#else
    (void)bytes;
    return false;
#endif
}

} // namespace platform
