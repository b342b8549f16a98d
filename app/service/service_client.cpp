#include "service/service_client.h"

#include "service/answer_body.h"
#include "service/reply_end.h"
#include "utils/build_config.h"
#include "utils/failure_text.h"

#include <QCoreApplication>
#include <QCoro/QCoroTask>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QSysInfo>
#include <QTimer>
#include <QUrl>

#include <algorithm>
#include <memory>

namespace service {

Query& Query::add(const QString& key, const QString& value) {
    items_.append({key, value});
    return *this;
}

QByteArray Query::encoded() const {
    QByteArray out;
    for (const auto& [key, value] : items_) {
        if (!out.isEmpty())
            out += '&';
        out += QUrl::toPercentEncoding(key);
        out += '=';
        out += QUrl::toPercentEncoding(value);
    }
    return out;
}

std::optional<QString> pathSegment(const QString& outsideId) {
    bool onlyDots = true;
    for (QChar c : outsideId)
        if (c != QLatin1Char('.'))
            onlyDots = false;
    if (onlyDots) // also the empty id
        return std::nullopt;
    return QString::fromLatin1(QUrl::toPercentEncoding(outsideId));
}

bool isUsableToken(const QString& token) {
    if (token.isEmpty())
        return false;
    return std::none_of(token.cbegin(), token.cend(),
                        [](QChar c) { return c.category() == QChar::Other_Control; });
}

CallOptions CallOptions::regulationDownload() {
    CallOptions options;
    options.answerLimit = kRegulationAnswerLimit;
    options.totalLimit = kRegulationTotalLimit;
    return options;
}

namespace {

// How much QtNetwork reads ahead of the client: it stops reading from the connection while this
// much is waiting, so a fast answer past its limit is stopped near the limit, not long after it.
constexpr qint64 kReadAhead = 256 * 1024;

struct ReplyDeleter {
    void operator()(QNetworkReply* reply) const {
        if (reply)
            reply->deleteLater();
    }
};

// "KAVOrind/1.0.9 (Debian GNU/Linux 12 bookworm)": the program, its version and the system.
QByteArray userAgent() {
    QByteArray system;
    for (char c : QSysInfo::prettyProductName().toLatin1())
        if (c >= 0x20 && c < 0x7F && c != '(' && c != ')' && c != '\\')
            system += c;
    return "KAVOrind/" + build_config::version().toLatin1() + " (" + system.simplified() + ')';
}

// One call's answer as it arrives, shared by the reply's handlers and the call.
struct Transfer {
    explicit Transfer(qint64 limit)
        : body(std::make_unique<AnswerBody>(limit))
        , limit(limit) {}

    std::unique_ptr<AnswerBody> body;
    qint64 limit;
    bool begun = false;
    Failure failure = Failure::None; // set by the client's own ending of the call
    std::function<void(qint64, qint64)> progress;

    // The answer's headers: a new body (a followed redirect brings new headers).
    void headersCame(QNetworkReply* reply) {
        body = std::make_unique<AnswerBody>(limit);
        begun = true;
        const QVariant length = reply->header(QNetworkRequest::ContentLengthHeader);
        if (!body->begin(reply->rawHeader("Content-Encoding"),
                         length.isValid() ? length.toLongLong() : -1))
            refuse(reply);
    }

    void read(QNetworkReply* reply) {
        if (failure != Failure::None)
            return;
        if (!begun)
            headersCame(reply);
        const QByteArray bytes = reply->readAll();
        if (failure != Failure::None)
            return;
        if (!body->append(bytes)) {
            refuse(reply);
            return;
        }
        if (progress && !bytes.isEmpty())
            progress(body->size(), body->expectedSize());
    }

    void refuse(QNetworkReply* reply) {
        end(reply, body->state() == AnswerBody::State::TooLarge ? Failure::AnswerTooLarge
                                                                : Failure::Unreadable);
    }

