#pragma once

#include <QObject>

#include <coroutine>
#include <deque>

// A lock for coroutines on one thread: `auto guard = co_await mutex.lock();` waits, without
// blocking the thread, until every earlier holder has let go, then holds the lock until the
// guard is destroyed. Waiters get the lock in the order they asked for it; each is resumed from
// the event loop, never from inside the previous holder.
class AsyncMutex {
public:
    class Guard {
    public:
        explicit Guard(AsyncMutex* mutex)
            : mutex_(mutex) {}
        Guard(Guard&& other) noexcept
            : mutex_(other.mutex_) {
            other.mutex_ = nullptr;
        }
        Guard(const Guard&) = delete;
        Guard& operator=(const Guard&) = delete;
        Guard& operator=(Guard&&) = delete;
        ~Guard() {
            if (mutex_)
                mutex_->unlock();
        }

    private:
        AsyncMutex* mutex_;
    };

    class LockAwaiter {
    public:
        explicit LockAwaiter(AsyncMutex* mutex)
            : mutex_(mutex) {}
        bool await_ready() {
            if (mutex_->locked_)
                return false;
            mutex_->locked_ = true;
            return true;
        }
        void await_suspend(std::coroutine_handle<> waiter) { mutex_->waiters_.push_back(waiter); }
        Guard await_resume() { return Guard(mutex_); }

    private:
        AsyncMutex* mutex_;
    };

    AsyncMutex() = default;
    AsyncMutex(const AsyncMutex&) = delete;
    AsyncMutex& operator=(const AsyncMutex&) = delete;

    LockAwaiter lock() { return LockAwaiter(this); }
    bool isLocked() const { return locked_; }

private:
    void unlock();

    bool locked_ = false;
    std::deque<std::coroutine_handle<>> waiters_;
    // Queued resumptions die with the mutex.
    QObject context_;
};
