/*
 * Defines the logging categories, each enabled from debug level by default, and writes single
 * lines to them.
 */
#include "utils/debug_log.h"

Q_LOGGING_CATEGORY(lcSession, "kavorind.session", QtDebugMsg)
Q_LOGGING_CATEGORY(lcActivity, "kavorind.activity", QtDebugMsg)
Q_LOGGING_CATEGORY(lcSync, "kavorind.sync", QtDebugMsg)
Q_LOGGING_CATEGORY(lcSettings, "kavorind.settings", QtDebugMsg)
Q_LOGGING_CATEGORY(lcStorage, "kavorind.storage", QtDebugMsg)
Q_LOGGING_CATEGORY(lcStore, "kavorind.store", QtDebugMsg)
Q_LOGGING_CATEGORY(lcLinks, "kavorind.links", QtDebugMsg)
Q_LOGGING_CATEGORY(lcPlatform, "kavorind.platform", QtDebugMsg)
Q_LOGGING_CATEGORY(lcText, "kavorind.text", QtDebugMsg)
Q_LOGGING_CATEGORY(lcTasks, "kavorind.tasks", QtDebugMsg)
Q_LOGGING_CATEGORY(lcViewer, "kavorind.viewer", QtDebugMsg)
Q_LOGGING_CATEGORY(lcScreens, "kavorind.screens", QtDebugMsg)

namespace debug_log {

void line(const QLoggingCategory& area, const QString& text) {
    // noquote writes the text as given, without the quotes and escapes QDebug adds to strings.
    qCDebug(area).noquote() << text;
}

void failure(const QLoggingCategory& area, const QString& text) {
    // Warning level keeps failures visible when a category's debug output is switched off.
    qCWarning(area).noquote() << text;
}

} // namespace debug_log
