#include "engine/platform/MemoryPolicy.h"

#include <cstdlib>  // defines __GLIBC__ where that is the C library

#if defined(__GLIBC__)
#include <malloc.h>
#endif

namespace engine {

void KeepFreedMemoryForReuse() {
#if defined(__GLIBC__)
    // up to 64 MB free at the heap's top stays mapped; blocks below 32 MB (the most the library allows
    // here) come from the heap, so they are reused too rather than mapped and unmapped one by one
    mallopt(M_TRIM_THRESHOLD, 64 << 20);
    mallopt(M_MMAP_THRESHOLD, 32 << 20);
#endif
}

}  // namespace engine
