#include "platform/heap_tuning.h"

#include <cstdlib> // names the C library (__GLIBC__)

#if defined(__GLIBC__)
#include <malloc.h>
#endif

// A build with AddressSanitizer has the sanitizer's allocator in place of the C library's, whose
// heaps are then never set up: nothing to tune or give back there.
#if defined(__SANITIZE_ADDRESS__)
#define KAVORIND_OWN_ALLOCATOR 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define KAVORIND_OWN_ALLOCATOR 1
#endif
#endif

namespace heap_tuning {

namespace {

// A thread's heap is reserved in 64-MB blocks: this makes each block usable at once instead of a
// few pages at a time.
constexpr int kGrowthStep = 64 << 20;

} // namespace

void apply() {
#if defined(__GLIBC__)
    mallopt(M_TOP_PAD, kGrowthStep);
#endif
}

void releaseFree() {
#if defined(__GLIBC__) && !defined(KAVORIND_OWN_ALLOCATOR)
    // The free memory inside the heaps goes; the growth step at the top of the main heap stays.
    // Without it every large block that the UI thread takes from then on is mapped on its own and
    // faulted in anew (a loop of such blocks ran a hundred times slower).
    malloc_trim(kGrowthStep);
#endif
}

} // namespace heap_tuning
