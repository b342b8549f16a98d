#pragma once

#include <QCoro/QCoroTask>
#include <QString>

namespace async {

// Starts a task that nobody awaits. A failure it throws is written to the debug log as
// failurePrefix followed by the error's text (an exception in an unawaited task would vanish).
void startDetached(QCoro::Task<void> task, QString failurePrefix = QString());

// How many tasks started by startDetached have not ended yet.
int runningDetached();

} // namespace async
