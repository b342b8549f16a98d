#pragma once

#include <QByteArray>
#include <QCoro/QCoroTask>
#include <QList>
#include <QObject>
#include <QString>

#include <boost/json.hpp>

#include <chrono>
#include <optional>
#include <utility>

class QNetworkAccessManager;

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
// Headers: "Authorization: Bearer <token>" only when CallOptions::bearer is set, and
// "Content-Type: application/json" only with a JSON body; no others. JSON bodies are written
// from boost::json objects, so their keys keep the order in which they were inserted.
//
// Redirects are followed only within the same scheme, host and port, so the bearer header never
// reaches another host; a redirect elsewhere ends the call without an answer.
//
// Every call has a hard deadline (CallOptions::timeout): a timer aborts the request when it
// expires, whether or not data is still trickling in. QtNetwork runs six connections per host at
// once, so a stalled call without a deadline would hold up the calls behind it.
//
// The client never writes anything to the debug log: no address, header, token or body. Callers
// log their own failures with Response::error, which holds neither.
//
// A call never throws: a failure comes back as a Response without an answer. Everything runs on
// the thread of the client (the UI thread); the coroutines take their arguments by value.
namespace service {

// The deadline of a call that names none (ServiceClient::defaultTimeout()).
inline constexpr std::chrono::milliseconds kDefaultTimeout{30000};
// The 15-second limit of the deep-link and summary reads.
inline constexpr std::chrono::milliseconds kLinkTimeout{15000};
// The session check: shorter than the 8-second heartbeat, so one check ends before the next one.
inline constexpr std::chrono::milliseconds kSessionCheckTimeout{5000};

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
    // The token of the "Authorization: Bearer" header; empty sends no such header.
    QString bearer;
    // Hard deadline of the whole call, from sending to the last byte of the answer; nullopt: the
    // client's default (kDefaultTimeout unless set otherwise).
    std::optional<std::chrono::milliseconds> timeout;
    Query query;
};

// What came back. An answer is any HTTP status with its body, 4xx and 5xx included; "no answer"
// is a refused or closed connection, a redirect to another host, the deadline, ...
struct Response {
    int status = 0;        // the HTTP status; 0 when no answer came
    QByteArray body;       // the answer's body as received (UTF-8 JSON text from the service)
    QString error;         // why no answer came; empty when one came
    bool timedOut = false; // the deadline ended the call
    QString bearer;        // the token the request carried (empty: none), for the session rule

    bool answered() const { return status != 0; }
    QString text() const { return QString::fromUtf8(body); }
};

class ServiceClient : public QObject {
    Q_OBJECT
public:
    // baseUrl empty: build_config::apiBaseUrl() at every call.
    explicit ServiceClient(QString baseUrl = QString(), QObject* parent = nullptr);
    ~ServiceClient() override;

    QString baseUrl() const;

    // The deadline of calls that name none (tests shorten it).
    std::chrono::milliseconds defaultTimeout() const { return defaultTimeout_; }
    void setDefaultTimeout(std::chrono::milliseconds timeout) { defaultTimeout_ = timeout; }

    QCoro::Task<Response> get(QString path, CallOptions options = {});
    // POST with the JSON body.
    QCoro::Task<Response> post(QString path, boost::json::object body, CallOptions options = {});
    // POST with a body that is already JSON text (UTF-8).
    QCoro::Task<Response> postJsonText(QString path, QByteArray json, CallOptions options = {});
    // POST without a body (and so without a Content-Type header).
    QCoro::Task<Response> postEmpty(QString path, CallOptions options = {});
    // PUT with the JSON body.
    QCoro::Task<Response> put(QString path, boost::json::object body, CallOptions options = {});

    // Ends every call still waiting for its answer as failed (no connection).
    void abortAll();

private:
    QCoro::Task<Response> send(QByteArray method, QString path, std::optional<QByteArray> body,
                               CallOptions options);

    QString baseUrl_;
    std::chrono::milliseconds defaultTimeout_ = kDefaultTimeout;
    QNetworkAccessManager* network_;
};

} // namespace service
