#pragma once

#include "service_state.h"

#include <QByteArray>
#include <QList>
#include <QPair>
#include <QSslCertificate>
#include <QString>
#include <QStringList>

#include <chrono>
#include <functional>
#include <memory>

class QObject;
class QThread;

// The local service: a real HTTP/1.1 server on 127.0.0.1 with the whole service API under "/api",
// in memory (accounts with one active device each, the synchronised lists, logs, regulation
// requests, reports, legal articles, and the catalogue of the fixture regulations). It runs on a
// thread of its own, so it answers while the test's thread waits.
//
//     fake_service::FakeService service({.fixtureDirs = {dir}});
//     qputenv("KAVORIND_API_BASE_URL", service.baseUrl().toUtf8());
//     service.createAccount("budi", "budi@example.com", "rahasia1");
//     service.script("GET", "/auth/session-check", fake_service::Reply::noAnswer());
//     ...
//     QCOMPARE(service.requests("POST", "/logs/sync").size(), 1);
//
// Every request is recorded (method, raw path, query, headers, body) before it is answered.
// Scripts replace the in-memory answer of one route ("METHOD /path" under "/api", the path as
// sent, percent-encoding kept; "*" for every method or path): a status and raw body, a delay
// (alone it delays the in-memory answer), no answer at all, a closed connection, malformed JSON,
// a body that trickles in at a given rate, large generated bodies, plain or gzip-compressed
// (written as fast as the client takes them, never held whole), and raw bytes. Answers outside
// "/api" (a picture's address, "/foto/a.png") are scripted the same way, by their whole path.
namespace fake_service {

struct Reply {
    enum class Kind {
        Handler,   // the in-memory service answers (after the delay)
        Answer,    // status, headers and body as given
        NoAnswer,  // the request is read and never answered; the connection stays open
        Close,     // the connection is closed without an answer
        Truncated, // the status line, headers and half the body, then the connection is closed
        Trickle,   // the headers, then the body at bytesPerSecond (in tenths of a second)
        Generated, // a body of generatedSize bytes made as it is written (see oversized())
        Raw,       // body written as it is, status line and headers included
    };
    Kind kind = Kind::Handler;
    int status = 200;
    QByteArray body;
    QList<QPair<QByteArray, QByteArray>> headers; // added to the answer (e.g. "Location")
    std::chrono::milliseconds delay{0};
    int times = 0;             // how many requests this script serves; 0: all until cleared
    int bytesPerSecond = 0;    // Trickle
    qint64 generatedSize = 0;  // Generated: the body's (decoded) size
    bool gzip = false;         // Generated: sent with "Content-Encoding: gzip"
    bool announceSize = false; // Generated, not gzip: a Content-Length instead of chunks

    static Reply answer(int status, QByteArray body);
    static Reply json(int status, const boost::json::value& body);
    // The in-memory answer, after the delay.
    static Reply delayed(std::chrono::milliseconds delay);
    static Reply noAnswer();
    static Reply closeConnection();
    // A body that starts as JSON and breaks off.
    static Reply malformedJson(int status = 200);
    // An answer that breaks off: the headers announce the whole body, half of it comes.
    static Reply truncated(int status, QByteArray body);
    static Reply redirect(int status, QByteArray location);
    // The headers (with the whole body's Content-Length) at once, then body at bytesPerSecond.
    static Reply trickle(int status, QByteArray body, int bytesPerSecond);
    // A body of size bytes, the JSON text {"success":true,"data":"aaa..."}: in chunks without a
    // Content-Length, so the client learns its size only as it arrives (announceSize: with one).
    static Reply oversized(int status, qint64 size, bool announceSize = false);
    // The same body gzip-compressed, in chunks: a few hundred KB on the wire expand to size.
    static Reply oversizedCompressed(int status, qint64 size);
    // The bytes as they are, for answers no HTTP server would write (endless headers, broken
    // chunks); the connection stays open after them.
    static Reply raw(QByteArray bytes);

    Reply after(std::chrono::milliseconds wait) const; // the same, answered after wait
    Reply once() const { return count(1); }
    Reply count(int n) const;
};

struct ServiceOptions {
    QStringList fixtureDirs; // folders whose *.json regulations form the catalogue
    quint16 port = 0;        // 0: a free port
    // Keep every request for requests() (a long local run does not).
    bool recordRequests = true;
    // Answer over TLS with the certificate of tls/localhost.crt (for 127.0.0.1 and localhost,
    // self-signed: a client trusts it only when told to, see tlsCertificate()).
    bool tls = false;
};

class FakeService {
public:
    using Options = ServiceOptions;

    // Loads the fixtures and starts listening on 127.0.0.1 (see isListening()).
    explicit FakeService(ServiceOptions options = ServiceOptions());
    ~FakeService();
    FakeService(const FakeService&) = delete;
    FakeService& operator=(const FakeService&) = delete;

    bool isListening() const { return port_ != 0; }
    quint16 port() const { return port_; }
    // "http://127.0.0.1:<port>/api" ("https" with tls): the value for KAVORIND_API_BASE_URL.
    QString baseUrl() const;
    // "http://127.0.0.1:<port>" ("https" with tls): for redirects to this service.
    QString origin() const;
    // The certificate a service with tls shows.
    static QSslCertificate tlsCertificate();
    // Fixture files that were not regulations.
    QStringList fixtureProblems() const;

    // ---- scripting ----
    // Later scripts of the same route come first.
    void script(const QByteArray& method, const QString& path, Reply reply);
    void clearScripts();

    // ---- the requests received ----
    QList<Request> requests() const;
    // Those of one route (path under "/api" as sent, without the query; "*" for all).
    QList<Request> requests(const QByteArray& method, const QString& path) const;
    void clearRequests();
    // The connections that brought a request and are still open (the client has not closed them,
    // nor has the service).
    int connectionsOpen() const;
    // Waits (running the calling thread's events) until the route has received count requests.
    bool waitForRequests(const QByteArray& method, const QString& path, int count,
                         int timeoutMs = 5000) const;

    // ---- state ----
    // Creates an account; returns its user id.
    QString createAccount(const QString& username, const QString& email, const QString& password,
                          const QString& fullname = QString());
    // Signs in as another device would, taking over the account's session; returns the new token.
    QString signInElsewhere(const QString& identifier, const QString& password);
    // The account's active token (empty when none).
    QString activeToken(const QString& username) const;
    QString password(const QString& username) const;
    // Adds a regulation request of the account; returns its id.
    QString addRequest(const QString& username, const QString& title,
                       const QString& status = QStringLiteral("pending"),
                       const QString& notifiedStatus = QStringLiteral("pending"));
    bool setRequestStatus(const QString& requestId, const QString& status);
    // Every regulation request held (all accounts).
    boost::json::array regulationRequests() const;
    // The "logs" of every upload received, oldest first.
    QList<boost::json::array> logUploads() const;
    // The account's synchronised list of a kind ("folders", "annotations", "bookmarks"), as the
    // service holds it; setList replaces it. An unknown account or kind: empty / nothing.
    boost::json::array list(const QString& username, const QString& kind) const;
    void setList(const QString& username, const QString& kind, boost::json::array items);
    void addRegulation(boost::json::object regulation);
    int regulationCount() const;

    // Runs f on the state under the service's lock (for whatever the helpers above lack).
    void withState(const std::function<void(ServiceState&)>& f);

private:
    struct Shared;
    class Server;
    std::shared_ptr<Shared> shared_;
    std::unique_ptr<QThread> thread_;
    QObject* worker_ = nullptr;
    quint16 port_ = 0;
    bool tls_ = false;
};

} // namespace fake_service
