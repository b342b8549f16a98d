#include "service/service_client.h"

#include "utils/build_config.h"

#include <QCoreApplication>
#include <QCoro/QCoroNetworkReply>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QTimer>
#include <QUrl>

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

namespace {

struct ReplyDeleter {
    void operator()(QNetworkReply* reply) const {
        if (reply)
            reply->deleteLater();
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

QString timeoutText(std::chrono::milliseconds timeout) {
    if (timeout.count() % 1000 == 0)
        return QStringLiteral("the server did not answer within %1 seconds")
            .arg(timeout.count() / 1000);
    return QStringLiteral("the server did not answer within %1 ms").arg(timeout.count());
}

} // namespace

ServiceClient::ServiceClient(QString baseUrl, QObject* parent)
    : QObject(parent)
    , baseUrl_(std::move(baseUrl))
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
    result.bearer = options.bearer;

    QByteArray address = baseUrl().toUtf8() + path.toUtf8();
    if (!options.query.isEmpty())
        address += '?' + options.query.encoded();
    const QUrl url = QUrl::fromEncoded(address, QUrl::StrictMode);
    if (!url.isValid() || url.isRelative()) {
        result.error = QStringLiteral("the service address is not valid");
        co_return result;
    }

    QNetworkRequest request(url);
    request.setAttribute(QNetworkRequest::RedirectPolicyAttribute,
                         QNetworkRequest::SameOriginRedirectPolicy);
    // Only the headers set here: no stored cookies go out, and no answer is cached.
    request.setAttribute(QNetworkRequest::CacheSaveControlAttribute, false);
    request.setAttribute(QNetworkRequest::CookieLoadControlAttribute, QNetworkRequest::Manual);
    request.setAttribute(QNetworkRequest::CookieSaveControlAttribute, QNetworkRequest::Manual);
    if (!options.bearer.isEmpty())
        request.setRawHeader("Authorization", "Bearer " + options.bearer.toUtf8());
    if (body)
        request.setHeader(QNetworkRequest::ContentTypeHeader,
                          QByteArrayLiteral("application/json"));

    std::unique_ptr<QNetworkReply, ReplyDeleter> reply;
    if (method == "GET")
        reply.reset(network_->get(request));
    else if (body)
        reply.reset(network_->sendCustomRequest(request, method, *body));
    else
        reply.reset(network_->sendCustomRequest(request, method));

    // The hard deadline: abort() ends the transfer even while data still arrives.
    bool timedOut = false;
    QTimer deadline;
    deadline.setSingleShot(true);
    QNetworkReply* raw = reply.get();
    connect(&deadline, &QTimer::timeout, raw, [raw, &timedOut] {
        if (raw->isFinished())
            return;
        timedOut = true;
        raw->abort();
    });
    const std::chrono::milliseconds timeout = options.timeout.value_or(defaultTimeout_);
    deadline.start(timeout);

    co_await raw;
    deadline.stop();

    if (timedOut) {
        result.timedOut = true;
        result.error = timeoutText(timeout);
    } else if (carriesAnswer(raw)) {
        result.status = raw->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
        result.body = raw->readAll();
    } else {
        result.error = raw->errorString();
        if (result.error.isEmpty())
            result.error = QStringLiteral("no answer from the server");
    }
    co_return result;
}

} // namespace service
