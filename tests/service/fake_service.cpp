/*
 * Runs a local HTTP service on a thread of its own, answering either from scripted replies or from
 * a ServiceState of accounts, regulations and requests. The test's thread and the service's thread
 * share one Shared object, and every read or change of its scripts, request log and state happens
 * under its mutex. Each request goes through handleRequest: it is logged, the newest matching
 * script is taken (or a default-constructed Reply), and the answer is scheduled on the socket
 * after the reply's delay, with trickled and generated bodies streamed by a BodyWriter. The
 * constructor blocks until the server listens, and the destructor deletes the server on its own
 * thread before stopping that thread.
 */
#include "fake_service.h"

#include <QAbstractHttpServer>
#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QEventLoop>
#include <QFile>
#include <QHostAddress>
#include <QHttpServerRequest>
#include <QMutex>
#include <QMutexLocker>
#include <QPointer>
#include <QSslKey>
#include <QTcpSocket>
#include <QThread>
#include <QTimer>
#include <QUrl>

#include <openssl/crypto.h>
#include <zlib.h>

#include <algorithm>
#include <optional>

namespace fake_service {

// ---- Reply ----

Reply Reply::answer(int status, QByteArray body) {
    // A complete answer; its delay and other fields keep their defaults.
    Reply r;
    r.kind = Kind::Answer;
    r.status = status;
    r.body = std::move(body);
    return r;
}

// Serializes the JSON value into the answer's body.
Reply Reply::json(int status, const boost::json::value& body) {
    return answer(status, QByteArray::fromStdString(boost::json::serialize(body)));
}

// Sets only the delay, so the kind stays the default, the same kind handleRequest falls back to
// when no script matches; that answer simply comes later.
Reply Reply::delayed(std::chrono::milliseconds delay) {
    Reply r;
    r.delay = delay;
    return r;
}

// handleRequest does nothing for this kind: the connection stays open and gets no answer.
Reply Reply::noAnswer() {
    Reply r;
    r.kind = Kind::NoAnswer;
    return r;
}

// The socket is disconnected after the delay, with no answer written.
Reply Reply::closeConnection() {
    Reply r;
    r.kind = Kind::Close;
    return r;
}

// A JSON text cut off inside an object, so a client's parse of it must fail.
Reply Reply::malformedJson(int status) {
    return answer(status, QByteArrayLiteral("{\"success\": true, \"data\": [{\"id\": "));
}

// The headers announce the whole body but only half of it is sent before the connection is closed;
// a body of 10 bytes gives Content-Length: 10 followed by 5 bytes.
Reply Reply::truncated(int status, QByteArray body) {
    Reply r = answer(status, std::move(body));
    r.kind = Kind::Truncated;
    return r;
}

// An empty body with a Location header.
Reply Reply::redirect(int status, QByteArray location) {
    Reply r = answer(status, QByteArray());
    r.headers.append({QByteArrayLiteral("Location"), std::move(location)});
    return r;
}

// The rate is clamped to at least 1 byte per second; BodyWriter sends a tenth of it every 100 ms.
Reply Reply::trickle(int status, QByteArray body, int bytesPerSecond) {
    Reply r = answer(status, std::move(body));
    r.kind = Kind::Trickle;
    r.bytesPerSecond = std::max(1, bytesPerSecond);
    return r;
}

// Holds no body: BodyWriter generates size bytes as it writes, announcing the size in
// Content-Length or sending the body chunked.
Reply Reply::oversized(int status, qint64 size, bool announceSize) {
    Reply r;
    r.kind = Kind::Generated;
    r.status = status;
    r.generatedSize = size;
    r.announceSize = announceSize;
    return r;
}

// A gzip body is always sent chunked, whatever announceSize says, since its compressed length is
// not known in advance.
Reply Reply::oversizedCompressed(int status, qint64 size) {
    Reply r = oversized(status, size);
    r.gzip = true;
    return r;
}

// Written to the socket as it is, with no status line or headers, so the status of 0 is never
// sent.
Reply Reply::raw(QByteArray bytes) {
    Reply r = answer(0, std::move(bytes));
    r.kind = Kind::Raw;
    return r;
}

// A copy of this reply that waits the given time before answering.
Reply Reply::after(std::chrono::milliseconds wait) const {
    Reply r = *this;
    r.delay = wait;
    return r;
}

// A copy that takeScript removes once it has been served n times.
Reply Reply::count(int n) const {
    Reply r = *this;
    r.times = n;
    return r;
}

// ---- shared state ----

namespace {

// A scripted reply for one method and path, either of which may be "*"; served counts the matches
// so far.
struct Script {
    QByteArray method;
    QString path;
    Reply reply;
    int served = 0;
};

// The method as the token that scripts and request filters compare against; methods not listed
// give "UNKNOWN".
QByteArray methodName(QHttpServerRequest::Method m) {
    switch (m) {
    case QHttpServerRequest::Method::Get:
        return "GET";
    case QHttpServerRequest::Method::Put:
        return "PUT";
    case QHttpServerRequest::Method::Delete:
        return "DELETE";
    case QHttpServerRequest::Method::Post:
        return "POST";
    case QHttpServerRequest::Method::Head:
        return "HEAD";
    case QHttpServerRequest::Method::Options:
        return "OPTIONS";
    case QHttpServerRequest::Method::Patch:
        return "PATCH";
    case QHttpServerRequest::Method::Connect:
        return "CONNECT";
    case QHttpServerRequest::Method::Trace:
        return "TRACE";
    default:
        return "UNKNOWN";
    }
}

// The phrase of the status line; codes not listed get "Status".
QByteArray reason(int status) {
    switch (status) {
    case 200:
        return "OK";
    case 201:
        return "Created";
    case 204:
        return "No Content";
    case 301:
        return "Moved Permanently";
    case 302:
        return "Found";
    case 307:
        return "Temporary Redirect";
    case 308:
        return "Permanent Redirect";
    case 400:
        return "Bad Request";
    case 401:
        return "Unauthorized";
    case 403:
        return "Forbidden";
    case 404:
        return "Not Found";
    case 405:
        return "Method Not Allowed";
    case 409:
        return "Conflict";
    case 500:
        return "Internal Server Error";
    case 502:
        return "Bad Gateway";
    case 503:
        return "Service Unavailable";
    default:
        return "Status";
    }
}

// The base URL ends in this prefix, while scripts and request filters name paths without it.
const QString kPrefix = QStringLiteral("/api");

// The path under the service root ("/auth/login"), as sent.
QString routePath(const QByteArray& rawPath) {
    const QString p = QString::fromUtf8(rawPath);
    return p.startsWith(kPrefix + QLatin1Char('/')) ? p.mid(kPrefix.size()) : p;
}

// "*" as the method or as the path matches any request.
bool matches(const QByteArray& method, const QString& path, const QByteArray& m, const QString& p) {
    return (method == "*" || method == m) && (path == QLatin1String("*") || path == p);
}

} // namespace

struct FakeService::Shared {
    // Mutable, so that const methods of FakeService can lock it.
    mutable QMutex mutex;
    ServiceState state;
    // script() prepends, so a newer script for the same route is taken first until it is used up.
    QList<Script> scripts; // newest first
    QList<Request> log;
    QStringList fixtureProblems;
    // When false, requests are answered but not logged.
    bool record = true;

