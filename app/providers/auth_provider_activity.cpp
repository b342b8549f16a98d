// The activity-log queue, the log and login-history reads, the regulation requests and their
// notices.
#include "providers/auth_provider.h"

#include "platform/secure_store.h"
#include "providers/request_notice_dialogs.h"
#include "service/api_envelope.h"
#include "utils/async.h"
#include "utils/debug_log.h"
#include "utils/json_text.h"

#include <QDateTime>
#include <QPointer>

namespace {

// The store key of the queue, kept as one JSON array text. logActivity and uploadPendingLogsOnce
// read and rewrite it only while holding logQueueLock_.
const QString kPendingLogs = QStringLiteral("pending_logs");

// The stored queue; an absent, unreadable or non-array value gives an empty queue. Elements that
// are not objects are dropped (the service refuses an upload with one), each with a debug line.
boost::json::array parseQueue(const std::optional<QString>& stored) {
    // No stored value gives an empty queue without a debug line.
    if (!stored)
        return {};
    boost::system::error_code ec;
    boost::json::value v = json_text::parse(*stored, ec);
    if (ec || !v.is_array())
        return {};
    boost::json::array& queue = v.get_array();
    // erase returns the next element, so the iterator advances only past kept elements. Example:
    // [{a}, 3, {b}] becomes [{a}, {b}] with one debug line for 3.
    for (auto it = queue.begin(); it != queue.end();) {
        if (it->is_object()) {
            ++it;
            continue;
        }
        debug_log::line(lcActivity(),
                        QStringLiteral("Dropped a queued activity log that is not an object: ") +
                            json_text::serialize(*it));
        it = queue.erase(it);
    }
    // queue refers into v, so it is moved out rather than copied.
    return std::move(queue);
}

// The queue without the entries that were sent. Uploads run one at a time and entries are only
// appended meanwhile, so the sent entries are the queue's first ones; should the queue have been
// changed otherwise, each sent entry is removed where it is found first.
boost::json::array withoutSent(boost::json::array queue, const boost::json::array& sent) {
    // The fast path checks, by JSON equality element by element, that sent is the start of queue.
    // Example: queue [A, B, C] and sent [A, B] give [C].
    bool prefix = queue.size() >= sent.size();
    for (std::size_t i = 0; prefix && i < sent.size(); ++i)
        prefix = queue[i] == sent[i];
    if (prefix) {
        queue.erase(queue.begin(), queue.begin() + std::ptrdiff_t(sent.size()));
        return queue;
    }
    // The fallback removes only the first equal entry for each sent one. Example: queue [X, A, A]
    // and sent [A] give [X, A].
    for (const boost::json::value& entry : sent) {
        for (auto it = queue.begin(); it != queue.end(); ++it) {
            if (*it == entry) {
                queue.erase(it);
                break;
            }
        }
    }
    return queue;
}

// Empty items with an empty error also covers a non-200 answer, success false and an absent
// "data"; callers log nothing then.
struct ListRead {
    QList<boost::json::object> items;
    QString error; // empty: read (or nothing to read)
};

// The "data" list of a 200 answer with "success" true; every element must be an object.
ListRead readDataList(const service::Response& r) {
    ListRead out;
    // A non-200 status is not an error here, so callers stay silent.
    if (r.status != 200)
        return out;
    const ApiEnvelope answer = ApiEnvelope::read(r.body);
    if (!answer.isReadable()) {
        out.error = answer.error();
        return out;
    }
    const boost::json::value* data = answer.findPresent("data");
    if (!answer.succeeded() || !data)
        return out;
    if (!data->is_array()) {
        out.error = QStringLiteral("\"data\" is not a list");
        return out;
    }
    for (const boost::json::value& v : data->get_array()) {
        // One bad element discards the whole list; a partial list is never returned.
        if (!v.is_object()) {
            out.items.clear();
            out.error = QStringLiteral("an element of \"data\" is not a JSON object");
            return out;
        }
        out.items.append(v.get_object());
    }
    return out;
}

// The text form of key, or fallback when absent or null.
QString textOr(const boost::json::object& o, std::string_view key, const QString& fallback) {
    const boost::json::value* v = o.if_contains(key);
    if (!v || v->is_null())
        return fallback;
    // Any other present value, string or not, goes through ApiEnvelope::textForm.
    return ApiEnvelope::textForm(*v);
}

} // namespace

// ---- the activity-log queue ----

