/*
 * Counts calls to the global operator new in a plain integer and takes the memory from malloc. The
 * array form forwards to the single-object form, so it counts once.
 */
#include "bench/physics/AllocationCounter.h"

#include <cstdlib>
#include <new>

namespace {
size_t gAllocations = 0;  // the benchmark runs on one thread
}

size_t AllocationCount() {
    return gAllocations;
}

void* operator new(std::size_t size) {
    ++gAllocations;
    // Null must mean failure only, so zero bytes become one.
    if (void* p = std::malloc(size == 0 ? 1 : size)) return p;
    throw std::bad_alloc();
}
void* operator new[](std::size_t size) {
    return operator new(size);
}
void operator delete(void* p) noexcept {
    std::free(p);
}
void operator delete[](void* p) noexcept {
    std::free(p);
}
void operator delete(void* p, std::size_t) noexcept {
    std::free(p);
}
void operator delete[](void* p, std::size_t) noexcept {
    std::free(p);
}