    // Ends the call: everything is set before abort(), which may hand the result on at once.
    void end(QNetworkReply* reply, Failure why) {
        if (failure != Failure::None || reply->isFinished())
            return;
        failure = why;
        body = std::make_unique<AnswerBody>(limit); // what came is released
        reply->abort();
    }
};

// True when the reply carries a whole answer of the service (any HTTP status), false when the
// transfer itself failed: the connection was refused or closed (also in the middle of an answer),
// a redirect went elsewhere, the deadline aborted it. QtNetwork reports 4xx and 5xx answers as
// content, protocol ("400") and server errors; the transfer's own failures are the network and
// proxy errors below 200.
bool carriesAnswer(const QNetworkReply* reply) {
    if (!reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).isValid())
        return false;
    const QNetworkReply::NetworkError e = reply->error();
    return e == QNetworkReply::NoError ||
           (e >= QNetworkReply::ContentAccessDenied && e != QNetworkReply::ContentReSendError);
}

Failure failureOf(QNetworkReply::NetworkError e) {
    switch (e) {
    case QNetworkReply::ConnectionRefusedError:
        return Failure::ConnectionRefused;
    case QNetworkReply::RemoteHostClosedError:
        return Failure::ConnectionClosed;
    case QNetworkReply::HostNotFoundError:
        return Failure::HostNotFound;
    case QNetworkReply::OperationCanceledError:
        return Failure::Cancelled;
    case QNetworkReply::SslHandshakeFailedError:
        return Failure::Tls;
    case QNetworkReply::InsecureRedirectError:
    case QNetworkReply::TooManyRedirectsError:
        return Failure::RedirectRefused;
    case QNetworkReply::ProtocolUnknownError:
        return Failure::InvalidAddress;
    case QNetworkReply::ProtocolFailure:
        return Failure::Unreadable;
    default:
        return Failure::Unreachable;
    }
}

// "30 seconds", "300 ms".
QString durationText(std::chrono::milliseconds d) {
    if (d.count() % 1000 == 0)
        return QStringLiteral("%1 seconds").arg(d.count() / 1000);
    return QStringLiteral("%1 ms").arg(d.count());
}

void setFailure(Response& r, Failure failure, QString error, QString userError) {
    r.failure = failure;
    r.error = std::move(error);
    r.userError = std::move(userError);
    r.timedOut = failure == Failure::NoAnswerInTime || failure == Failure::TooSlow;
}

// The user's text of a failure that QtNetwork reported.
QString userTextOf(Failure failure, std::chrono::milliseconds idle) {
    switch (failure) {
    case Failure::ConnectionRefused:
        return failure_text::connectionRefused();
    case Failure::ConnectionClosed:
        return failure_text::connectionClosed();
    case Failure::HostNotFound:
        return failure_text::hostNotFound();
    case Failure::Cancelled:
        return failure_text::cancelled();
    case Failure::Tls:
        return failure_text::tlsFailure();
    case Failure::RedirectRefused:
        return failure_text::redirectRefused();
    case Failure::InvalidAddress:
        return failure_text::invalidAddress();
    case Failure::Unreadable:
        return failure_text::notJson();
    case Failure::NoAnswerInTime:
        return failure_text::noAnswerInTime(idle);
    default:
        return failure_text::unreachable();
    }
}

} // namespace

ServiceClient::ServiceClient(QString baseUrl, QObject* parent)
    : QObject(parent)
    , baseUrl_(std::move(baseUrl))
    , userAgent_(userAgent())
    , network_(new QNetworkAccessManager(this)) {}

ServiceClient::~ServiceClient() = default;

void ServiceClient::abortAll() {
    for (QNetworkReply* reply : network_->findChildren<QNetworkReply*>(Qt::FindDirectChildrenOnly))
        if (reply->isRunning())
            reply->abort();
}

QString ServiceClient::baseUrl() const {
    return baseUrl_.isEmpty() ? build_config::apiBaseUrl() : baseUrl_;
}

QCoro::Task<Response> ServiceClient::get(QString path, CallOptions options) {
    co_return co_await send("GET", std::move(path), std::nullopt, std::move(options));
}

QCoro::Task<Response> ServiceClient::post(QString path, boost::json::object body,
                                          CallOptions options) {
    QByteArray json = QByteArray::fromStdString(boost::json::serialize(body));
    co_return co_await send("POST", std::move(path), std::move(json), std::move(options));
}

QCoro::Task<Response> ServiceClient::postJsonText(QString path, QByteArray json,
                                                  CallOptions options) {
    co_return co_await send("POST", std::move(path), std::move(json), std::move(options));
}

QCoro::Task<Response> ServiceClient::postEmpty(QString path, CallOptions options) {
    co_return co_await send("POST", std::move(path), std::nullopt, std::move(options));
}

QCoro::Task<Response> ServiceClient::put(QString path, boost::json::object body,
                                         CallOptions options) {
    QByteArray json = QByteArray::fromStdString(boost::json::serialize(body));
    co_return co_await send("PUT", std::move(path), std::move(json), std::move(options));
}