    // The first script in the list that matches wins; the copy is taken before any removal. A
    // script made with count(2) is removed on its second match, while one with times of 0 or less
    // is never removed.
    std::optional<Reply> takeScript(const Request& r) {
        QMutexLocker lock(&mutex);
        const QString p = routePath(r.path);
        for (qsizetype i = 0; i < scripts.size(); ++i) {
            Script& s = scripts[i];
            if (!matches(s.method, s.path, r.method, p))
                continue;
            Reply reply = s.reply;
            // served is only counted when times is above 0, since && short-circuits.
            if (s.reply.times > 0 && ++s.served >= s.reply.times)
                scripts.removeAt(i);
            return reply;
        }
        return std::nullopt;
    }
};

namespace {

// Writes the body of a Trickle or Generated reply after its headers, on the service's thread,
// while the socket lives: a trickle by a timer, a generated body whenever the socket has taken
// what was written before (so at most a few hundred KB wait in memory), gzip-compressed on the
// fly when asked.
class BodyWriter : public QObject {
public:
    // Parented to the socket, so it is deleted with the socket; total_ is the body's length for a
    // trickle and generatedSize otherwise, and a generated body is chunked when gzipped or when
    // its size is not announced, matching what headers() wrote.
    BodyWriter(QTcpSocket* socket, const Reply& reply)
        : QObject(socket)
        , socket_(socket)
        , reply_(reply)
        , total_(reply.kind == Reply::Kind::Trickle ? reply.body.size() : reply.generatedSize)
        , chunked_(reply.kind == Reply::Kind::Generated && (reply.gzip || !reply.announceSize)) {
        if (reply_.gzip &&
            deflateInit2(&zip_, 6, Z_DEFLATED, 16 + MAX_WBITS, 8, Z_DEFAULT_STRATEGY) != Z_OK)
            reply_.gzip = false;
        // Records whether the zlib stream was set up, so that the destructor ends it only in that
        // case.
        zipping_ = reply_.gzip;
        if (reply_.kind == Reply::Kind::Trickle) {
            connect(&timer_, &QTimer::timeout, this, &BodyWriter::trickle);
            // Ten ticks a second, each sending a tenth of bytesPerSecond.
            timer_.start(100);
        } else {
            connect(socket_, &QTcpSocket::bytesWritten, this, &BodyWriter::fill);
            // The first fill runs after the constructor has returned; later fills are driven by
            // bytesWritten as the socket drains.
            QTimer::singleShot(0, this, &BodyWriter::fill);
        }
    }
    ~BodyWriter() override {
        if (zipping_)
            deflateEnd(&zip_);
    }