QCoro::Task<void> AuthProvider::logActivity(QString action, boost::json::object details) {
    // The entry is built before taking the lock, so its UTC timestamp is the time of the call, not
    // the time it was stored.
    boost::json::object entry;
    entry["action"] = json_text::toJson(action);
    entry["deviceInfo"] = json_text::toJson(deviceInfo());
    entry["details"] = std::move(details);
    entry["timestamp"] =
        json_text::toJson(QDateTime::currentDateTimeUtc().toString(Qt::ISODateWithMs));
    {
        // The lock serialises this read-modify-write with the upload's read and rewrite. Without
        // it, an upload could rewrite the queue from an older read and lose an entry appended in
        // between.
        auto guard = co_await logQueueLock_.lock();
        try {
            // A queue that cannot be read from the store is left as it is (not overwritten).
            boost::json::array queue = parseQueue(co_await storage_->read(kPendingLogs));
            queue.push_back(std::move(entry));
            co_await storage_->write(kPendingLogs, json_text::serialize(queue));
            debug_log::line(lcActivity(), QStringLiteral("Logged activity locally: ") + action);
        } catch (const SecureStoreError& e) {
            debug_log::failure(lcActivity(),
                               QStringLiteral("Failed to save log locally: ") + e.message());
        }
    }
    // Awaited, so logActivity ends only after a round that started after this entry was queued has
    // finished.
    co_await syncPendingLogs();
}

// Always suspends and parks the handle in logRoundWaiters_. runLogUploads resumes every parked
// handle after each round.
struct AuthProvider::LogRoundAwaiter {
    AuthProvider* provider;
    bool await_ready() const noexcept { return false; }
    void await_suspend(std::coroutine_handle<> h) { provider->logRoundWaiters_.push_back(h); }
    void await_resume() const noexcept {}
};

QCoro::Task<void> AuthProvider::syncPendingLogs() {
    // The round that serves this call: the next one to start.
    const quint64 target = logRoundsStarted_ + 1;
    if (logUploadRunning_)
        logFollowUpWanted_ = true;
    else
        async::startDetached(
            runLogUploads(),
            QStringLiteral("Failed to sync logs (offline or backend unreachable): "));
    // A waiter is resumed after every round, so it loops until its own round has finished.
    // Example: with target 4, being resumed after round 3 only waits again.
    while (logRoundsFinished_ < target)
        co_await LogRoundAwaiter{this};
}

QCoro::Task<void> AuthProvider::runLogUploads() {
    // The flag stays set across follow-up rounds and is cleared only when a round ends with no
    // follow-up wanted.
    logUploadRunning_ = true;
    bool again = false;
    do {
        // Cleared before the round, so only calls arriving during this round ask for another.
        logFollowUpWanted_ = false;
        ++logRoundsStarted_;
        // Any std::exception is caught so that the round still counts as finished. Otherwise its
        // waiters would never be resumed.
        try {
            co_await uploadPendingLogsOnce();
        } catch (const std::exception& e) {
            debug_log::failure(
                lcActivity(),
                QStringLiteral("Failed to sync logs (offline or backend unreachable): ") +
                    QString::fromUtf8(e.what()));
        }
        ++logRoundsFinished_;
        // Decided before the waiters hear of it: a call they make while this one stops starts a
        // round of its own; one made while it goes on is served by the next round here.
        again = logFollowUpWanted_;
        logUploadRunning_ = again;
        emit logUploadFinished();
        // exchange empties the list first, so a waiter that waits again is parked for a later
        // round. Resumption is queued to the event loop, so waiters run only after this coroutine
        // next suspends or ends.
        for (std::coroutine_handle<> h : std::exchange(logRoundWaiters_, {}))
            QMetaObject::invokeMethod(
                this, [h] { h.resume(); }, Qt::QueuedConnection);
    } while (again);
}

