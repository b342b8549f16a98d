#include "platform/heap_tuning.h"

#include <cstdlib> // names the C library (__GLIBC__)

#if defined(__GLIBC__)
#include <malloc.h>
#endif

namespace heap_tuning {

void apply() {
#if defined(__GLIBC__)
    // A thread's heap is reserved in 64-MB blocks: this makes each block usable at once instead
    // of a few pages at a time.
    constexpr int kGrowthStep = 64 << 20;
    mallopt(M_TOP_PAD, kGrowthStep);
#endif
}

} // namespace heap_tuning