    // The header lines that go with the body.
    static QByteArray headers(const Reply& reply) {
        // These lines must agree with how the body is then written: a trickle always has a
        // Content-Length, a gzip body is always chunked, and a generated body has a Content-Length
        // only when its size is announced.
        if (reply.kind == Reply::Kind::Trickle)
            return "Content-Length: " + QByteArray::number(reply.body.size()) + "\r\n";
        if (reply.gzip)
            return "Content-Encoding: gzip\r\nTransfer-Encoding: chunked\r\n";
        if (reply.announceSize)
            return "Content-Length: " + QByteArray::number(reply.generatedSize) + "\r\n";
        return "Transfer-Encoding: chunked\r\n";
    }

private:
    // 64 KiB per piece; fill keeps at most four pieces, 256 KiB, waiting in the socket.
    static constexpr qint64 kPiece = 64 * 1024;

    void trickle() {
        // At 25 bytes per second each tick sends 2 bytes; a 5-byte body goes as 2, 2 and 1 (mid
        // stops at the end) and ends when sent_ reaches 6.
        const qint64 n = std::max<qint64>(1, reply_.bytesPerSecond / 10);
        socket_->write(reply_.body.mid(sent_, n));
        sent_ += n;
        if (sent_ >= total_) {
            timer_.stop();
            deleteLater();
        }
    }

