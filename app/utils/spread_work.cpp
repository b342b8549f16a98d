/*
 * Runs the numbered parts of a job on the calling thread and on free threads of the global pool.
 * The parts are handed out through a shared atomic counter. The caller then waits until every
 * helper has left. A thread-local flag set by InOrderHere turns all of this into a plain loop on
 * the caller.
 */
#include "utils/spread_work.h"

#include <QMutex>
#include <QThreadPool>
#include <QWaitCondition>

#include <algorithm>
#include <atomic>
#include <memory>
#include <utility>

namespace spread_work {

namespace {

// Saved and restored by InOrderHere, so nested guards on one thread unwind correctly.
thread_local bool inOrderHere = false;

struct Run {
    // Each takeParts call claims indices by incrementing this, so every index from 0 to count - 1
    // goes to exactly one thread.
    std::atomic<int> next{0};
    int count = 0;
    const std::function<void(int)>* part = nullptr;
    QMutex mutex;
    QWaitCondition ended;
    // The number of helpers started and not yet finished; guarded by mutex.
    int helping = 0;

    void takeParts() {
        for (int i = next++; i < count; i = next++)
            (*part)(i);
    }
};

} // namespace

void run(int count, const std::function<void(int)>& part) {
    if (count <= 0)
        return;
    if (inOrderHere) {
        for (int i = 0; i < count; ++i)
            part(i);
        return;
    }
    // Helpers hold the shared state, so it outlives run(); a helper still unlocks the mutex after
    // waking the caller.
    auto state = std::make_shared<Run>();
    state->count = count;
    state->part = &part;
    QThreadPool* pool = QThreadPool::globalInstance();
    // The caller takes a share itself, so count 3 starts at most 2 helpers, and a single part
    // starts none.
    const int helpers = std::min(count - 1, pool->maxThreadCount());
    for (int h = 0; h < helpers; ++h) {
        {
            // Counted before tryStart, so a fast helper cannot bring the count to zero while
            // others are still being started.
            const QMutexLocker lock(&state->mutex);
            ++state->helping;
        }
        const bool started = pool->tryStart([state] {
            state->takeParts();
            const QMutexLocker lock(&state->mutex);
            if (--state->helping == 0)
                state->ended.wakeAll();
        });
        // A refused start is undone, and no more are tried; the caller's own takeParts covers the
        // parts left over.
        if (!started) {
            const QMutexLocker lock(&state->mutex);
            --state->helping;
            break;
        }
    }
    state->takeParts();
    // part lives on this thread's stack: every helper must be done with it.
    const QMutexLocker lock(&state->mutex);
    while (state->helping > 0)
        state->ended.wait(&state->mutex);
}

bool allowed() {
    return !inOrderHere;
}

InOrderHere::InOrderHere()
    : before_(std::exchange(inOrderHere, true)) {}

InOrderHere::~InOrderHere() {
    inOrderHere = before_;
}

} // namespace spread_work
