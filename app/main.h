#pragma once

#include <QCoro/QCoroTask>
#include <QStringList>

#include <chrono>

class QQmlApplicationEngine;

namespace kavorind {

// The application's entry point: initialises the toolkit's bindings, hands the arguments to the
// link handling, then runs the root. Completes once the root runs.
QCoro::Task<void> main(QStringList args);

// The arguments main() was started with.
const QStringList& startupArguments();

// The engine that runs the root (created by main()).
QQmlApplicationEngine* engine();

// Calls still waiting for the service end as failed, and the work started in the background
// (uploads, store writes, start-up reads) gets up to `limit` to finish and keep what it must keep,
// instead of being cut off mid-way. Run at quit.
void finishBackgroundWork(std::chrono::milliseconds limit);

} // namespace kavorind