    // The generated text {"success":true,"data":"aaa..."} of total_ bytes, from offset.
    QByteArray generated(qint64 offset, qint64 n) const {
        static const QByteArray head = R"({"success":true,"data":")";
        static const QByteArray tail = R"("})";
        QByteArray out(n, 'a');
        const auto overlay = [&](const QByteArray& text, qint64 at) {
            for (qint64 i = 0; i < text.size(); ++i)
                if (at + i >= offset && at + i < offset + n)
                    out[at + i - offset] = text[i];
        };
        overlay(head, 0);
        overlay(tail, total_ - tail.size());
        return out;
    }

    void fill() {
        // The loop stops while 256 KiB or more wait in the socket and resumes on the next
        // bytesWritten.
        while (!done_ && socket_->bytesToWrite() < 4 * kPiece) {
            const qint64 n = std::min(kPiece, total_ - sent_);
            QByteArray piece = generated(sent_, n);
            sent_ += n;
            const bool last = sent_ >= total_;
            if (zipping_)
                piece = compress(piece, last);
            if (!chunked_)
                socket_->write(piece);
            else if (!piece.isEmpty())
                socket_->write(QByteArray::number(piece.size(), 16) + "\r\n" + piece + "\r\n");
            if (last) {
                if (chunked_)
                    socket_->write("0\r\n\r\n");
                done_ = true;
                deleteLater();
            }
        }
    }

    // Runs deflate until it leaves room in the buffer, since a full buffer means more output may
    // be pending; with Z_NO_FLUSH a piece may give no output at all.
    QByteArray compress(const QByteArray& in, bool last) {
        QByteArray out;
        char buffer[16384];
        zip_.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(in.constData()));
        zip_.avail_in = uInt(in.size());
        do {
            zip_.next_out = reinterpret_cast<Bytef*>(buffer);
            zip_.avail_out = sizeof buffer;
            deflate(&zip_, last ? Z_FINISH : Z_NO_FLUSH);
            out.append(buffer, qsizetype(sizeof buffer - zip_.avail_out));
        } while (zip_.avail_out == 0);
        return out;
    }

    QTcpSocket* socket_;
    Reply reply_;
    qint64 total_;
    bool chunked_;
    qint64 sent_ = 0;
    bool done_ = false;
    bool zipping_ = false;
    z_stream zip_{};
    QTimer timer_;
};

} // namespace

// The HTTP side, living on the service's thread.
class FakeService::Server : public QAbstractHttpServer {
public:
    // Holds its own reference to Shared, so the state lives as long as the server does.
    Server(std::shared_ptr<Shared> shared, QObject* parent)
        : QAbstractHttpServer(parent)
        , shared_(std::move(shared)) {}

    // The connections that brought a request and are still open.
    int connectionsOpen() {
        sockets_.removeIf([](const QPointer<QTcpSocket>& s) {
            return !s || s->state() != QAbstractSocket::ConnectedState;
        });
        return int(sockets_.size());
    }

protected:
    // The request is copied into a Request, logged under the lock, and the lock is let go before
    // takeScript, which takes the same non-recursive mutex itself.
    bool handleRequest(const QHttpServerRequest& request, QTcpSocket* socket) override {
        Request r;
        r.method = methodName(request.method());
        const QUrl url = request.url();
        r.path = url.path(QUrl::FullyEncoded).toUtf8();
        r.query = url.query(QUrl::FullyEncoded).toUtf8();
        r.headers = request.headers();
        r.body = request.body();
        r.peerPort = socket->peerPort();
        if (!sockets_.contains(socket))
            sockets_.append(socket);
        {
            QMutexLocker lock(&shared_->mutex);
            if (shared_->record)
                shared_->log.append(r);
        }
        const Reply reply = shared_->takeScript(r).value_or(Reply());
        // The socket may go away before the delay ends; the QPointer turns null then, and the
        // timers, having the socket as context, are not run after it is deleted.
        QPointer<QTcpSocket> peer(socket);
        switch (reply.kind) {
        case Reply::Kind::NoAnswer:
            break;
        case Reply::Kind::Close:
            QTimer::singleShot(reply.delay, socket, [peer] {
                if (peer)
                    peer->disconnectFromHost();
            });
            break;
        case Reply::Kind::Answer:
            QTimer::singleShot(reply.delay, socket, [peer, reply] {
                if (peer)
                    write(peer, reply.status, reply.body, reply.headers);
            });
            break;
        case Reply::Kind::Raw:
            QTimer::singleShot(reply.delay, socket, [peer, reply] {
                if (peer)
                    peer->write(reply.body);
            });
            break;
        case Reply::Kind::Truncated:
            QTimer::singleShot(reply.delay, socket, [peer, reply] {
                if (!peer)
                    return;
                // Content-Length announces the whole body, but only half of it follows.
                write(peer, reply.status, reply.body, reply.headers, reply.body.size() / 2);
                // Flushes what was written before the disconnect.
                peer->flush();
                peer->disconnectFromHost();
            });
            break;
        case Reply::Kind::Trickle:
        case Reply::Kind::Generated:
            QTimer::singleShot(reply.delay, socket, [peer, reply] {
                if (!peer)
                    return;
                writeHead(peer, reply.status, reply.headers, BodyWriter::headers(reply));
                // Not leaked: the writer is parented to the socket and deletes itself once the
                // body is done.
                new BodyWriter(peer, reply);
            });
            break;
        case Reply::Kind::Handler: {
            std::shared_ptr<Shared> shared = shared_;
            // The state answers when the delay ends, not when the request came, and under the
            // lock; the captured shared pointer keeps the state alive until then.
            QTimer::singleShot(reply.delay, socket, [peer, shared, r, reply] {
                Answer a;
                {
                    QMutexLocker lock(&shared->mutex);
                    a = shared->state.handle(r);
                }
                if (peer)
                    write(peer, a.status, QByteArray::fromStdString(boost::json::serialize(a.body)),
                          reply.headers);
            });
            break;
        }
        }
        return true;
    }

