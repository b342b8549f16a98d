#pragma once

#include <QCoro/QCoroTask>
#include <QStringList>

struct KavorindHost;

namespace kavorind {

// The application's entry point: initialises the toolkit's bindings; hands the start over to the
// program that already runs for the same data folder, if there is one (this one then ends with
// status 0, having built nothing); otherwise makes the application object (which lives until the
// toolkit's application object ends) as the folder's owner, hands it the arguments and runs the
// root, reporting to host. Completes once the root runs.
QCoro::Task<void> main(QStringList args, KavorindHost host);

} // namespace kavorind
