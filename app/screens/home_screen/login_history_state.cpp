/*
 * Reads the signed-in user's login log once through AuthProvider and turns it into display rows of
 * device and local time, or into an error text. start() launches load() detached. load() ends as
 * Failed with errorText or as Loaded with entries, emitting the changed property before
 * statusChanged.
 */
#include "screens/home_screen/login_history_state.h"

#include "providers/auth_provider.h"
#include "screens/screen_services.h"
#include "utils/async.h"
#include "utils/failure_text.h"
#include "utils/iso_date_time.h"

#include <QDateTime>
#include <QPointer>

LoginHistoryState::LoginHistoryState(QObject* parent)
    : QObject(parent) {}

LoginHistoryState::LoginHistoryState(AuthProvider* auth, QObject* parent)
    : QObject(parent)
    , auth_(auth) {}

void LoginHistoryState::classBegin() {
    if (const ScreenServices* s = ScreenServices::of(this))
        auth_ = s->auth;
}

// A second call is a no-op, so the log is read at most once per state.
void LoginHistoryState::start() {
    if (started_)
        return;
    started_ = true;
    async::startDetached(load(), QStringLiteral("Failed to load the login history: "));
}

// Only the awaited call sits inside try, and its exception becomes the failure text. Without an
// account holder the list stays empty, and the state still ends as Loaded with no entries. If the
// state was destroyed during the await, nothing is touched.
QCoro::Task<void> LoginHistoryState::load() {
    const QPointer<LoginHistoryState> self(this);
    QList<LoginLogEntry> logs;
    QString failure;
    try {
        if (auth_) {
            AuthProvider* auth = auth_;
            logs = co_await auth->getMyLoginLogs();
        }
    } catch (const std::exception& e) {
        failure = failure_text::of(e);
    }
    if (!self)
        co_return;
    if (!failure.isNull()) {
        status_ = Status::Failed;
        errorText_ = QStringLiteral("Gagal memuat log: ") + failure;
        emit errorTextChanged();
        emit statusChanged();
        co_return;
    }
    // entries_ is rebuilt from scratch, with one map per log entry in the order received.
    entries_.clear();
    for (const LoginLogEntry& entry : logs) {
        QVariantMap row;
        row.insert(QStringLiteral("device"),
                   entry.hasDeviceInfo() ? entry.deviceInfo() : QStringLiteral("Unknown Device"));
        row.insert(QStringLiteral("time"), timeText(entry.timestamp()));
        entries_.append(row);
    }
    status_ = Status::Loaded;
    emit entriesChanged();
    emit statusChanged();
}

// Day and month are written without padding, and hour and minute as two digits. A timestamp that
// does not parse, or whose local time is invalid, is returned unchanged.
QString LoginHistoryState::timeText(const QString& timestamp) {
    const std::optional<IsoDateTime> parsed = IsoDateTime::parse(timestamp);
    if (!parsed)
        return timestamp;
    const QDateTime local =
        QDateTime::fromMSecsSinceEpoch(parsed->millisecondsSinceEpoch(), Qt::LocalTime);
    if (!local.isValid())
        return timestamp;
    const QDate d = local.date();
    const QTime t = local.time();
    return QStringLiteral("%1/%2/%3 %4:%5")
        .arg(d.day())
        .arg(d.month())
        .arg(d.year())
        .arg(t.hour(), 2, 10, QLatin1Char('0'))
        .arg(t.minute(), 2, 10, QLatin1Char('0'));
}
