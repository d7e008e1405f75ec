#include "platform/HugePageHeap.h"

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <iterator>

#if defined(__GLIBC__) && !defined(__SANITIZE_ADDRESS__) && !defined(__SANITIZE_THREAD__)
#define ORVEL_HEAP_TUNING 1
#include <malloc.h>
#include <sys/mman.h>
#include <unistd.h>
#ifndef MADV_POPULATE_WRITE
#define MADV_POPULATE_WRITE 23
#endif
#endif

namespace platform {

bool putHeapOnHugePages(std::size_t bytes, std::size_t mapNow) {
#ifdef ORVEL_HEAP_TUNING
    constexpr std::size_t kHugePage = std::size_t(2) << 20;
    // Just under the library's smallest mapping threshold: such a block always comes from the heap's top.
    constexpr std::size_t kTopBlock = 120 * 1024;
    constexpr int kDefaultTopPad = 128 * 1024;
    constexpr int kMapThreshold = 8 << 20;
    // Twice `bytes` must fit the library's int settings.
    if (bytes < 2 * kHugePage || bytes > (std::size_t(1) << 29))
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

    // A huge page is only given for a 2 MiB range that holds no page yet: the first whole range that the
    // growing wrote nothing into is asked for, before anything else is written.
    std::uintptr_t boundary = (start + kHugePage - 1) & ~std::uintptr_t(kHugePage - 1);
    unsigned char resident[kHugePage / 4096];
    if (end >= boundary + kHugePage && ::mincore(reinterpret_cast<void*>(boundary), kHugePage, resident) == 0 &&
        std::any_of(std::begin(resident), std::end(resident), [](unsigned char page) { return page & 1; }))
        boundary += kHugePage;
    if (end < boundary + 2 * kHugePage)
        return false;
    const std::size_t length = (end - boundary) & ~(kHugePage - 1);
    if (::madvise(reinterpret_cast<void*>(boundary), length, MADV_HUGEPAGE) != 0)
        return false;

    // The bytes from where the next block would be made up to the boundary are taken by one block that is
    // never written (so never mapped: it is address space, not memory, kept for the program's life), so
    // that what comes next starts on the boundary.
    void* probe = std::malloc(kTopBlock);
    const auto at = reinterpret_cast<std::uintptr_t>(probe);
    std::free(probe);
    constexpr std::size_t kChunkOverhead = 32;
    if (at > boundary || boundary - at > 2 * kHugePage)
        return false;
    void* gap = boundary - at > kChunkOverhead + 4096 ? std::malloc(boundary - at - kChunkOverhead) : nullptr;
    void* next = std::malloc(16);
    const auto nextAt = reinterpret_cast<std::uintptr_t>(next);
    std::free(next);
    if (nextAt + 64 < boundary || nextAt > boundary + 4096) {
        std::free(gap); // the heap was not where it was looked for: it goes on as it would have
        return false;
    }
    // The part the start fills anyway is mapped at once, a fault per huge page.
    ::madvise(reinterpret_cast<void*>(boundary), std::min(length, mapNow & ~(kHugePage - 1)), MADV_POPULATE_WRITE);
    return true;
#else
    (void)bytes;
    (void)mapNow;
    return false;
#endif
}

} // namespace platform
