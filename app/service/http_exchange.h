#pragma once

#include "service/response.h"

#include <QByteArray>
#include <QElapsedTimer>
#include <QHash>
#include <QList>
#include <QObject>
#include <QPointer>
#include <QTimer>
#include <QUrl>

#include <chrono>
#include <coroutine>
#include <functional>
#include <memory>
#include <optional>
#include <utility>

class AnswerBody;
class QTcpSocket;

namespace service {

// One HTTP/1.1 exchange over a socket of our own (TLS for https), read by the client itself from
// the first byte: the status line and headers of every answer count against a limit of 64 KiB,
// and the body of every answer (whatever its status, 1xx answers, redirects and error answers
// included) against the exchange's answer limit, decoded ("gzip", "deflate"), as it arrives.
// QtNetwork holds the body of a 401 or 407 answer whole before it tells anything about it, so it
// cannot limit them; here no status is read differently from another.
//
// Redirects (301, 302, 303, 307, 308 with a Location) are followed up to ten times, by the rule
// the caller names; their bodies are not read. 303, and 301 or 302 after a POST, go on as a GET
// without a body, as browsers do.
//
// Deadlines: the exchange ends when no byte has come or gone for its inactivity time (connecting
// and the TLS handshake included), and, when given, at its whole-call limit.
//
// The error texts of a failed exchange (English, for the debug log) never hold an address, a
// header or a body.
struct HttpRequest {
    QByteArray method = "GET";
    QUrl url;
    // Header lines besides Host, Content-Length and Connection, which the exchange writes. Names
    // and values must hold no line break (the caller builds them).
    QList<std::pair<QByteArray, QByteArray>> headers;
    // nullopt: no body ("Content-Length: 0" unless the method is GET or HEAD).
    std::optional<QByteArray> body;
};

// Where a redirect may lead.
enum class RedirectRule {
    SameOrigin, // only to the same scheme, host and port (calls that may carry a token)
    NoLessSafe, // to any http or https address, but never from https to http
};

struct ExchangeLimits {
    qint64 answerLimit = 0;
    std::chrono::milliseconds idle{30000};
    std::optional<std::chrono::milliseconds> total;
    RedirectRule redirects = RedirectRule::SameOrigin;
    // Told as the body arrives: the decoded bytes so far and the whole size when the answer
    // announced it (-1 otherwise).
    std::function<void(qint64 received, qint64 total)> progress;
};

// Connections kept open after a whole answer, by origin, for the next exchange with it. A kept
// connection is closed when the peer closes it, sends anything unasked, or after 30 seconds.
class ConnectionPool : public QObject {
public:
    explicit ConnectionPool(QObject* parent = nullptr);
    ~ConnectionPool() override;

    // A kept connection to origin ("https://host:port"), or null. The caller owns it.
    QTcpSocket* take(const QString& origin);
    // Keeps socket (connected, with nothing unread) for origin.
    void give(const QString& origin, QTcpSocket* socket);
    int kept() const;

private:
    struct Kept {
        QPointer<QTcpSocket> socket;
        QElapsedTimer since;
    };
    void drop(QTcpSocket* socket);
    QHash<QString, QList<Kept>> idle_;
};

class HttpExchange : public QObject {
    Q_OBJECT
public:
    // pool: where connections are taken from and given back (null: a connection of its own,
    // closed at the end).
    HttpExchange(HttpRequest request, ExchangeLimits limits, ConnectionPool* pool = nullptr,
                 QObject* parent = nullptr);
    ~HttpExchange() override;

    // Starts the exchange; finished() may come before start() returns (an invalid address).
    void start();
    // Ends a running exchange without an answer (Failure::Cancelled: "cancelled").
    void abort(Failure why = Failure::Cancelled);
    bool isFinished() const { return phase_ == Phase::Done; }
    // The answer (any status, its decoded body) or the failure; complete once finished. timedOut
    // and userError are set; bearer is left to the caller.
    const Response& result() const { return result_; }
    Response takeResult() { return std::move(result_); }

signals:
    // Once. The exchange may be deleted later (deleteLater), not inside a handler of this.
    void finished();

private:
    enum class Phase { Idle, Connecting, Head, Body, Done };
    enum class Framing { None, Length, Chunked, UntilClose };
    enum class Chunk { Size, Data, DataEnd, Trailer };

    void connectAndSend();
    void sendRequest();
    void readSocket();
    void parse();
    bool parseHead();
    bool headComplete();
    bool parseBody();
    bool takeBody(qint64 n);
    void bodyFailed();
    void bodyComplete();
    void redirect(const QByteArray& location);
    void socketClosed();
    void socketFailed();
    void fail(Failure why, QString error);
    void complete();
    void releaseSocket(bool keep);
    void resetAnswer();
    QByteArray header(const QByteArray& name) const;
    QString origin() const;
    // A line of in_ without its CR LF (or LF), or nullopt while none is whole.
    std::optional<QByteArray> takeLine();

    HttpRequest request_;
    ExchangeLimits limits_;
    QPointer<ConnectionPool> pool_;
    QTcpSocket* socket_ = nullptr;
    bool reused_ = false;  // socket_ came from the pool
    bool retried_ = false; // sent again after a kept connection failed
    bool answerBegun_ = false;
    int redirects_ = 0;
    Phase phase_ = Phase::Idle;
    QByteArray in_; // bytes read and not yet parsed
    qint64 headBytes_ = 0;
    bool statusRead_ = false;
    int status_ = 0;
    bool http11_ = false;
    QList<std::pair<QByteArray, QByteArray>> answerHeaders_;
    Framing framing_ = Framing::None;
    Chunk chunk_ = Chunk::Size;
    qint64 remaining_ = 0;
    qint64 trailerBytes_ = 0;
    std::unique_ptr<AnswerBody> body_;
    QTimer idle_;
    QTimer whole_;
    Response result_;
};

// Awaits an exchange's end.
class ExchangeEnd {
public:
    explicit ExchangeEnd(HttpExchange* exchange)
        : exchange_(exchange) {}
    bool await_ready() const noexcept { return exchange_->isFinished(); }
    void await_suspend(std::coroutine_handle<> waiting) {
        QObject::connect(
            exchange_, &HttpExchange::finished, exchange_, [waiting] { waiting.resume(); },
            Qt::SingleShotConnection);
    }
    void await_resume() const noexcept {}

private:
    HttpExchange* exchange_;
};

} // namespace service