QCoro::Task<void> AuthProvider::uploadPendingLogsOnce() {
    const QString failure =
        QStringLiteral("Failed to sync logs (offline or backend unreachable): ");
    // sent is the queue as read now; entries appended during the post stay queued for the next
    // round.
    boost::json::array sent;
    try {
        // The lock covers only the read, not the network call, so logActivity can append while the
        // upload is in flight.
        auto guard = co_await logQueueLock_.lock();
        sent = parseQueue(co_await storage_->read(kPendingLogs));
    } catch (const SecureStoreError& e) {
        debug_log::failure(lcActivity(), failure + e.message());
        co_return;
    }
    // An empty queue sends no request.
    if (sent.empty())
        co_return;
    const qsizetype n = qsizetype(sent.size());
    debug_log::line(lcActivity(), QStringLiteral("Attempting to sync %1 pending logs...").arg(n));

    boost::json::object body;
    body["logs"] = sent;
    const service::Response r =
        co_await client().post(QStringLiteral("/logs/sync"), std::move(body), bearerOptions());
    // Without an answer the entries stay queued for a later upload.
    if (!r.answered()) {
        debug_log::failure(lcActivity(), failure + r.error);
        co_return;
    }
    // A session-ending answer signs out; the entries stay queued.
    if (checkResponse(r))
        co_return;
    if (r.status != 200) {
        debug_log::failure(lcActivity(),
                           QStringLiteral("Server rejected log sync: %1").arg(r.status));
        co_return;
    }
    const ApiEnvelope answer = ApiEnvelope::read(r.body);
    if (!answer.isReadable()) {
        debug_log::failure(lcActivity(), failure + answer.error());
        co_return;
    }
    // An answer with success false keeps the entries, with no debug line.
    if (!answer.succeeded())
        co_return;
    try {
        auto guard = co_await logQueueLock_.lock();
        // The queue is read again because entries may have been appended during the post. Example:
        // sent [A, B] and a queue now holding [A, B, C] store [C].
        boost::json::array rest =
            withoutSent(parseQueue(co_await storage_->read(kPendingLogs)), sent);
        // An empty rest removes the key instead of storing an empty array.
        if (rest.empty())
            co_await storage_->remove(kPendingLogs);
        else
            co_await storage_->write(kPendingLogs, json_text::serialize(rest));
    } catch (const SecureStoreError& e) {
        // The entries stay queued and go again with the next upload.
        debug_log::failure(lcActivity(), failure + e.message());
        co_return;
    }
    debug_log::line(lcActivity(), QStringLiteral("Successfully synced %1 logs to server").arg(n));
}

// ---- the account's logs ----

QCoro::Task<QList<boost::json::object>> AuthProvider::fetchActivityLogs() {
    // Without a token no request is sent.
    if (!token_)
        co_return {};
    const service::Response r =
        co_await client().get(QStringLiteral("/logs/my-logs"), bearerOptions());
    if (!r.answered()) {
        debug_log::failure(lcActivity(),
                           QStringLiteral("Failed to fetch activity logs: ") + r.error);
        co_return {};
    }
    // A session-ending answer gives an empty list after the local sign-out.
    if (checkResponse(r))
        co_return {};
    ListRead read = readDataList(r);
    // On an error, items is already empty; the error is only logged.
    if (!read.error.isEmpty())
        debug_log::failure(lcActivity(),
                           QStringLiteral("Failed to fetch activity logs: ") + read.error);
    co_return read.items;
}

QCoro::Task<QList<LoginLogEntry>> AuthProvider::getMyLoginLogs() {
    if (!token_)
        co_return {};
    const service::Response r =
        co_await client().get(QStringLiteral("/logs/my-logins"), bearerOptions());
    if (!r.answered()) {
        debug_log::failure(lcActivity(), QStringLiteral("Failed to fetch login logs: ") + r.error);
        co_return {};
    }
    if (checkResponse(r))
        co_return {};
    const ListRead read = readDataList(r);
    if (!read.error.isEmpty())
        debug_log::failure(lcActivity(),
                           QStringLiteral("Failed to fetch login logs: ") + read.error);
    QList<LoginLogEntry> entries;
    // Each object is wrapped as it stands.
    for (const boost::json::object& o : read.items)
        entries.append(LoginLogEntry{o});
    co_return entries;
}

// ---- regulation requests ----

QCoro::Task<AccountResult> AuthProvider::requestRegulation(QString title, QString details) {
    boost::json::object body;
    body["title"] = json_text::toJson(title);
    body["details"] = json_text::toJson(details);
    body["deviceInfo"] = json_text::toJson(deviceInfo());
    const service::Response r = co_await client().post(QStringLiteral("/regulations/request"),
                                                       std::move(body), bearerOptions());
    const QString failure = QStringLiteral("Koneksi bermasalah: ");
    if (!r.answered())
        co_return AccountResult::failed(failure + r.error);
    const ApiEnvelope answer = ApiEnvelope::read(r.body);
    if (!answer.isReadable())
        co_return AccountResult::failed(failure + answer.error());
    // Success needs both status 201 and success true. Any other answer fails with the service's
    // message or the fallback.
    if (r.status == 201 && answer.succeeded()) {
        boost::json::object result;
        result["success"] = true;
        const auto message = answer.message();
        // A missing message is kept as JSON null rather than left out.
        result["message"] = message ? boost::json::value(json_text::toJson(*message)) : nullptr;
        co_return AccountResult(std::move(result));
    }
    co_return AccountResult::failed(answer.messageOr(QStringLiteral("Gagal mengajukan request")));
}

