#pragma once

#include <QLoggingCategory>
#include <QString>

// The application's log, one category per area ("kavorind.<area>"). Lines are written exactly as
// given: failures at warning level, everything else at debug level; never a token, password or
// pass phrase.
Q_DECLARE_LOGGING_CATEGORY(lcSession)  // the account session and the service's answers to it
Q_DECLARE_LOGGING_CATEGORY(lcActivity) // the activity-log queue and the regulation requests
Q_DECLARE_LOGGING_CATEGORY(lcSync)     // the folder, note and bookmark lists and their sync
Q_DECLARE_LOGGING_CATEGORY(lcSettings) // the reader settings
Q_DECLARE_LOGGING_CATEGORY(lcStorage)  // the regulation folder and its files
Q_DECLARE_LOGGING_CATEGORY(lcStore)    // the secure key-value store
Q_DECLARE_LOGGING_CATEGORY(lcLinks)    // incoming links and the URL-scheme registration
Q_DECLARE_LOGGING_CATEGORY(lcPlatform) // opening addresses, sharing
Q_DECLARE_LOGGING_CATEGORY(lcText)     // the text helpers (math conversion)
Q_DECLARE_LOGGING_CATEGORY(lcTasks)    // work started in the background
Q_DECLARE_LOGGING_CATEGORY(lcViewer)   // the viewer screen
Q_DECLARE_LOGGING_CATEGORY(lcScreens)  // the other screens and widgets

namespace debug_log {

// The prefix of every category name of the application's log.
inline constexpr const char* kCategoryPrefix = "kavorind";

// Writes one line at debug level.
void line(const QLoggingCategory& area, const QString& text);
// Writes one line about a failure, at warning level.
void failure(const QLoggingCategory& area, const QString& text);

} // namespace debug_log