    void missingHandler(const QHttpServerRequest&, QTcpSocket* socket) override {
        // Answers with a 404 and a JSON error body.
        write(socket, 404,
              QByteArrayLiteral("{\"success\":false,\"message\":\"Route tidak ditemukan\"}"), {});
    }

private:
    // Writes the status line and the headers; sizeLines ends them (the body's length or
    // encoding).
    static void writeHead(QTcpSocket* socket, int status,
                          const QList<QPair<QByteArray, QByteArray>>& headers,
                          const QByteArray& sizeLines) {
        // Writes the status line and the caller's headers, adds a JSON Content-Type unless the
        // caller gave one (compared without regard to case), then sizeLines and the blank line
        // that ends the headers.
        QByteArray out = "HTTP/1.1 " + QByteArray::number(status) + ' ' + reason(status) + "\r\n";
        bool contentType = false;
        for (const auto& [k, v] : headers) {
            out += k + ": " + v + "\r\n";
            if (k.compare("Content-Type", Qt::CaseInsensitive) == 0)
                contentType = true;
        }
        if (!contentType)
            out += "Content-Type: application/json; charset=utf-8\r\n";
        out += sizeLines + "\r\n";
        socket->write(out);
    }

    // Writes an answer; with sent >= 0 only that much of the body follows the headers.
    static void write(QTcpSocket* socket, int status, const QByteArray& body,
                      const QList<QPair<QByteArray, QByteArray>>& headers, qsizetype sent = -1) {
        // Content-Length is always the whole body's length, even when only sent bytes follow.
        writeHead(socket, status, headers,
                  "Content-Length: " + QByteArray::number(body.size()) + "\r\n");
        socket->write(sent < 0 ? body : body.left(sent));
    }

    std::shared_ptr<Shared> shared_;
    QList<QPointer<QTcpSocket>> sockets_;
};

// ---- FakeService ----

