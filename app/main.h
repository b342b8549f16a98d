#pragma once

#include <QCoro/QCoroTask>
#include <QStringList>

struct KavorindHost;

namespace kavorind {

// The application's entry point: initialises the toolkit's bindings, makes the application object
// (which lives until the toolkit's application object ends), hands it the arguments and runs the
// root, reporting to host. Completes once the root runs.
QCoro::Task<void> main(QStringList args, KavorindHost host);

} // namespace kavorind
