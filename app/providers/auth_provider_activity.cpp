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

#include <functional>
#include <memory>

namespace {

const QString kPendingLogs = QStringLiteral("pending_logs");

// The stored queue: its entries, oldest first, and its elements that are not JSON objects (which
// the service would refuse with every upload). An absent, unreadable or non-array value gives an
// empty queue.
struct StoredQueue {
    boost::json::array entries;
    boost::json::array dropped;
};

StoredQueue readQueue(const std::optional<QString>& stored) {
    StoredQueue queue;
    if (!stored)
        return queue;
    json_text::ParseError ec;
    boost::json::value v = json_text::parse(*stored, ec);
    if (ec || !v.is_array())
        return queue;
    for (boost::json::value& element : v.get_array())
        (element.is_object() ? queue.entries : queue.dropped).push_back(std::move(element));
    return queue;
}

// Changes the queue's entries in place; true when it changed them. (Edits are named where they
// are awaited: g++ 12 destroys a lambda that is a temporary of a co_await expression twice.)
using QueueEdit = std::function<bool(boost::json::array& entries)>;

// Reads the queue, edits it and writes it back as one step of the store, which no other holder or
// process comes between; the key is deleted when nothing is left. Elements that are not objects
// are dropped on the way, named once in the debug log. Returns the entries as written. Throws
// SecureStoreError.
QCoro::Task<boost::json::array> changeQueue(SecureStore* store, QueueEdit edit) {
    auto read = std::make_shared<StoredQueue>();
    // Runs on the store's worker; read is looked at here only after the step has ended.
    const SecureStore::Change change = [edit, read](const std::optional<QString>& stored) {
        *read = readQueue(stored);
        if (!edit(read->entries) && read->dropped.empty())
            return stored;
        if (read->entries.empty())
            return std::optional<QString>();
        return std::optional<QString>(json_text::serialize(read->entries));
    };
    co_await store->update(kPendingLogs, change);
    if (!read->dropped.empty())
        debug_log::line(lcActivity(),
                        QStringLiteral("Dropped queued log entries that are not JSON objects: ") +
                            json_text::serialize(read->dropped));
    co_return std::move(read->entries);
}

// The queue without the entries that were sent. Uploads run one at a time and entries are only
// appended meanwhile, so the sent entries are the queue's first ones; should the queue have been
// changed otherwise, each sent entry is removed where it is found first.
boost::json::array withoutSent(boost::json::array queue, const boost::json::array& sent) {
    bool prefix = queue.size() >= sent.size();
    for (std::size_t i = 0; prefix && i < sent.size(); ++i)
        prefix = queue[i] == sent[i];
    if (prefix) {
        queue.erase(queue.begin(), queue.begin() + std::ptrdiff_t(sent.size()));
        return queue;
    }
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

struct ListRead {
    QList<boost::json::object> items;
    QString error; // empty: read (or nothing to read)
};

// The "data" list of a 200 answer with "success" true; every element must be an object.
ListRead readDataList(const service::Response& r) {
    ListRead out;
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
    return ApiEnvelope::textForm(*v);
}

} // namespace

// ---- the activity-log queue ----

QCoro::Task<void> AuthProvider::logActivity(QString action, boost::json::object details) {
    const Lifetime life = alive_;
    boost::json::object entry;
    entry["action"] = json_text::toJson(action);
    entry["deviceInfo"] = json_text::toJson(deviceInfo());
    entry["details"] = std::move(details);
    entry["timestamp"] =
        json_text::toJson(QDateTime::currentDateTimeUtc().toString(Qt::ISODateWithMs));
    try {
        // A queue that cannot be read from the store is left as it is (not overwritten).
        const QueueEdit append = [entry](boost::json::array& queue) {
            queue.push_back(entry);
            return true;
        };
        co_await changeQueue(storage_, append);
        debug_log::line(lcActivity(), QStringLiteral("Logged activity locally: ") + action);
    } catch (const SecureStoreError& e) {
        debug_log::failure(lcActivity(),
                           QStringLiteral("Failed to save log locally: ") + e.message());
    }
    if (!*life)
        co_return;
    co_await syncPendingLogs();
}

QCoro::Task<void> AuthProvider::syncPendingLogs() {
    const Lifetime life = alive_;
    // The round that serves this call: the next one to start.
    const quint64 target = logRoundsStarted_ + 1;
    if (logUploadRunning_)
        logFollowUpWanted_ = true;
    else
        async::startDetached(
            runLogUploads(),
            QStringLiteral("Failed to sync logs (offline or backend unreachable): "));
    while (*life && logRoundsFinished_ < target)
        co_await logRoundFinished_.wait();
}

QCoro::Task<void> AuthProvider::runLogUploads() {
    const Lifetime life = alive_;
    logUploadRunning_ = true;
    bool again = false;
    do {
        logFollowUpWanted_ = false;
        ++logRoundsStarted_;
        try {
            co_await uploadPendingLogsOnce();
        } catch (const std::exception& e) {
            debug_log::failure(
                lcActivity(),
                QStringLiteral("Failed to sync logs (offline or backend unreachable): ") +
                    QString::fromUtf8(e.what()));
        }
        if (!*life)
            co_return;
        ++logRoundsFinished_;
        // Decided before the waiters hear of it: a call they make while this one stops starts a
        // round of its own; one made while it goes on is served by the next round here.
        again = logFollowUpWanted_;
        logUploadRunning_ = again;
        emit logUploadFinished();
        logRoundFinished_.notifyAll();
    } while (again);
}

QCoro::Task<void> AuthProvider::uploadPendingLogsOnce() {
    const Lifetime life = alive_;
    const QString failure =
        QStringLiteral("Failed to sync logs (offline or backend unreachable): ");
    boost::json::array sent;
    try {
        const QueueEdit none = [](boost::json::array&) {
            return false;
        };
        sent = co_await changeQueue(storage_, none);
    } catch (const SecureStoreError& e) {
        debug_log::failure(lcActivity(), failure + e.message());
        co_return;
    }
    if (!*life || sent.empty())
        co_return;
    const qsizetype n = qsizetype(sent.size());
    debug_log::line(lcActivity(), QStringLiteral("Attempting to sync %1 pending logs...").arg(n));

    boost::json::object body;
    body["logs"] = sent;
    const service::Response r =
        co_await client().post(QStringLiteral("/logs/sync"), std::move(body), bearerOptions());
    if (!*life)
        co_return;
    if (!r.answered()) {
        debug_log::failure(lcActivity(), failure + r.error);
        co_return;
    }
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
    if (!answer.succeeded())
        co_return;
    try {
        const QueueEdit removeSent = [sent](boost::json::array& queue) {
            queue = withoutSent(std::move(queue), sent);
            return true;
        };
        co_await changeQueue(storage_, removeSent);
    } catch (const SecureStoreError& e) {
        // The entries stay queued and go again with the next upload.
        debug_log::failure(lcActivity(), failure + e.message());
        co_return;
    }
    debug_log::line(lcActivity(), QStringLiteral("Successfully synced %1 logs to server").arg(n));
}

// ---- the account's logs ----

QCoro::Task<QList<boost::json::object>> AuthProvider::fetchActivityLogs() {
    const Lifetime life = alive_;
    if (!token_)
        co_return {};
    const service::Response r =
        co_await client().get(QStringLiteral("/logs/my-logs"), bearerOptions());
    if (!*life)
        co_return {};
    if (!r.answered()) {
        debug_log::failure(lcActivity(),
                           QStringLiteral("Failed to fetch activity logs: ") + r.error);
        co_return {};
    }
    if (checkResponse(r))
        co_return {};
    ListRead read = readDataList(r);
    if (!read.error.isEmpty())
        debug_log::failure(lcActivity(),
                           QStringLiteral("Failed to fetch activity logs: ") + read.error);
    co_return read.items;
}

QCoro::Task<QList<LoginLogEntry>> AuthProvider::getMyLoginLogs() {
    const Lifetime life = alive_;
    if (!token_)
        co_return {};
    const service::Response r =
        co_await client().get(QStringLiteral("/logs/my-logins"), bearerOptions());
    if (!*life)
        co_return {};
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
        co_return AccountResult::failed(failure + r.userError);
    const ApiEnvelope answer = ApiEnvelope::read(r.body);
    if (!answer.isReadable())
        co_return AccountResult::failed(failure + answer.userError());
    if (r.status == 201 && answer.succeeded()) {
        boost::json::object result;
        result["success"] = true;
        const auto message = answer.message();
        result["message"] = message ? boost::json::value(json_text::toJson(*message)) : nullptr;
        co_return AccountResult(std::move(result));
    }
    co_return AccountResult::failed(answer.messageOr(QStringLiteral("Gagal mengajukan request")));
}

QCoro::Task<void> AuthProvider::checkRequestNotifications(RequestNoticeDialogs* context) {
    const Lifetime life = alive_;
    if (!token_)
        co_return;
    const QPointer<RequestNoticeDialogs> screen(context);
    const quint64 serial = sessionSerial_;
    const QString failure = QStringLiteral("Failed to check request notifications: ");
    const service::Response r =
        co_await client().get(QStringLiteral("/regulations/requests/my-requests"), bearerOptions());
    // The requests of a session that has ended since are not shown.
    if (!*life || serial != sessionSerial_)
        co_return;
    if (!r.answered()) {
        debug_log::failure(lcActivity(), failure + r.error);
        co_return;
    }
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
        if (!o || !id || !id->is_string() || !title || !title->is_string()) {
            // Dialogs opened for the earlier elements stay open; the list stays as it was.
            debug_log::failure(lcActivity(),
                               failure + QStringLiteral("a request without a text id or title"));
            co_return;
        }
        const RequestNotice notice = RequestNotice::make(
            json_text::toQString(id->get_string()), json_text::toQString(title->get_string()),
            textOr(*o, "status", QStringLiteral("pending")));
        const QString notified = textOr(*o, "notifiedStatus", QStringLiteral("pending"));
        notices.append(notice);
        if (notice.status == QLatin1String("selesai") && notified != QLatin1String("selesai")) {
            if (screen)
                screen->open(RequestNoticeDialogs::Kind::fulfilled, notice.id, notice.title, this);
        } else if (notice.status == QLatin1String("diproses") &&
                   notified == QLatin1String("pending")) {
            if (screen)
                screen->open(RequestNoticeDialogs::Kind::processing, notice.id, notice.title, this);
        }
    }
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
    if (!r.answered())
        debug_log::failure(lcActivity(),
                           QStringLiteral("Failed to mark request as notified: ") + r.error);
}