FakeService::FakeService(Options options)
    : shared_(std::make_shared<Shared>())
    , thread_(std::make_unique<QThread>()) {
    // The fixtures are loaded before the thread starts, and any problems found are kept for
    // fixtureProblems().
    shared_->record = options.recordRequests;
    shared_->state.loadFixtures(options.fixtureDirs, &shared_->fixtureProblems);
    thread_->setObjectName(QStringLiteral("fake-service"));
    // The worker lives on the service's thread; the server is its child, so deleting the worker
    // deletes the server.
    worker_ = new QObject();
    worker_->moveToThread(thread_.get());
    thread_->start();
    quint16 port = 0;
    std::shared_ptr<Shared> shared = shared_;
    QObject* worker = worker_;
    const quint16 wanted = options.port;
    const bool tls = options.tls;
    // The blocking call makes the server on the service's thread and waits until it listens, which
    // is why port can be captured by reference; if the TLS key cannot be opened the lambda returns
    // early and the port stays 0.
    QMetaObject::invokeMethod(
        worker_,
        [&port, shared, worker, wanted, tls] {
            auto* server = new Server(shared, worker);
            if (tls) {
                QFile key(QStringLiteral(KAVORIND_SERVICE_TLS_DIR "/localhost.key"));
                if (!key.open(QIODevice::ReadOnly))
                    return;
                server->sslSetup(tlsCertificate(), QSslKey(&key, QSsl::Ec));
            }
            port = server->listen(QHostAddress::LocalHost, wanted);
        },
        Qt::BlockingQueuedConnection);
    port_ = port;
    tls_ = tls;
}

// The worker is deleted on its own thread, as QObjects with that affinity must be, and only then
// is the thread quit and waited for.
FakeService::~FakeService() {
    QObject* worker = worker_;
    QMetaObject::invokeMethod(
        worker_,
        [worker] {
            delete worker;
            // The server's TLS set-up gave this thread OpenSSL state of its own (random
            // generators); it is freed here, before the thread ends.
            OPENSSL_thread_stop();
        },
        Qt::BlockingQueuedConnection);
    thread_->quit();
    thread_->wait();
}

QString FakeService::origin() const {
    return (tls_ ? QStringLiteral("https://127.0.0.1:%1") : QStringLiteral("http://127.0.0.1:%1"))
        .arg(port_);
}

// sockets_ belongs to the service's thread, so the count is taken there through a blocking call;
// calling this from the service's thread itself would deadlock.
int FakeService::connectionsOpen() const {
    int open = 0;
    QObject* worker = worker_;
    QMetaObject::invokeMethod(
        worker_,
        [worker, &open] {
            if (auto* server = worker->findChild<Server*>())
                open = server->connectionsOpen();
        },
        Qt::BlockingQueuedConnection);
    return open;
}

// The first certificate in the file, or a null certificate when there is none.
QSslCertificate FakeService::tlsCertificate() {
    const QList<QSslCertificate> certificates =
        QSslCertificate::fromPath(QStringLiteral(KAVORIND_SERVICE_TLS_DIR "/localhost.crt"));
    return certificates.isEmpty() ? QSslCertificate() : certificates.first();
}
QString FakeService::baseUrl() const {
    // The origin plus "/api", the prefix that routePath strips again.
    return origin() + kPrefix;
}

QStringList FakeService::fixtureProblems() const {
    QMutexLocker lock(&shared_->mutex);
    return shared_->fixtureProblems;
}

void FakeService::script(const QByteArray& method, const QString& path, Reply reply) {
    QMutexLocker lock(&shared_->mutex);
    // Prepended, so it is matched before older scripts for the same route.
    shared_->scripts.prepend(Script{method, path, std::move(reply), 0});
}

void FakeService::clearScripts() {
    QMutexLocker lock(&shared_->mutex);
    shared_->scripts.clear();
}

QList<Request> FakeService::requests() const {
    QMutexLocker lock(&shared_->mutex);
    return shared_->log;
}

// Filters the log with the same matching and prefix stripping that scripts use.
QList<Request> FakeService::requests(const QByteArray& method, const QString& path) const {
    QMutexLocker lock(&shared_->mutex);
    QList<Request> out;
    for (const Request& r : shared_->log)
        if (matches(method, path, r.method, routePath(r.path)))
            out.append(r);
    return out;
}

void FakeService::clearRequests() {
    QMutexLocker lock(&shared_->mutex);
    shared_->log.clear();
}

