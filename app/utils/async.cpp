#include "utils/async.h"

#include "utils/debug_log.h"

#include <exception>

namespace {

QCoro::Task<void> guarded(QCoro::Task<void> task, QString failurePrefix) {
    try {
        co_await std::move(task);
    } catch (const std::exception& e) {
        debug_log::line(failurePrefix + QString::fromUtf8(e.what()));
    } catch (...) {
        debug_log::line(failurePrefix + QStringLiteral("unknown error"));
    }
}

} // namespace

namespace async {

void startDetached(QCoro::Task<void> task, QString failurePrefix) {
    guarded(std::move(task), std::move(failurePrefix));
}

} // namespace async