QCoro::Task<void> AuthProvider::checkRequestNotifications(RequestNoticeDialogs* context) {
    if (!token_)
        co_return;
    // The QPointer becomes null if the dialogs' owner is destroyed during the request, so no
    // dialog is opened on it afterwards.
    const QPointer<RequestNoticeDialogs> screen(context);
    // Compared after the request; a sign-out or new sign-in meanwhile changes it.
    const quint64 serial = sessionSerial_;
    const QString failure = QStringLiteral("Failed to check request notifications: ");
    const service::Response r =
        co_await client().get(QStringLiteral("/regulations/requests/my-requests"), bearerOptions());
    // The requests of a session that has ended since are not shown.
    if (serial != sessionSerial_)
        co_return;
    if (!r.answered()) {
        debug_log::failure(lcActivity(), failure + r.error);
        co_return;
    }
    // A non-200 answer leaves the list unchanged, with no debug line.
    if (r.status != 200)
        co_return;
    const ApiEnvelope answer = ApiEnvelope::read(r.body);
    if (!answer.isReadable()) {
        debug_log::failure(lcActivity(), failure + answer.error());
        co_return;
    }
    const boost::json::value* data = answer.findPresent("data");
    if (!answer.succeeded() || !data)
        co_return;
    if (!data->is_array()) {
        debug_log::failure(lcActivity(), failure + QStringLiteral("\"data\" is not a list"));
        co_return;
    }

    QList<RequestNotice> notices;
    for (const boost::json::value& v : data->get_array()) {
        const boost::json::object* o = v.if_object();
        const boost::json::value* id = o ? o->if_contains("id") : nullptr;
        const boost::json::value* title = o ? o->if_contains("title") : nullptr;
        // One malformed element stops the whole rebuild.
        if (!o || !id || !id->is_string() || !title || !title->is_string()) {
            // Dialogs opened for the earlier elements stay open; the list stays as it was.
            debug_log::failure(lcActivity(),
                               failure + QStringLiteral("a request without a text id or title"));
            co_return;
        }
        // A status that is absent or null counts as "pending".
        const RequestNotice notice = RequestNotice::make(
            json_text::toQString(id->get_string()), json_text::toQString(title->get_string()),
            textOr(*o, "status", QStringLiteral("pending")));
        const QString notified = textOr(*o, "notifiedStatus", QStringLiteral("pending"));
        // Every well-formed request enters the list, whether or not a dialog opens.
        notices.append(notice);
        // "selesai" opens the fulfilled dialog unless "selesai" was already seen. "diproses" opens
        // the processing dialog only while the seen value is still "pending". Example: status
        // "selesai" with "diproses" seen opens a dialog; status "diproses" with "diproses" seen
        // opens none.
        if (notice.status == QLatin1String("selesai") && notified != QLatin1String("selesai")) {
            if (screen)
                screen->open(RequestNoticeDialogs::Kind::fulfilled, notice.id, notice.title, this);
        } else if (notice.status == QLatin1String("diproses") &&
                   notified == QLatin1String("pending")) {
            if (screen)
                screen->open(RequestNoticeDialogs::Kind::processing, notice.id, notice.title, this);
        }
    }
    // The list is replaced whole, with one signal, only after every element passed.
    requestNotifications_ = notices;
    emit requestNotificationsChanged();
}

QCoro::Task<void> AuthProvider::markRequestNotified(QString requestId, QString markValue) {
    if (!token_)
        co_return;
    boost::json::object body;
    body["id"] = json_text::toJson(requestId);
    body["notifiedStatus"] = json_text::toJson(markValue);
    const service::Response r = co_await client().post(
        QStringLiteral("/regulations/requests/mark-notified"), std::move(body), bearerOptions());
    // Only a missing answer is logged. Neither the status nor the session rule is checked.
    if (!r.answered())
        debug_log::failure(lcActivity(),
                           QStringLiteral("Failed to mark request as notified: ") + r.error);
}