bool FakeService::waitForRequests(const QByteArray& method, const QString& path, int count,
                                  int timeoutMs) const {
    // Polls every 5 ms, running a short event loop on the calling thread meanwhile; with count 2
    // it returns true as soon as two matching requests are logged, and false once timeoutMs has
    // passed.
    QDeadlineTimer deadline(timeoutMs);
    while (requests(method, path).size() < count) {
        if (deadline.hasExpired())
            return false;
        QEventLoop loop;
        QTimer::singleShot(5, &loop, &QEventLoop::quit);
        loop.exec();
    }
    return true;
}

QString FakeService::createAccount(const QString& username, const QString& email,
                                   const QString& password, const QString& fullname) {
    QMutexLocker lock(&shared_->mutex);
    // Returns the new account's id.
    return shared_->state.createAccount(username, email, password, fullname).id;
}

QString FakeService::signInElsewhere(const QString& identifier, const QString& password) {
    QMutexLocker lock(&shared_->mutex);
    return shared_->state.signIn(identifier, password);
}

QString FakeService::activeToken(const QString& username) const {
    QMutexLocker lock(&shared_->mutex);
    ServiceState::Account* a = shared_->state.findAccount(username);
    // Empty when the account is unknown or has no token.
    if (!a || a->activeToken.isEmpty())
        return QString();
    const auto it = shared_->state.sessions().find(a->activeToken);
    // Also empty when the token's session is gone or no longer active.
    return it != shared_->state.sessions().end() &&
                   it->second.state == ServiceState::SessionState::active
               ? a->activeToken
               : QString();
}

QString FakeService::password(const QString& username) const {
    QMutexLocker lock(&shared_->mutex);
    ServiceState::Account* a = shared_->state.findAccount(username);
    return a ? a->password : QString();
}

QString FakeService::addRequest(const QString& username, const QString& title,
                                const QString& status, const QString& notifiedStatus) {
    QMutexLocker lock(&shared_->mutex);
    return shared_->state.addRequest(username, title, status, notifiedStatus);
}

bool FakeService::setRequestStatus(const QString& requestId, const QString& status) {
    QMutexLocker lock(&shared_->mutex);
    return shared_->state.setRequestStatus(requestId, status);
}

boost::json::array FakeService::regulationRequests() const {
    QMutexLocker lock(&shared_->mutex);
    return shared_->state.requests();
}

QList<boost::json::array> FakeService::logUploads() const {
    QMutexLocker lock(&shared_->mutex);
    QList<boost::json::array> out;
    for (const auto& upload : shared_->state.logUploads())
        out.append(upload.second);
    return out;
}

namespace {

// The account's array of the given kind; null for an unknown kind or a missing account.
boost::json::array* listOf(ServiceState::Account* a, const QString& kind) {
    if (!a)
        return nullptr;
    if (kind == QLatin1String("folders"))
        return &a->folders;
    if (kind == QLatin1String("annotations"))
        return &a->annotations;
    if (kind == QLatin1String("bookmarks"))
        return &a->bookmarks;
    return nullptr;
}

} // namespace

boost::json::array FakeService::list(const QString& username, const QString& kind) const {
    QMutexLocker lock(&shared_->mutex);
    const boost::json::array* l = listOf(shared_->state.findAccount(username), kind);
    // A copy of the list, or an empty array when there is none.
    return l ? *l : boost::json::array();
}

void FakeService::setList(const QString& username, const QString& kind, boost::json::array items) {
    QMutexLocker lock(&shared_->mutex);
    // Does nothing for an unknown account or kind.
    if (boost::json::array* l = listOf(shared_->state.findAccount(username), kind))
        *l = std::move(items);
}

void FakeService::addRegulation(boost::json::object regulation) {
    QMutexLocker lock(&shared_->mutex);
    shared_->state.addRegulation(std::move(regulation));
}

int FakeService::regulationCount() const {
    QMutexLocker lock(&shared_->mutex);
    return int(shared_->state.regulations().size());
}

// Runs f with the whole state under the lock; f must not call other FakeService methods, since
// they lock the same non-recursive mutex again.
void FakeService::withState(const std::function<void(ServiceState&)>& f) {
    QMutexLocker lock(&shared_->mutex);
    f(shared_->state);
}

} // namespace fake_service
