#include "utils/async.h"

#include "utils/debug_log.h"

#include <QCoreApplication>
#include <QElapsedTimer>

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
