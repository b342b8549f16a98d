/*
 * Runs one HTTP/1.1 request over a QTcpSocket or QSslSocket and reads the answer by hand, while
 * ConnectionPool keeps finished connections per origin for reuse. An exchange moves through the
 * phases Idle, Connecting, Head, Body and Done. start() checks the address and arms the timers,
 * connectAndSend() takes a pooled socket or opens one, sendRequest() writes the request, and
 * readSocket() feeds bytes into in_, which parseHead() and parseBody() consume. A redirect or a
 * retry after a kept connection closes calls connectAndSend() again on the same exchange. Each end
 * goes through bodyComplete() or fail(), which both call complete(); after that fail() does
 * nothing.
 */
#include "service/http_exchange.h"

#include "service/answer_body.h"
#include "utils/failure_text.h"

#include <QSslConfiguration>
#include <QSslError>
#include <QSslSocket>
#include <QTcpSocket>

#include <algorithm>
#include <cctype>

namespace service {

namespace {

// How much the socket reads ahead of the exchange: it stops reading from the connection while
// this much waits, so an answer past its limit is stopped near the limit, not long after it.
constexpr qint64 kReadAhead = 256 * 1024;
// What one round of reading takes from the socket.
constexpr qint64 kReadStep = 64 * 1024;
// The status lines and headers of one exchange's answers together (1xx answers included).
constexpr qint64 kHeadLimit = 64 * 1024;
// A chunk-size line, and the trailer after the last chunk.
constexpr qint64 kLineLimit = 4 * 1024;
constexpr qint64 kTrailerLimit = 16 * 1024;
// redirect() counts before it checks, so the eleventh redirect in a chain is refused.
constexpr int kMaxRedirects = 10;
// Connections kept for reuse, per origin, and for how long.
constexpr int kKeptPerOrigin = 6;
constexpr qint64 kKeptForMs = 30000;

// "30 seconds", "300 ms".
QString durationText(std::chrono::milliseconds d) {
    // Whole seconds are written as seconds: 30000 ms gives "30 seconds", while 1500 ms gives "1500
    // ms".
    if (d.count() % 1000 == 0)
        return QStringLiteral("%1 seconds").arg(d.count() / 1000);
    return QStringLiteral("%1 ms").arg(d.count());
}

// An http or https URL without a host name, such as "http:/path", is refused like any other
// scheme.
bool isWebScheme(const QUrl& url) {
    return (url.scheme() == QLatin1String("http") || url.scheme() == QLatin1String("https")) &&
           !url.host().isEmpty();
}

int portOf(const QUrl& url) {
    return url.port(url.scheme() == QLatin1String("https") ? 443 : 80);
}

bool sameOrigin(const QUrl& a, const QUrl& b) {
    return a.scheme() == b.scheme() && a.host().compare(b.host(), Qt::CaseInsensitive) == 0 &&
           portOf(a) == portOf(b);
}

bool isRedirect(int status) {
    // These statuses are followed only when the answer also has a Location header (see
    // headComplete()). 300 and 304 are not redirects here.
    return status == 301 || status == 302 || status == 303 || status == 307 || status == 308;
}

// A header value of the server, fit for the log: printable ASCII, at most 40 characters.
QString loggable(const QByteArray& value) {
    QString out;
    // Bytes past 40 are dropped and each control or non-ASCII byte becomes '?', so a server value
    // always logs as one short line of ASCII.
    for (char c : value.left(40))
        out += c >= 0x20 && c < 0x7F ? QLatin1Char(c) : QLatin1Char('?');
    return out;
}

// Whether the comma-separated list value holds token (case-insensitive).
bool listHolds(const QByteArray& value, const QByteArray& token) {
    // Each item is trimmed before a case-insensitive compare, so "keep-alive, Close" holds
    // "close".
    for (const QByteArray& item : value.split(','))
        if (item.trimmed().compare(token, Qt::CaseInsensitive) == 0)
            return true;
    return false;
}

QString userTextOf(Failure failure, const ExchangeLimits& limits) {
    switch (failure) {
    case Failure::NoAnswerInTime:
        return failure_text::noAnswerInTime(limits.idle);
    case Failure::TooSlow:
        // TooSlow names the whole-answer limit, or the idle limit when no total is set, matching
        // the whole_ timer's log text.
        return failure_text::tooSlow(limits.total.value_or(limits.idle));
    case Failure::ConnectionRefused:
        return failure_text::connectionRefused();
    case Failure::ConnectionClosed:
        return failure_text::connectionClosed();
    case Failure::HostNotFound:
        return failure_text::hostNotFound();
    case Failure::RedirectRefused:
        return failure_text::redirectRefused();
    case Failure::AnswerTooLarge:
        return failure_text::answerTooLarge(limits.answerLimit);
    case Failure::Tls:
        return failure_text::tlsFailure();
    case Failure::Unreadable:
        return failure_text::notJson();
    case Failure::Cancelled:
        return failure_text::cancelled();
    case Failure::InvalidAddress:
        return failure_text::invalidAddress();
    case Failure::None:
    case Failure::Unreachable:
        break;
    }
    // None, Unreachable and any value not listed above fall through to the unreachable text.
    return failure_text::unreachable();
}

} // namespace

// ---- ConnectionPool ----

ConnectionPool::ConnectionPool(QObject* parent)
    : QObject(parent) {}

ConnectionPool::~ConnectionPool() = default; // the kept sockets are children

// Hands out the most recently kept socket for origin. On the way it discards any socket that is no
// longer connected, has unread bytes, or was kept longer than kKeptForMs. The caller owns the
// returned socket, whose parent is cleared. Returns nullptr when no socket is usable.
QTcpSocket* ConnectionPool::take(const QString& origin) {
    const auto it = idle_.find(origin);
    if (it == idle_.end())
        return nullptr;
    QList<Kept>& kept = *it;
    while (!kept.isEmpty()) {
        const Kept k = kept.takeLast();
        // An entry whose socket is already gone is skipped.
        if (!k.socket)
            continue;
        if (k.socket->state() != QAbstractSocket::ConnectedState ||
            k.socket->bytesAvailable() > 0 || k.since.elapsed() > kKeptForMs) {
            k.socket->disconnect(this);
            k.socket->abort();
            k.socket->deleteLater();
            continue;
        }
        // Removing the pool's connections removes the drop lambdas set in give(), so the socket's
        // next readyRead reaches the new exchange instead of dropping the socket.
        k.socket->disconnect(this);
        k.socket->setParent(nullptr);
        return k.socket;
    }
    return nullptr;
}

// Takes ownership of a finished connection. When the origin already holds kKeptPerOrigin sockets,
// the first, oldest entry is dropped. take() pops from the end, so the newest socket is reused
// first.
void ConnectionPool::give(const QString& origin, QTcpSocket* socket) {
    socket->setParent(this);
    QList<Kept>& kept = idle_[origin];
    if (kept.size() >= kKeptPerOrigin) {
        const Kept oldest = kept.takeFirst();
        if (oldest.socket)
            drop(oldest.socket);
    }
    Kept k{socket, {}};
    k.since.start();
    kept.append(k);
    // A kept connection has nothing to say: whatever it does next ends it.
    connect(socket, &QAbstractSocket::disconnected, this, [this, socket] { drop(socket); });
    // Any data on an idle connection ends it, since no exchange is waiting to read it.
    connect(socket, &QIODevice::readyRead, this, [this, socket] { drop(socket); });
    connect(socket, &QAbstractSocket::errorOccurred, this, [this, socket] { drop(socket); });
}

// Counts only entries whose socket still exists. Lists emptied by take() or drop() stay in idle_
// and count zero.
int ConnectionPool::kept() const {
    int n = 0;
    for (const QList<Kept>& kept : idle_)
        for (const Kept& k : kept)
            n += k.socket ? 1 : 0;
    return n;
}

// Removes socket from every origin's list, together with any entry whose socket is gone, then
// aborts it. deleteLater() is used because drop() runs from the socket's own signals.
void ConnectionPool::drop(QTcpSocket* socket) {
    for (QList<Kept>& kept : idle_)
        kept.removeIf([socket](const Kept& k) { return k.socket == socket || !k.socket; });
    socket->disconnect(this);
    socket->abort();
    socket->deleteLater();
}

// ---- HttpExchange ----

HttpExchange::HttpExchange(HttpRequest request, ExchangeLimits limits, ConnectionPool* pool,
                           QObject* parent)
    : QObject(parent)
    , request_(std::move(request))
    , limits_(std::move(limits))
    , pool_(pool) {
    // The idle timer restarts on each sign of progress (connected, bytes written, bytes read) and
    // fails with NoAnswerInTime when nothing happens for limits_.idle.
    idle_.setSingleShot(true);
    idle_.setInterval(limits_.idle);
    connect(&idle_, &QTimer::timeout, this, [this] {
        fail(Failure::NoAnswerInTime,
             QStringLiteral("the server sent nothing for ") + durationText(limits_.idle));
    });
    // The whole_ timer runs only when limits_.total is set, and start() gives it its interval.
    whole_.setSingleShot(true);
    connect(&whole_, &QTimer::timeout, this, [this] {
        fail(Failure::TooSlow, QStringLiteral("the answer did not end within ") +
                                   durationText(limits_.total.value_or(limits_.idle)));
    });
}

HttpExchange::~HttpExchange() {
    // A socket still held when the exchange is destroyed is aborted, never given to the pool.
    releaseSocket(false);
}

void HttpExchange::start() {
    // A second start(), or a start() after the exchange ended, does nothing.
    if (phase_ != Phase::Idle)
        return;
    // An invalid address fails before any timer runs, and finished() is emitted inside start(), so
    // a handler must be connected before start() is called.
    if (!request_.url.isValid() || !isWebScheme(request_.url)) {
        fail(Failure::InvalidAddress, QStringLiteral("the address is not an http or https one"));
        return;
    }
    idle_.start();
    if (limits_.total) {
        whole_.setInterval(*limits_.total);
        whole_.start();
    }
    connectAndSend();
}

void HttpExchange::abort(Failure why) {
    // Only Cancelled gets its own log text. Any other reason is reported as that failure with a
    // generic text.
    if (why == Failure::Cancelled)
        fail(why, QStringLiteral("the call was cancelled"));
    else
        fail(why, QStringLiteral("the call was ended"));
}

QString HttpExchange::origin() const {
    return request_.url.scheme() + QStringLiteral("://") + request_.url.host().toLower() +
           QLatin1Char(':') + QString::number(portOf(request_.url));
}

// Clears all per-answer parse state, so a retry or redirect on this exchange reads from nothing.
// redirects_, retried_ and the request are kept.
void HttpExchange::resetAnswer() {
    answerBegun_ = false;
    in_.clear();
    headBytes_ = 0;
    statusRead_ = false;
    status_ = 0;
    http11_ = false;
    answerHeaders_.clear();
    framing_ = Framing::None;
    chunk_ = Chunk::Size;
    remaining_ = 0;
    trailerBytes_ = 0;
    body_.reset();
}

void HttpExchange::connectAndSend() {
    phase_ = Phase::Connecting;
    resetAnswer();
    // A retry after a kept connection failed always opens a new connection instead of taking
    // another pooled one.
    if (pool_ && !retried_)
        socket_ = pool_->take(origin());
    // reused_ decides two things: whether the request goes out at once, and whether a close before
    // any answer may be retried.
    reused_ = socket_ != nullptr;
    const bool tls = request_.url.scheme() == QLatin1String("https");
    if (socket_) {
        socket_->setParent(this);
    } else if (tls) {
        if (!QSslSocket::supportsSsl()) {
            fail(Failure::Tls, QStringLiteral("TLS is not available on this system"));
            return;
        }
        auto* ssl = new QSslSocket(this);
        QSslConfiguration config = ssl->sslConfiguration();
        // ALPN offers only HTTP/1.1, the only protocol this reader parses.
        config.setAllowedNextProtocols({QByteArray(QSslConfiguration::NextProtocolHttp1_1)});
        ssl->setSslConfiguration(config);
        socket_ = ssl;
    } else {
        socket_ = new QTcpSocket(this);
    }
    socket_->setReadBufferSize(kReadAhead);
    connect(socket_, &QIODevice::readyRead, this, &HttpExchange::readSocket);
    // Each finished write counts as progress for the idle timer.
    connect(socket_, &QIODevice::bytesWritten, this, [this] { idle_.start(); });
    connect(socket_, &QAbstractSocket::disconnected, this, &HttpExchange::socketClosed);
    connect(socket_, &QAbstractSocket::errorOccurred, this, &HttpExchange::socketFailed);
    // A pooled socket is already connected, and encrypted for https, so the request is written
    // now.
    if (reused_) {
        sendRequest();
        return;
    }
    const QString host = request_.url.host(QUrl::EncodeUnicode);
    const auto port = quint16(portOf(request_.url));
    if (auto* ssl = qobject_cast<QSslSocket*>(socket_)) {
        // For TLS, the TCP connect only restarts the idle timer. The request waits for the
        // handshake to end, which is the encrypted signal.
        connect(ssl, &QAbstractSocket::connected, this, [this] { idle_.start(); });
        connect(ssl, &QSslSocket::encrypted, this, &HttpExchange::sendRequest);
        ssl->connectToHostEncrypted(host, port);
    } else {
        connect(socket_, &QAbstractSocket::connected, this, &HttpExchange::sendRequest);
        socket_->connectToHost(host, port);
    }
}

void HttpExchange::sendRequest() {
    // Ignores a connected or encrypted signal that arrives after the exchange has moved on or
    // ended.
    if (phase_ != Phase::Connecting || !socket_)
        return;
    phase_ = Phase::Head;
    idle_.start();
    // The request target is the path and query only, with "/" for an empty path. The fragment
    // never goes out.
    QByteArray target =
        request_.url.toEncoded(QUrl::RemoveScheme | QUrl::RemoveAuthority | QUrl::RemoveFragment);
    if (!target.startsWith('/'))
        target.prepend('/');
    // Host carries the host and any explicit port, without user info.
    const QByteArray host = request_.url
                                .adjusted(QUrl::RemoveUserInfo | QUrl::RemovePath |
                                          QUrl::RemoveQuery | QUrl::RemoveFragment)
                                .authority(QUrl::FullyEncoded)
                                .toLatin1();
    QByteArray out = request_.method + ' ' + target + " HTTP/1.1\r\nHost: " + host + "\r\n";
    for (const auto& [name, value] : request_.headers)
        out += name + ": " + value + "\r\n";
    // A body always gets its Content-Length. A request without a body whose method is not GET or
    // HEAD sends "Content-Length: 0".
    if (request_.body)
        out += "Content-Length: " + QByteArray::number(request_.body->size()) + "\r\n";
    else if (request_.method != "GET" && request_.method != "HEAD")
        out += "Content-Length: 0\r\n";
    // Without a pool the connection is never reused, so the server is asked to close it.
    if (!pool_)
        out += "Connection: close\r\n";
    out += "\r\n";
    if (request_.body)
        out += *request_.body;
    socket_->write(out);
}

void HttpExchange::readSocket() {
    // Bytes that arrive while still connecting, or after the end, are left unread.
    if (phase_ == Phase::Done || phase_ == Phase::Connecting || !socket_)
        return;
    idle_.start();
    while (socket_ && (phase_ == Phase::Head || phase_ == Phase::Body) &&
           socket_->bytesAvailable() > 0) {
        // Reading at most kReadStep at a time and parsing in between lets a failure or the body
        // limit stop the loop, with the rest left unread. The loop also ends when the socket is
        // released.
        const QByteArray bytes = socket_->read(kReadStep);
        if (bytes.isEmpty())
            break;
        // answerBegun_ records that the server sent something, which rules out the silent retry in
        // socketClosed() and socketFailed().
        answerBegun_ = true;
        in_ += bytes;
        parse();
    }
}

void HttpExchange::parse() {
    // Each parser returns true when it changed state and more may be parsed from in_. It returns
    // false when it needs more bytes or the phase changed.
    while (phase_ == Phase::Head || phase_ == Phase::Body) {
        const bool more = phase_ == Phase::Head ? parseHead() : parseBody();
        if (!more)
            break;
    }
}

// A line ends at LF, and a CR just before the LF is removed. With no LF in in_, nothing is taken.
std::optional<QByteArray> HttpExchange::takeLine() {
    const qsizetype end = in_.indexOf('\n');
    if (end < 0)
        return std::nullopt;
    QByteArray line = in_.left(end);
    in_.remove(0, end + 1);
    if (line.endsWith('\r'))
        line.chop(1);
    return line;
}

bool HttpExchange::parseHead() {
    while (std::optional<QByteArray> line = takeLine()) {
        // The +2 stands for CRLF whether or not the line actually had a CR.
        headBytes_ += line->size() + 2;
        if (headBytes_ > kHeadLimit) {
            fail(Failure::Unreadable,
                 QStringLiteral("the server's answer has more than 64 KiB of headers"));
            return false;
        }
        if (!statusRead_) {
            if (line->isEmpty())
                continue; // a blank line before the status line is passed over
            // "HTTP/1.1 200 OK": the version, three digits, the reason (may be empty).
            const QByteArray& l = *line;
            // The line must be "HTTP/1.", one digit, a space, three digits not starting with 0,
            // then the end of the line or a space. "HTTP/1.1 200" passes, while "HTTP/2 200" and
            // "HTTP/1.1 099 x" fail.
            const bool ok = l.size() >= 12 && l.startsWith("HTTP/1.") &&
                            std::isdigit(uchar(l[7])) && l[8] == ' ' &&
                            std::all_of(l.begin() + 9, l.begin() + 12,
                                        [](char c) { return std::isdigit(uchar(c)); }) &&
                            (l.size() == 12 || l[12] == ' ') && l[9] != '0';
            if (!ok) {
                fail(Failure::Unreadable, QStringLiteral("the server's answer is not HTTP"));
                return false;
            }
            status_ = l.mid(9, 3).toInt();
            // Any minor version other than 0 counts as 1.1 when deciding whether to keep the
            // connection.
            http11_ = l[7] != '0';
            statusRead_ = true;
            continue;
        }
        if (line->isEmpty())
            return headComplete();
        if (line->startsWith(' ') || line->startsWith('\t')) {
            // A header continued on the next line (an obsolete form).
            if (answerHeaders_.isEmpty()) {
                fail(Failure::Unreadable,
                     QStringLiteral("a header line of the server's answer cannot be read"));
                return false;
            }
            // A continuation line is joined to the previous header's value with one space.
            answerHeaders_.last().second += ' ' + line->trimmed();
            continue;
        }
        const qsizetype colon = line->indexOf(':');
        // A colon at position 0 means an empty header name, which is refused too.
        if (colon <= 0) {
            fail(Failure::Unreadable,
                 QStringLiteral("a header line of the server's answer cannot be read"));
            return false;
        }
        answerHeaders_.append({line->left(colon).trimmed(), line->mid(colon + 1).trimmed()});
    }
    // No complete line is left. A partial line that already pushes the head past the limit fails
    // now instead of waiting for its LF.
    if (headBytes_ + in_.size() > kHeadLimit) {
        fail(Failure::Unreadable,
             QStringLiteral("the server's answer has more than 64 KiB of headers"));
    }
    return false;
}

// Returns the values of all headers with that name, in order, joined with ", ", or empty when
// there is none. Content-Length "5" sent twice thus reads "5, 5".
QByteArray HttpExchange::header(const QByteArray& name) const {
    QByteArray value;
    for (const auto& [k, v] : answerHeaders_) {
        if (k.compare(name, Qt::CaseInsensitive) != 0)
            continue;
        if (!value.isEmpty())
            value += ", ";
        value += v;
    }
    return value;
}

bool HttpExchange::headComplete() {
    // For 1xx statuses, 101 fails. Any other clears the status and headers, but not headBytes_,
    // and parsing goes on with the next status line.
    if (status_ < 200) {
        if (status_ == 101) {
            fail(Failure::Unreadable, QStringLiteral("the server switched protocols unasked"));
            return false;
        }
        // An interim answer (100 Continue, 103 Early Hints): the real one follows. Its head
        // counted against the same limit.
        statusRead_ = false;
        answerHeaders_.clear();
        return true;
    }
    const QByteArray location = header("Location");
    // A redirect status without a Location header is read as a normal answer.
    if (isRedirect(status_) && !location.isEmpty()) {
        redirect(location);
        return false;
    }

    QByteArray encoding = header("Content-Encoding");
    const QByteArray transfer = header("Transfer-Encoding");
    const QByteArray length = header("Content-Length");
    // HEAD answers and 204 and 304 answers never have a body, whatever their headers say.
    if (request_.method == "HEAD" || status_ == 204 || status_ == 304) {
        framing_ = Framing::None;
    } else if (!transfer.isEmpty()) {
        // Only "chunked" (after "identity", which changes nothing) is read.
        const QList<QByteArray> codings = transfer.toLower().split(',');
        // The last coding must be chunked and every coding must be known. "identity, chunked"
        // passes, while "gzip, chunked" and "chunked, identity" fail.
        const bool chunked = codings.last().trimmed() == "chunked";
        const bool known = std::all_of(codings.begin(), codings.end(), [](const QByteArray& c) {
            return c.trimmed() == "chunked" || c.trimmed() == "identity";
        });
        if (!chunked || !known) {
            fail(Failure::Unreadable,
                 QStringLiteral("the server's answer has the transfer coding \"%1\"")
                     .arg(loggable(transfer)));
            return false;
        }
        framing_ = Framing::Chunked;
    } else if (!length.isEmpty()) {
        // Several lengths must all be the same.
        qint64 n = -1;
        for (const QByteArray& item : length.split(',')) {
            const QByteArray digits = item.trimmed();
            // At most 18 digits keeps the value within qint64.
            bool ok = !digits.isEmpty() && digits.size() <= 18 &&
                      std::all_of(digits.begin(), digits.end(),
                                  [](char c) { return std::isdigit(uchar(c)); });
            const qint64 value = ok ? digits.toLongLong(&ok) : -1;
            // "10, 10" reads as 10, while "10, 11" fails.
            if (!ok || (n >= 0 && value != n)) {
                fail(Failure::Unreadable,
                     QStringLiteral("the server's answer has an unreadable Content-Length"));
                return false;
            }
            n = value;
        }
        // A length of 0 means no body, and that body is completed just below.
        framing_ = n > 0 ? Framing::Length : Framing::None;
        remaining_ = n;
    } else {
        framing_ = Framing::UntilClose;
    }
    if (framing_ == Framing::None)
        encoding.clear(); // nothing to decode

    body_ = std::make_unique<AnswerBody>(limits_.answerLimit);
    phase_ = Phase::Body;
    // The announced size is the length for Length framing, 0 for no body, and -1 otherwise. Only a
    // known length is checked against the limit before any bytes arrive.
    if (!body_->begin(encoding, framing_ == Framing::Length ? remaining_
                                : framing_ == Framing::None ? 0
                                                            : -1)) {
        // begin() fails on an unknown Content-Encoding or on a length above the limit.
        // bodyFailed() tells the two apart by the body's state.
        bodyFailed();
        return false;
    }
    if (framing_ == Framing::None) {
        bodyComplete();
        return false;
    }
    // Body bytes may already be waiting in in_, so parse() goes on with parseBody().
    return true;
}

// Moves the first n bytes of in_ into the decoder. When n is all of in_, the buffer is taken whole
// instead of copied. The phase is checked after the progress callback, which may have ended the
// exchange.
bool HttpExchange::takeBody(qint64 n) {
    const QByteArray piece = n == in_.size() ? std::exchange(in_, QByteArray()) : in_.left(n);
    if (n < in_.size())
        in_.remove(0, n);
    if (!body_->append(piece)) {
        bodyFailed();
        return false;
    }
    if (limits_.progress && n > 0) {
        limits_.progress(body_->size(), body_->expectedSize());
        if (phase_ != Phase::Body)
            return false;
    }
    return true;
}

bool HttpExchange::parseBody() {
    switch (framing_) {
    // A None body was already completed in headComplete().
    case Framing::None:
        return false;
    case Framing::Length: {
        // Bytes past the length stay in in_. Because in_ is then not empty, bodyComplete() does
        // not return the connection to the pool.
        const qint64 n = std::min<qint64>(remaining_, in_.size());
        if (n == 0 || !takeBody(n))
            return false;
        remaining_ -= n;
        if (remaining_ == 0)
            bodyComplete();
        return false;
    }
    case Framing::UntilClose:
        if (!in_.isEmpty())
            takeBody(in_.size());
        return false;
    case Framing::Chunked:
        break;
    }
    switch (chunk_) {
    case Chunk::Size: {
        const std::optional<QByteArray> line = takeLine();
        if (!line) {
            // A size line still without its LF after kLineLimit bytes fails. A shorter one waits
            // for more bytes.
            if (in_.size() > kLineLimit)
                fail(Failure::Unreadable,
                     QStringLiteral("a chunk of the server's answer cannot be read"));

            return false;
        }
        // "1a2b" or "1a2b;extension".
        const qsizetype extension = line->indexOf(';');
        const QByteArray digits = (extension < 0 ? *line : line->left(extension)).trimmed();
        // At most 15 hex digits keeps the size within qint64. "1A;name=x" reads as 26.
        bool ok = !digits.isEmpty() && digits.size() <= 15 &&
                  std::all_of(digits.begin(), digits.end(),
                              [](char c) { return std::isxdigit(uchar(c)); });
        const qint64 size = ok ? digits.toLongLong(&ok, 16) : -1;
        if (!ok) {
            fail(Failure::Unreadable,
                 QStringLiteral("a chunk of the server's answer cannot be read"));
            return false;
        }
        if (size == 0) {
            // Size 0 marks the last chunk, and trailer lines follow.
            chunk_ = Chunk::Trailer;
        } else {
            chunk_ = Chunk::Data;
            remaining_ = size;
        }
        return true;
    }
    case Chunk::Data: {
        const qint64 n = std::min<qint64>(remaining_, in_.size());
        if (n == 0 || !takeBody(n))
            return false;
        remaining_ -= n;
        if (remaining_ == 0)
            chunk_ = Chunk::DataEnd;
        return true;
    }
    case Chunk::DataEnd: {
        const std::optional<QByteArray> line = takeLine();
        // With no LF and fewer than two bytes, the CRLF after the data may still be coming.
        // Anything other than an empty line at this point fails.
        if (!line && in_.size() < 2)
            return false;
        if (!line || !line->isEmpty()) {
            fail(Failure::Unreadable,
                 QStringLiteral("a chunk of the server's answer cannot be read"));
            return false;
        }
        chunk_ = Chunk::Size;
        return true;
    }
    case Chunk::Trailer: {
        const std::optional<QByteArray> line = takeLine();
        // Trailer lines are counted against kTrailerLimit and skipped, never stored.
        trailerBytes_ += line ? line->size() + 2 : 0;
        if (trailerBytes_ + (line ? 0 : in_.size()) > kTrailerLimit) {
            fail(Failure::Unreadable,
                 QStringLiteral("the server's answer has more than 16 KiB of trailers"));
            return false;
        }
        if (!line)
            return false;
        if (line->isEmpty()) {
            bodyComplete();
            return false;
        }
        return true;
    }
    }
    return false;
}

void HttpExchange::bodyFailed() {
    // Only a body that passed the limit is AnswerTooLarge. Every other decoder failure is reported
    // as Unreadable, quoting the encoding.
    if (body_ && body_->state() == AnswerBody::State::TooLarge)
        fail(
            Failure::AnswerTooLarge,
            QStringLiteral("the server's answer is larger than %1 bytes").arg(limits_.answerLimit));
    else
        fail(Failure::Unreadable,
             QStringLiteral("the server's answer cannot be decoded (Content-Encoding \"%1\")")
                 .arg(loggable(header("Content-Encoding"))));
}

void HttpExchange::bodyComplete() {
    // finish() fails when a compressed body ends before its stream does.
    if (!body_->finish()) {
        bodyFailed();
        return;
    }
    result_ = Response();
    result_.status = status_;
    result_.body = body_->take();
    body_.reset();
    // The connection is kept only when a pool exists, the answer was HTTP/1.1 with its own length
    // or chunks, nothing was read past the body, the socket is still connected with nothing
    // waiting, and Connection does not hold "close".
    const bool keep = pool_ && http11_ && framing_ != Framing::UntilClose && in_.isEmpty() &&
                      socket_ && socket_->state() == QAbstractSocket::ConnectedState &&
                      socket_->bytesAvailable() == 0 && !listHolds(header("Connection"), "close");
    // The socket is pooled or aborted before finished() is emitted.
    releaseSocket(keep);
    complete();
}

void HttpExchange::redirect(const QByteArray& location) {
    // Location is resolved against the current URL, so a relative one works. Its fragment is
    // dropped.
    const QUrl target =
        request_.url.resolved(QUrl::fromEncoded(location.trimmed())).adjusted(QUrl::RemoveFragment);
    if (!target.isValid() || !isWebScheme(target)) {
        fail(Failure::RedirectRefused,
             QStringLiteral("the server redirected to an address that is not http or https"));
        return;
    }
    // The count covers the whole chain, because each redirect reuses this exchange.
    if (++redirects_ > kMaxRedirects) {
        fail(Failure::RedirectRefused,
             QStringLiteral("the server redirected more than %1 times").arg(kMaxRedirects));
        return;
    }
    const bool same = sameOrigin(request_.url, target);
    if (limits_.redirects == RedirectRule::SameOrigin && !same) {
        fail(Failure::RedirectRefused,
             QStringLiteral("the server redirected to another host, scheme or port"));
        return;
    }
    // A move from https to http is refused under either redirect rule.
    if (request_.url.scheme() == QLatin1String("https") &&
        target.scheme() == QLatin1String("http")) {
        fail(Failure::RedirectRefused, QStringLiteral("the server redirected from https to http"));
        return;
    }
    const auto named = [](const QByteArray& name) {
        return [name](const std::pair<QByteArray, QByteArray>& h) {
            return h.first.compare(name, Qt::CaseInsensitive) == 0;
        };
    };
    // Authorization is removed when the target is another origin, so it is sent only to the origin
    // that was given it.
    if (!same)
        request_.headers.removeIf(named("Authorization"));
    // 303 turns any method but HEAD into a GET without a body. 301 and 302 do so only for POST.
    // 307 and 308 keep both the method and the body.
    if ((status_ == 303 && request_.method != "HEAD") ||
        ((status_ == 301 || status_ == 302) && request_.method == "POST")) {
        request_.method = "GET";
        request_.body.reset();
        request_.headers.removeIf(named("Content-Type"));
    }
    // The redirect's own body is not read: its connection ends here.
    releaseSocket(false);
    request_.url = target;
    // The new target gets its own single retry and may use the pool again.
    retried_ = false;
    connectAndSend();
}

void HttpExchange::socketClosed() {
    if (phase_ == Phase::Done)
        return;
    // Reads what is still buffered, so an answer the server completed before closing is not lost.
    readSocket(); // what came before the close
    if (phase_ == Phase::Done)
        return;
    // For an UntilClose body, the close is its normal end.
    if (phase_ == Phase::Body && framing_ == Framing::UntilClose) {
        bodyComplete();
        return;
    }
    if (reused_ && !answerBegun_ && !retried_) {
        // The server closed a kept connection as the request went out: once more, on a new one.
        releaseSocket(false);
        // retried_ allows this at most once per target.
        retried_ = true;
        connectAndSend();
        return;
    }
    fail(Failure::ConnectionClosed,
         QStringLiteral("the connection closed before the answer was whole"));
}

void HttpExchange::socketFailed() {
    if (phase_ == Phase::Done || !socket_)
        return;
    const QAbstractSocket::SocketError error = socket_->error();
    // A close by the remote host is handled like the disconnected signal.
    if (error == QAbstractSocket::RemoteHostClosedError) {
        socketClosed();
        return;
    }
    // The same single retry as in socketClosed() applies here.
    if (reused_ && !answerBegun_ && !retried_) {
        releaseSocket(false);
        retried_ = true;
        connectAndSend();
        return;
    }
    switch (error) {
    case QAbstractSocket::ConnectionRefusedError:
        fail(Failure::ConnectionRefused, QStringLiteral("the connection was refused"));
        return;
    case QAbstractSocket::HostNotFoundError:
        fail(Failure::HostNotFound, QStringLiteral("the server's host name was not found"));
        return;
    case QAbstractSocket::SslHandshakeFailedError:
    case QAbstractSocket::SslInternalError:
    case QAbstractSocket::SslInvalidUserDataError: {
        QStringList why;
        if (auto* ssl = qobject_cast<QSslSocket*>(socket_))
            for (const QSslError& e : ssl->sslHandshakeErrors())
                why.append(e.errorString());
        // When no handshake errors are listed, the socket's own error text is used.
        if (why.isEmpty())
            why.append(socket_->errorString());
        fail(Failure::Tls, QStringLiteral("the secure connection (TLS) failed: ") +
                               why.join(QStringLiteral("; ")));
        return;
    }
    case QAbstractSocket::ProxyConnectionRefusedError:
    case QAbstractSocket::ProxyConnectionClosedError:
    case QAbstractSocket::ProxyConnectionTimeoutError:
    case QAbstractSocket::ProxyNotFoundError:
    case QAbstractSocket::ProxyProtocolError:
    case QAbstractSocket::ProxyAuthenticationRequiredError:
        fail(Failure::Unreachable, QStringLiteral("the network proxy could not be used"));
        return;
    default:
        fail(Failure::Unreachable,
             QStringLiteral("the network failed (socket error %1)").arg(int(error)));
        return;
    }
}

// Ends the exchange, and later calls do nothing. The socket is aborted, never pooled, and the
// partial body and buffered input are freed. The Response carries only the failure, the log text
// and the user text.
void HttpExchange::fail(Failure why, QString error) {
    if (phase_ == Phase::Done)
        return;
    releaseSocket(false);
    body_.reset();
    in_ = QByteArray();
    result_ = Response();
    result_.failure = why;
    result_.error = std::move(error);
    result_.userError = userTextOf(why, limits_);
    // Both timers count as a timeout.
    result_.timedOut = why == Failure::NoAnswerInTime || why == Failure::TooSlow;
    complete();
}

// Stopping both timers keeps either one from firing after the end.
void HttpExchange::complete() {
    phase_ = Phase::Done;
    idle_.stop();
    whole_.stop();
    emit finished();
}

// Disconnects the socket from this exchange's slots before pooling or aborting it, so its later
// signals never reach a finished exchange. With keep set but no pool, the socket is aborted.
void HttpExchange::releaseSocket(bool keep) {
    if (!socket_)
        return;
    QTcpSocket* socket = std::exchange(socket_, nullptr);
    socket->disconnect(this);
    if (keep && pool_) {
        pool_->give(origin(), socket);
        return;
    }
    socket->abort();
    socket->deleteLater();
}

} // namespace service
