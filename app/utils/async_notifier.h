#pragma once

#include <QObject>

#include <coroutine>
#include <vector>

// A condition for coroutines on one thread: `co_await notifier.wait();` suspends until the next
// notifyAll(), which resumes every waiter once, each from the event loop (never from inside the
// caller of notifyAll). Unlike awaiting a Qt signal, several notifications before a waiter runs
// resume it only once. Waiters still suspended when the notifier is destroyed are not resumed.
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

private:
    std::vector<std::coroutine_handle<>> waiters_;
    // Queued resumptions die with the notifier.
    QObject context_;
};
