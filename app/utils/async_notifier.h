#pragma once

#include <QObject>

#include <coroutine>
#include <vector>

// A condition for coroutines on one thread: `co_await notifier.wait();` suspends until the next
// notifyAll(), which resumes every waiter once, each from the event loop (never from inside the
// caller of notifyAll). Unlike awaiting a Qt signal, several notifications before a waiter runs
// resume it only once. resumeAllNow() resumes every waiter at once, including those already
// scheduled: an owner that goes away calls it so that no waiter is left suspended for ever (the
// waiters must then see for themselves that their owner is gone).
class AsyncNotifier {
public:
    class Awaiter {
    public:
        explicit Awaiter(AsyncNotifier* notifier)
            : notifier_(notifier) {}
        bool await_ready() const noexcept { return false; }
        void await_suspend(std::coroutine_handle<> waiter) {
            notifier_->waiters_.push_back(waiter);
        }
        void await_resume() const noexcept {}

    private:
        AsyncNotifier* notifier_;
    };

    AsyncNotifier() = default;
    AsyncNotifier(const AsyncNotifier&) = delete;
    AsyncNotifier& operator=(const AsyncNotifier&) = delete;

    Awaiter wait() { return Awaiter(this); }
    void notifyAll();
    void resumeAllNow();

private:
    std::vector<std::coroutine_handle<>> waiters_;
    std::vector<std::coroutine_handle<>> scheduled_; // notified, resumption queued
    // Queued resumptions die with the notifier.
    QObject context_;
};