QCoro::Task<Response> ServiceClient::send(QByteArray method, QString path,
                                          std::optional<QByteArray> body, CallOptions options) {
    Response result;
    const bool withToken = isUsableToken(options.bearer);
    if (withToken)
        result.bearer = options.bearer;

    QByteArray address = baseUrl().toUtf8() + path.toUtf8();
    if (!options.query.isEmpty())
        address += '?' + options.query.encoded();
    const QUrl url = QUrl::fromEncoded(address, QUrl::StrictMode);
    if (!url.isValid() || url.isRelative()) {
        setFailure(result, Failure::InvalidAddress,
                   QStringLiteral("the service address is not valid"),
                   failure_text::invalidAddress());
        co_return result;
    }

    QNetworkRequest request(url);
    request.setAttribute(QNetworkRequest::RedirectPolicyAttribute,
                         QNetworkRequest::SameOriginRedirectPolicy);
    // Only the headers set here: no stored cookies go out, and no answer is cached.
    request.setAttribute(QNetworkRequest::CacheSaveControlAttribute, false);
    request.setAttribute(QNetworkRequest::CookieLoadControlAttribute, QNetworkRequest::Manual);
    request.setAttribute(QNetworkRequest::CookieSaveControlAttribute, QNetworkRequest::Manual);
    request.setRawHeader("User-Agent", userAgent_);
    request.setRawHeader("Accept-Language", "id");
    // Named here, the encodings are left to the client (AnswerBody), which counts the decoded
    // size as it inflates; QtNetwork would inflate a whole chunk at once, however far it expands.
    request.setRawHeader("Accept-Encoding", "gzip, deflate");
    if (withToken)
        request.setRawHeader("Authorization", "Bearer " + options.bearer.toUtf8());
    if (body)
        request.setHeader(QNetworkRequest::ContentTypeHeader,
                          QByteArrayLiteral("application/json"));
    else if (method != "GET")
        request.setHeader(QNetworkRequest::ContentLengthHeader, 0);

    std::unique_ptr<QNetworkReply, ReplyDeleter> reply;
    if (method == "GET")
        reply.reset(network_->get(request));
    else
        reply.reset(network_->sendCustomRequest(request, method, body.value_or(QByteArray())));
    QNetworkReply* raw = reply.get();
    raw->setReadBufferSize(kReadAhead);

    // The handlers share the transfer and the timers, which live as long as the reply: an abort()
    // may hand the result on before a handler has returned.
    auto transfer = std::make_shared<Transfer>(options.answerLimit);
    transfer->progress = std::move(options.progress);
    const std::chrono::milliseconds idleTime = options.timeout.value_or(defaultTimeout_);
    auto* idle = new QTimer(raw);
    idle->setSingleShot(true);
    connect(idle, &QTimer::timeout, raw,
            [raw, transfer] { transfer->end(raw, Failure::NoAnswerInTime); });
    connect(raw, &QNetworkReply::uploadProgress, idle, [idle] { idle->start(); });
    connect(raw, &QNetworkReply::metaDataChanged, raw, [raw, transfer, idle] {
        idle->start();
        transfer->headersCame(raw);
    });
    connect(raw, &QNetworkReply::readyRead, raw, [raw, transfer, idle] {
        idle->start();
        transfer->read(raw);
    });
    idle->start(idleTime);
    if (options.totalLimit) {
        auto* whole = new QTimer(raw);
        whole->setSingleShot(true);
        connect(whole, &QTimer::timeout, raw,
                [raw, transfer] { transfer->end(raw, Failure::TooSlow); });
        whole->start(*options.totalLimit);
    }

    co_await ReplyEnd(raw);
    idle->stop();

    if (transfer->failure == Failure::None && carriesAnswer(raw)) {
        transfer->read(raw);
        if (transfer->failure == Failure::None && !transfer->body->finish())
            transfer->failure = transfer->body->state() == AnswerBody::State::TooLarge
                                    ? Failure::AnswerTooLarge
                                    : Failure::Unreadable;
    }
    switch (transfer->failure) {
    case Failure::NoAnswerInTime:
        setFailure(result, Failure::NoAnswerInTime,
                   QStringLiteral("the server sent nothing for ") + durationText(idleTime),
                   failure_text::noAnswerInTime(idleTime));
        break;
    case Failure::TooSlow:
        setFailure(result, Failure::TooSlow,
                   QStringLiteral("the answer did not end within ") +
                       durationText(*options.totalLimit),
                   failure_text::tooSlow(*options.totalLimit));
        break;
    case Failure::AnswerTooLarge:
        setFailure(
            result, Failure::AnswerTooLarge,
            QStringLiteral("the server's answer is larger than %1 bytes").arg(options.answerLimit),
            failure_text::answerTooLarge(options.answerLimit));
        break;
    case Failure::Unreadable:
        setFailure(result, Failure::Unreadable,
                   QStringLiteral("the server's answer cannot be decoded (Content-Encoding \"%1\")")
                       .arg(QString::fromLatin1(raw->rawHeader("Content-Encoding"))),
                   failure_text::notJson());
        break;
    default:
        if (carriesAnswer(raw)) {
            result.status = raw->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
            result.body = transfer->body->take();
        } else {
            const Failure failure = failureOf(raw->error());
            QString error = raw->errorString();
            if (error.isEmpty())
                error = QStringLiteral("no answer from the server");
            setFailure(result, failure, std::move(error), userTextOf(failure, idleTime));
        }
        break;
    }
    co_return result;
}

} // namespace service
