/*
 * Runs coroutine tasks that nobody awaits and sleeps until a steady-clock moment. startDetached
 * wraps each task in guarded, whose Running guard raises the shared counter on entry and lowers it
 * when that frame ends. finishDetached polls the counter while pumping the event loop.
 */
#include "utils/async.h"

#include "utils/debug_log.h"

#include <QCoreApplication>
#include <QCoro/QCoroTimer>
#include <QElapsedTimer>
#include <QTimer>

#include <atomic>
#include <exception>

namespace {

std::atomic<int> running{0};

// Counts a detached task from its start to its end.
struct Running {
    Running() { ++running; }
    ~Running() { --running; }
    Running(const Running&) = delete;
    Running& operator=(const Running&) = delete;
};

// Catches every exception, so a detached task's failure is logged instead of lost; the counter
// drops however the task ends.
QCoro::Task<void> guarded(QCoro::Task<void> task, QString failurePrefix) {
    const Running counted;
    try {
        co_await std::move(task);
    } catch (const std::exception& e) {
        debug_log::failure(lcTasks(), failurePrefix + QString::fromUtf8(e.what()));
    } catch (...) {
        debug_log::failure(lcTasks(), failurePrefix + QStringLiteral("unknown error"));
    }
}

} // namespace

namespace async {

QCoro::Task<void> sleepUntil(std::chrono::steady_clock::time_point when) {
    // Rounded up, so 1.2 ms left waits 2 ms rather than resuming early at 1.
    const auto left =
        std::chrono::ceil<std::chrono::milliseconds>(when - std::chrono::steady_clock::now());
    if (left <= std::chrono::milliseconds::zero())
        co_return;
    QTimer timer;
    timer.setTimerType(Qt::PreciseTimer);
    timer.setSingleShot(true);
    timer.start(left);
    co_await qCoro(timer).waitForTimeout();
}

void startDetached(QCoro::Task<void> task, QString failurePrefix) {
    guarded(std::move(task), std::move(failurePrefix));
}

int runningDetached() {
    return running.load();
}

void finishDetached(std::chrono::milliseconds limit, const std::function<void()>& endWaiting) {
    QElapsedTimer waited;
    waited.start();
    while (runningDetached() > 0 && waited.elapsed() < limit.count()) {
        if (endWaiting)
            endWaiting();
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    }
}

} // namespace async
