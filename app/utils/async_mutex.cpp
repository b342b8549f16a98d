#include "utils/async_mutex.h"

#include <QMetaObject>

void AsyncMutex::unlock() {
    if (waiters_.empty()) {
        locked_ = false;
        return;
    }
    // The lock passes straight to the next waiter (it stays locked).
    const std::coroutine_handle<> next = waiters_.front();
    waiters_.pop_front();
    QMetaObject::invokeMethod(
        &context_, [next] { next.resume(); }, Qt::QueuedConnection);
}
