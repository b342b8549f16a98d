#pragma once

#include <QCoro/QCoroTask>
#include <QStringList>

class QQmlApplicationEngine;

namespace kavorind {

// The application's entry point: initialises the toolkit's bindings, hands the arguments to the
// link handling, then runs the root. Completes once the root runs.
QCoro::Task<void> main(QStringList args);

// The arguments main() was started with.
const QStringList& startupArguments();

// The engine that runs the root (created by main()).
QQmlApplicationEngine* engine();

} // namespace kavorind
