#pragma once

#include <QCoro/QCoroTask>
#include <QString>

#include <chrono>
#include <functional>

namespace async {

// Resumes at the moment when on the steady clock, to the millisecond (a plain timer may be late by
// a twentieth of its interval); at once when it has passed.
QCoro::Task<void> sleepUntil(std::chrono::steady_clock::time_point when);

// Starts a task that nobody awaits. A failure it throws is written to the debug log as
// failurePrefix followed by the error's text (an exception in an unawaited task would vanish).
void startDetached(QCoro::Task<void> task, QString failurePrefix = QString());

// How many tasks started by startDetached have not ended yet.
int runningDetached();

// Runs the event loop until every detached task has ended, at most for limit; endWaiting (when
// given) is called before each round, to end what the tasks wait for (calls to the service).
void finishDetached(std::chrono::milliseconds limit, const std::function<void()>& endWaiting = {});

} // namespace async
