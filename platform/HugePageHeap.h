#pragma once

#include <cstddef>

// A program's start writes megabytes of fresh heap, and the system maps it one 4 KiB page per fault; where
// faults are dear (a virtual machine) that is a good part of the start. A program that calls this first
// thing in main grows its heap by `bytes` at once and asks for that part on huge pages, so that it is mapped
// in a few faults, its first `mapNow` bytes (what a start fills anyway) at once; the heap then keeps up to
// twice `bytes` before it gives memory back, and blocks up to 8 MiB come from it. Nothing changes where the
// C library or the system does not allow it (or under a sanitizer's allocator). True when the part was asked
// for.
namespace platform {

bool putHeapOnHugePages(std::size_t bytes = std::size_t(16) << 20, std::size_t mapNow = std::size_t(4) << 20);

} // namespace platform
