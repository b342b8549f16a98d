#include "utils/debug_log.h"

Q_LOGGING_CATEGORY(lcKavorind, "kavorind", QtDebugMsg)

namespace debug_log {

void line(const QString& text) {
    qCDebug(lcKavorind).noquote() << text;
}

} // namespace debug_log
