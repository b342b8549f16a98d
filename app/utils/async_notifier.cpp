#include "utils/async_notifier.h"

#include <QMetaObject>

void AsyncNotifier::notifyAll() {
    std::vector<std::coroutine_handle<>> waiters;
    waiters.swap(waiters_);
    for (std::coroutine_handle<> w : waiters)
        QMetaObject::invokeMethod(
            &context_, [w] { w.resume(); }, Qt::QueuedConnection);
}
