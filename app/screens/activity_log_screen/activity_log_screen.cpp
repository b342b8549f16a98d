/*
 * Holds the activity log screen's loading flag and card list. start() and refresh() launch
 * loadLogs() detached; it fetches through the account holder, rebuilds every card from the result
 * and signals the changes.
 */
#include "screens/activity_log_screen/activity_log_screen.h"

#include "providers/auth_provider.h"
#include "screens/activity_log_screen/activity_log_text.h"
#include "screens/screen_services.h"
#include "utils/async.h"

#include <utility>

ActivityLogScreenState::ActivityLogScreenState(QObject* parent)
    : QObject(parent) {}

ActivityLogScreenState::ActivityLogScreenState(AuthProvider* auth, QObject* parent)
    : QObject(parent)
    , auth_(auth) {}

void ActivityLogScreenState::classBegin() {
    if (const ScreenServices* s = ScreenServices::of(this))
        auth_ = s->auth;
}

void ActivityLogScreenState::start() {
    if (started_)
        return;
    started_ = true;
    refresh();
}

void ActivityLogScreenState::refresh() {
    async::startDetached(loadLogs(), QStringLiteral("Failed to load activity logs: "));
}

QCoro::Task<void> ActivityLogScreenState::loadLogs() {
    // The state or the holder may be destroyed while the fetch is awaited; the self check stops
    // before any member is touched.
    const QPointer<ActivityLogScreenState> self(this);
    const QPointer<AuthProvider> auth = auth_;
    // Emits only when the flag actually turns on, so overlapping fetches don't repeat the signal.
    if (!std::exchange(isLoading_, true))
        emit loadingChanged();
    QList<boost::json::object> fetched;
    if (auth) {
        auto fetch = auth->fetchActivityLogs();
        fetched = co_await std::move(fetch);
    }
    if (!self)
        co_return;
    logs_ = std::move(fetched);
    cards_.clear();
    for (const boost::json::object& entry : logs_)
        cards_.append(activity_log::toVariantMap(activity_log::cardOf(entry)));
    const bool wasLoading = std::exchange(isLoading_, false);
    emit cardsChanged();
    if (wasLoading)
        emit loadingChanged();
}
