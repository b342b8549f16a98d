#pragma once

#include "service/response.h"

#include <QByteArray>
#include <QCoro/QCoroTask>
#include <QList>
#include <QObject>
#include <QString>

#include <boost/json.hpp>

#include <chrono>
#include <functional>
#include <optional>
#include <utility>

// The one client of the online service.
//
// Every request goes to the service root (build_config::apiBaseUrl(), read at each call so that
// KAVORIND_API_BASE_URL can point tests and local runs elsewhere) followed by a path of our own
// such as "/auth/login". Ids that come from outside (links, the catalogue, cross-references) are
// put into a path only through service::pathSegment():
//
//     const auto id = service::pathSegment(regulationId);
//     if (!id) { ...refuse... }
//     const service::Response r = co_await client.get(
//         QStringLiteral("/regulations/") + *id + QStringLiteral("/summary"),
//         {.timeout = service::kLinkTimeout});
//     if (!r.answered()) { ...r.error... }
//     const ApiEnvelope answer = ApiEnvelope::read(r.body); // api_envelope.h
//
// Headers: "Authorization: Bearer <token>" only when CallOptions::bearer holds a usable token
// (isUsableToken), "Content-Type: application/json" only with a JSON body, "Content-Length: 0" on
// a request without one, and on every request "User-Agent: KAVOrind/<version> (<system>)",
// "Accept-Language: id" and "Accept-Encoding: gzip, deflate". JSON bodies are written from
// boost::json objects, so their keys keep the order in which they were inserted.
//
// Redirects are followed only within the same scheme, host and port, so the bearer header never
// reaches another host; a redirect elsewhere ends the call without an answer.
//
// Deadlines: a call ends when no byte has come or gone for its time (CallOptions::timeout), so a
// slow but steady answer is never cut off; regulation downloads also have a generous limit on the
// whole call. Each call has a connection of its own (kept open for the next call once its answer
// is whole), so a stalled call holds up no other.
//
// Size: every answer, whatever its status (a 401 as much as a 200, an error page, a redirect),
// has a limit on its headers and on its body, counted decoded as it arrives (compressed bodies
// are inflated by the client itself, in steps); past it the call ends and what came is released.
// The calls run over HttpExchange (http_exchange.h), which reads the HTTP answer itself: QtNetwork
// holds a 401 answer's body whole before it tells of it.
//
// The client never writes anything to the debug log: no address, header, token or body. Callers
// log their own failures with Response::error (English, for the log), which holds neither, and
// show Response::userError (Indonesian).
//
// A call never throws: a failure comes back as a Response without an answer. Everything runs on
// the thread of the client (the UI thread); the coroutines take their arguments by value.
namespace service {

class ConnectionPool;

// The inactivity deadline of a call that names none (ServiceClient::defaultTimeout()).
inline constexpr std::chrono::milliseconds kDefaultTimeout{30000};
// The 15-second deadline of the deep-link and summary reads.
inline constexpr std::chrono::milliseconds kLinkTimeout{15000};
// The session check: shorter than the 8-second heartbeat, so one check ends before the next one.
inline constexpr std::chrono::milliseconds kSessionCheckTimeout{5000};

// The largest answer of every call but a regulation download. The largest answers besides
// regulations are the synchronised lists and a profile with its photo as a data URI, far below.
inline constexpr qint64 kAnswerLimit = 8 * 1024 * 1024;
// The largest answer of a regulation download (GET "/regulations/<id>"). A generated
// undang-undang of 1,000 articles with explanations, flat list and tree is about 6 MB of JSON,
// the largest of the fixtures 44 KB; the limit leaves room for regulations five times that size.
inline constexpr qint64 kRegulationAnswerLimit = 32 * 1024 * 1024;
// The whole-call limit of a regulation download: the largest regulation still arrives at about
// 55 KB/s.
inline constexpr std::chrono::milliseconds kRegulationTotalLimit{10 * 60 * 1000};

// Whether token can go into an "Authorization" header: not empty and without control characters
// (a CR or LF would start a header of its own). A token that is not usable counts as no token.
bool isUsableToken(const QString& token);

// Query parameters, encoded in the order they were added (keys and values percent-encoded with
// QUrl::toPercentEncoding, so "&", "=", "+", "/" and blanks inside a value stay inside it).
class Query {
public:
    Query() = default;
    Query& add(const QString& key, const QString& value);
    bool isEmpty() const { return items_.isEmpty(); }
    // "page=1&limit=20&search=undang%20undang", without the leading "?".
    QByteArray encoded() const;

private:
    QList<std::pair<QString, QString>> items_;
};

// An id from outside, percent-encoded as one path segment: "/" and every other reserved
// character are encoded, so the id can never add, leave or climb a folder of the path. An empty
// id and one made only of dots (".", "..", "...") are refused with nullopt.
std::optional<QString> pathSegment(const QString& outsideId);

struct CallOptions {
    // The token of the "Authorization: Bearer" header; empty (or not usable) sends no such header.
    QString bearer;
    // The inactivity deadline: the call ends when no byte has come or gone for this long; nullopt:
    // the client's default (kDefaultTimeout unless set otherwise).
    std::optional<std::chrono::milliseconds> timeout;
    // The limit of the whole call, from sending to the last byte; nullopt: none.
    std::optional<std::chrono::milliseconds> totalLimit;
    // The largest answer body taken, counted decoded.
    qint64 answerLimit = kAnswerLimit;
    // Told as the answer's body arrives: the bytes so far and the whole size, when the answer
    // announced it (-1 otherwise). Called on the client's thread.
    std::function<void(qint64 received, qint64 total)> progress;
    Query query;

    // The options of a regulation download: its larger answer limit and its whole-call limit.
    static CallOptions regulationDownload();
};

class ServiceClient : public QObject {
    Q_OBJECT
public:
    // baseUrl empty: build_config::apiBaseUrl() at every call.
    explicit ServiceClient(QString baseUrl = QString(), QObject* parent = nullptr);
    ~ServiceClient() override;

    QString baseUrl() const;

    // The inactivity deadline of calls that name none (tests shorten it).
    std::chrono::milliseconds defaultTimeout() const { return defaultTimeout_; }
    void setDefaultTimeout(std::chrono::milliseconds timeout) { defaultTimeout_ = timeout; }

    QCoro::Task<Response> get(QString path, CallOptions options = {});
    // POST with the JSON body.
    QCoro::Task<Response> post(QString path, boost::json::object body, CallOptions options = {});
    // POST with a body that is already JSON text (UTF-8).
    QCoro::Task<Response> postJsonText(QString path, QByteArray json, CallOptions options = {});
    // POST without a body (so with "Content-Length: 0" and without a Content-Type header).
    QCoro::Task<Response> postEmpty(QString path, CallOptions options = {});
    // PUT with the JSON body.
    QCoro::Task<Response> put(QString path, boost::json::object body, CallOptions options = {});

    // Ends every call still waiting for its answer as failed (no connection).
    void abortAll();

private:
    QCoro::Task<Response> send(QByteArray method, QString path, std::optional<QByteArray> body,
                               CallOptions options);

    QString baseUrl_;
    QByteArray userAgent_; // "KAVOrind/<version> (<system>)"
    std::chrono::milliseconds defaultTimeout_ = kDefaultTimeout;
    ConnectionPool* pool_; // the connections kept open to the service, child of the client
};

} // namespace service
