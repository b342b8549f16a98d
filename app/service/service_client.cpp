/*
 * Turns each call of the service client into one HttpExchange. send() joins the base address, the
 * path and the encoded query, and refuses an address that is not valid or not absolute. It then
 * adds the fixed headers, plus the bearer and the content type when they apply, and hands the
 * request, its limits and the client's connection pool to a new exchange. get, post, postJsonText,
 * postEmpty and put only choose the method and serialise the body before awaiting send(). The
 * helpers above it build query strings and path segments and check tokens.
 */
#include "service/service_client.h"

#include "service/http_exchange.h"
#include "utils/build_config.h"
#include "utils/failure_text.h"

#include <QCoreApplication>
#include <QCoro/QCoroTask>
#include <QPointer>
#include <QSysInfo>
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
    // The loop leaves onlyDots true when every character is a dot, and also for the empty id: ".."
    // is refused, while "..a" is kept as "..a", dots being unreserved.
    bool onlyDots = true;
    for (QChar c : outsideId)
        if (c != QLatin1Char('.'))
            onlyDots = false;
    if (onlyDots) // also the empty id
        return std::nullopt;
    // Percent-encoding yields only ASCII, so fromLatin1 loses nothing; "a/b" becomes "a%2Fb".
    return QString::fromLatin1(QUrl::toPercentEncoding(outsideId));
}

bool isUsableToken(const QString& token) {
    if (token.isEmpty())
        return false;
    // Any character of category Other_Control (CR, LF and tab among them) makes the whole token
    // unusable.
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

// "KAVOrind/1.0.9 (Debian GNU/Linux 12 bookworm)": the program, its version and the system.
QByteArray userAgent() {
    QByteArray system;
    // Keeps only printable ASCII without parentheses or backslashes, which would break the
    // parenthesised comment; simplified() then collapses runs of blanks.
    for (char c : QSysInfo::prettyProductName().toLatin1())
        if (c >= 0x20 && c < 0x7F && c != '(' && c != ')' && c != '\\')
            system += c;
    return "KAVOrind/" + build_config::version().toLatin1() + " (" + system.simplified() + ')';
}

} // namespace

ServiceClient::ServiceClient(QString baseUrl, QObject* parent)
    : QObject(parent)
    , baseUrl_(std::move(baseUrl))
    , userAgent_(userAgent())
    , pool_(new ConnectionPool(this)) {}

ServiceClient::~ServiceClient() = default;

void ServiceClient::abortAll() {
    const QList<HttpExchange*> running = findChildren<HttpExchange*>(Qt::FindDirectChildrenOnly);
    // Guarded pointers let the loop skip an exchange that is gone by the time its turn comes;
    // finished ones are left alone.
    QList<QPointer<HttpExchange>> calls(running.begin(), running.end());
    for (const QPointer<HttpExchange>& call : calls)
        if (call && !call->isFinished())
            call->abort(Failure::Cancelled);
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
    // Decided once, so the Authorization header and result.bearer always agree.
    const bool withToken = isUsableToken(options.bearer);
    QByteArray address = baseUrl().toUtf8() + path.toUtf8();
    if (!options.query.isEmpty())
        address += '?' + options.query.encoded();
    // In StrictMode a malformed escape in the path or query makes the URL invalid, and a base
    // address without a scheme leaves it relative; either way the call ends with InvalidAddress
    // before any exchange exists.
    const QUrl url = QUrl::fromEncoded(address, QUrl::StrictMode);
    if (!url.isValid() || url.isRelative()) {
        Response result;
        result.failure = Failure::InvalidAddress;
        result.error = QStringLiteral("the service address is not valid");
        result.userError = failure_text::invalidAddress();
        co_return result;
    }

    HttpRequest request;
    request.method = std::move(method);
    request.url = url;
    // Only these headers: no cookies go out, and no answer is cached.
    request.headers = {{"User-Agent", userAgent_},
                       {"Accept-Language", "id"},
                       // Named here, the encodings are decoded by the exchange (AnswerBody),
                       // which counts the decoded size as it inflates.
                       {"Accept-Encoding", "gzip, deflate"}};
    if (withToken)
        request.headers.append({QByteArray("Authorization"), "Bearer " + options.bearer.toUtf8()});
    if (body)
        request.headers.append({QByteArray("Content-Type"), QByteArray("application/json")});
    request.body = std::move(body);

    ExchangeLimits limits;
    limits.answerLimit = options.answerLimit;
    limits.idle = options.timeout.value_or(defaultTimeout_);
    limits.total = options.totalLimit;
    // SameOrigin whatever the options say, so the bearer header never follows a redirect to
    // another scheme, host or port.
    limits.redirects = RedirectRule::SameOrigin;
    limits.progress = std::move(options.progress);

    // The client is the parent, which is how abortAll() finds the exchange among its direct
    // children.
    const QPointer<HttpExchange> exchange(
        new HttpExchange(std::move(request), std::move(limits), pool_, this));
    exchange->start();
    co_await ExchangeEnd(exchange.data());
    // The client (the exchange's parent) outlives every call it was asked for.
    Response result = exchange->takeResult();
    // deleteLater rather than delete, because this coroutine is resumed from inside the exchange's
    // finished() handler.
    exchange->deleteLater();
    // Only a call that actually sent a token reports it back; an unusable token leaves bearer
    // empty.
    if (withToken)
        result.bearer = options.bearer;
    co_return result;
}

} // namespace service
