#pragma once

#include <QLoggingCategory>
#include <QString>

// The one category of the application's debug log. Lines are written exactly as given, without
// levels; never a token, password or pass phrase.
Q_DECLARE_LOGGING_CATEGORY(lcKavorind)

namespace debug_log {

// Writes one line to the debug log.
void line(const QString& text);

} // namespace debug_log
