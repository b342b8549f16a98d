/*
 * Resumes waiting coroutines through queued calls and records which are queued, so resumeAllNow
 * can cancel those calls and resume them directly.
 */
#include "utils/async_notifier.h"

#include <QCoreApplication>
#include <QMetaObject>

#include <algorithm>

void AsyncNotifier::notifyAll() {
    std::vector<std::coroutine_handle<>> waiters;
    // Swapping empties the list, so a coroutine that waits again after being resumed joins the
    // next notification, not this one.
    waiters.swap(waiters_);
    for (std::coroutine_handle<> w : waiters) {
        scheduled_.push_back(w);
        QMetaObject::invokeMethod(
            &context_,
            [this, w] {
                scheduled_.erase(std::find(scheduled_.begin(), scheduled_.end(), w));
                w.resume();
            },
            Qt::QueuedConnection);
    }
}

void AsyncNotifier::resumeAllNow() {
    std::vector<std::coroutine_handle<>> all;
    all.swap(scheduled_);
    all.insert(all.end(), waiters_.begin(), waiters_.end());
    waiters_.clear();
    // The queued resumptions of the scheduled ones must not run as well.
    QObject* context = &context_;
    QCoreApplication::removePostedEvents(context);
    for (std::coroutine_handle<> w : all)
        w.resume();
}
