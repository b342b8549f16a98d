#include "platform/thread_priority.h"

#if defined(_WIN32)
#include <windows.h>
#elif defined(__linux__)
#include <sys/resource.h>
#include <sys/syscall.h>
#include <unistd.h>
#endif

namespace thread_priority {

namespace {

#if defined(__linux__)
// Nice 5: a thread at nice 0 (the UI thread, the render thread) gets about three times this
// thread's share of a busy core; on an idle machine the work runs at full speed.
constexpr int kBackgroundNice = 5;
#endif

thread_local bool lowered = false;

} // namespace

void yieldToInterface() {
    if (lowered)
        return;
    lowered = true;
#if defined(_WIN32)
    SetThreadPriority(GetCurrentThread(), THREAD_PRIORITY_BELOW_NORMAL);
#elif defined(__linux__)
    // On Linux a nice value belongs to the thread named by its id.
    const auto thread = static_cast<id_t>(syscall(SYS_gettid));
    const int now = getpriority(PRIO_PROCESS, thread);
    if (now < kBackgroundNice)
        setpriority(PRIO_PROCESS, thread, kBackgroundNice);
#endif
}

} // namespace thread_priority
