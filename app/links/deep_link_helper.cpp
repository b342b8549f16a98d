/*
 * Turns incoming links into navigation. initialize, which runs once, registers the URL scheme,
 * routes a link found among the start-up arguments, then subscribes to the link source and routes
 * its initial link. Each link is routed by a detached coroutine that maps the URI to an action,
 * may read the linked regulation ahead while the store is busy, sleeps until the arrival time plus
 * routeDelay and, for the start link, waits up to 30 seconds for a navigator, then opens a
 * summary, a named route or the viewer. The viewer looks in the store first and falls back to the
 * service; waitingCount_ and startLinkRouted report progress.
 */
#include "links/deep_link_helper.h"

#include "platform/link_source.h"
#include "providers/database_provider.h"
#include "screens/page_navigation.h"
#include "service/api_envelope.h"
#include "service/service_client.h"
#include "utils/async.h"
#include "utils/debug_log.h"
#include "utils/ecma_regex.h"
#include "utils/failure_text.h"
#include "utils/json_text.h"
#include "widgets/messenger.h"

#include <QPointer>
#include <QScopeGuard>
#include <QUrlQuery>

#include <exception>
#include <stdexcept>

namespace {

// How long the link among the start-up arguments waits for the navigator after its delay, and
// how often it looks.
constexpr std::chrono::seconds kStartLinkNavigatorWait{30};
// With the 30 second wait this allows up to 30000 / 20 = 1500 looks for the navigator.
constexpr std::chrono::milliseconds kNavigatorLookInterval{20};

// An empty id also counts, since the loop never runs; idAfter tests emptiness first, so this
// refuses ids such as "." or "..".
bool onlyDots(const QString& id) {
    for (const QChar c : id)
        if (c != u'.')
            return false;
    return true;
}

// The HTTP status goes into the user's text, e.g. 404 gives "(Kode: 404)".
QString refusedMessage(int status) {
    return QStringLiteral("Gagal memuat peraturan (Kode: %1)").arg(status);
}

// The id after a route prefix, trimmed; nullopt when nothing usable is left.
std::optional<QString> idAfter(const QString& path, QLatin1String prefix) {
    // For example "/preview/ abc " gives "abc", while "/preview/..." and "/preview/" give nullopt.
    const QString id = ecmaTrim(path.mid(prefix.size()));
    if (id.isEmpty() || onlyDots(id))
        return std::nullopt;
    return id;
}

} // namespace

DeepLinkHelper::DeepLinkHelper(Dependencies dependencies, QObject* parent)
    : QObject(parent)
    , deps_(std::move(dependencies)) {}

QCoro::Task<void> DeepLinkHelper::initialize(QStringList args) {
    if (initialized_)
        co_return;
    initialized_ = true;
    source_ = deps_.linkSource;

    registerUrlScheme();

    // The start link is marked pending so startLinkRouted fires once its routing ends; its arrival
    // is the process start when processStart reports one, else now, so the delay counts from the
    // program's start.
    if (const std::optional<QUrl> link = linkArgument(args)) {
        const auto started = deps_.processStart ? deps_.processStart() : std::nullopt;
        startLinkPending_ = true;
        startRouting(*link, started.value_or(std::chrono::steady_clock::now()), true);
    }

    if (!source_)
        co_return;
    connect(source_, &LinkSource::linkReceived, this, [this](const QUrl& uri) { handleUri(uri); });
    connect(source_, &LinkSource::streamError, this, [](const QString& error) {
        debug_log::failure(lcLinks(), QStringLiteral("DeepLink stream error: ") + error);
    });

    // This object may be destroyed while getInitialLink is awaited; a thrown failure is only
    // logged.
    const QPointer<DeepLinkHelper> self(this);
    std::optional<QUrl> initial;
    QString failure;
    try {
        initial = co_await source_->getInitialLink();
    } catch (const std::exception& e) {
        failure = QString::fromUtf8(e.what());
    }
    if (!failure.isEmpty())
        debug_log::failure(lcLinks(), QStringLiteral("DeepLink getInitialLink error: ") + failure);
    if (self && initial)
        handleUri(*initial);
}

void DeepLinkHelper::registerUrlScheme() {
    if (!deps_.registerScheme)
        return;
    try {
        deps_.registerScheme();
    } catch (const std::exception& e) {
        debug_log::failure(lcLinks(), QStringLiteral("Failed to register Windows protocol: ") +
                                          QString::fromUtf8(e.what()));
    }
}

std::optional<QUrl> DeepLinkHelper::linkArgument(const QStringList& args) {
    for (const QString& arg : args) {
        // Only these three schemes count; the first argument that also parses as a valid URL wins
        // and later ones are ignored.
        if (!arg.startsWith(QLatin1String("kavorind://")) &&
            !arg.startsWith(QLatin1String("https://")) && !arg.startsWith(QLatin1String("http://")))
            continue;
        // As forgiving as the platform's link source: a blank, "|" or a letter outside ASCII is
        // taken as the character it stands for.
        const QUrl url(arg, QUrl::TolerantMode);
        if (url.isValid())
            return url;
    }
    return std::nullopt;
}

QString DeepLinkHelper::routePath(const QUrl& uri) {
    const QString path = uri.path(QUrl::FullyDecoded);
    const QString host = uri.host(QUrl::FullyDecoded);
    if (uri.scheme() == QLatin1String("kavorind") && !host.isEmpty() && !host.contains(u'.'))
        return u'/' + host + path;
    return path;
}

DeepLinkAction DeepLinkHelper::actionFor(const QUrl& uri) {
    const QString path = routePath(uri);
    static const QLatin1String preview("/preview/");
    static const QLatin1String viewer("/viewer/");
    if (path.startsWith(preview)) {
        if (const auto id = idAfter(path, preview))
            return {DeepLinkAction::Kind::Summary, *id, std::nullopt};
        return {};
    }
    if (path.startsWith(viewer)) {
        const auto id = idAfter(path, viewer);
        if (!id)
            return {};
        std::optional<QString> focus;
        const QUrlQuery query(uri);
        // An absent focus stays nullopt, while "?focus=" gives an empty string.
        if (query.hasQueryItem(QStringLiteral("focus")))
            focus = query.queryItemValue(QStringLiteral("focus"), QUrl::FullyDecoded);
        return {DeepLinkAction::Kind::Viewer, *id, focus};
    }
    // These routes match exactly: "/settings/" or "/settings/x" fall through to the default
    // action.
    for (const char* route : {"/pustaka", "/settings", "/bookmarks", "/annotations"})
        if (path == QLatin1String(route))
            return {DeepLinkAction::Kind::Route, path, std::nullopt};
    return {};
}

void DeepLinkHelper::handleUri(QUrl uri) {
    handleUri(std::move(uri), std::chrono::steady_clock::now());
}

void DeepLinkHelper::handleUri(QUrl uri, std::chrono::steady_clock::time_point arrival) {
    startRouting(std::move(uri), arrival, false);
}

void DeepLinkHelper::startRouting(QUrl uri, std::chrono::steady_clock::time_point arrival,
                                  bool atStart) {
    // The routing coroutine runs detached; anything it throws is reported with this prefix.
    async::startDetached(route(std::move(uri), arrival, atStart),
                         QStringLiteral("DeepLink routing error: "));
}

bool DeepLinkHelper::hasContext() const {
    return deps_.navigator && deps_.navigator->hasContext();
}

QCoro::Task<DeepLinkHelper::ReadAhead> DeepLinkHelper::readAhead(DeepLinkAction action) {
    const QPointer<DeepLinkHelper> self(this);
    ReadAhead ahead;
    // The regulation is looked up by the action's id; the viewer is prepared only when it was
    // found and this helper still exists.
    ahead.law = co_await deps_.database->readStoredRegulation(action.target);
    if (self && ahead.law && deps_.prepareViewer)
        ahead.viewer = deps_.prepareViewer(*ahead.law, action.focus);
    co_return ahead;
}

void DeepLinkHelper::startLinkSettled() {
    // Several paths call this (the scope guard, and openViewer before a scan wait or a fetch); the
    // flag makes startLinkRouted fire at most once per start link.
    if (!startLinkPending_)
        return;
    startLinkPending_ = false;
    emit startLinkRouted();
}

QCoro::Task<void> DeepLinkHelper::route(QUrl uri, std::chrono::steady_clock::time_point arrival,
                                        bool atStart) {
    debug_log::line(lcLinks(), QStringLiteral("Received Deep Link URI: ") + uri.toString());
    const QPointer<DeepLinkHelper> self(this);
    // However its routing ends, the start link is then routed.
    const auto routed = qScopeGuard([self, atStart] {
        if (atStart && self)
            self->startLinkSettled();
    });
    const DeepLinkAction action = actionFor(uri);
    // While the store loads, the wait is spent reading the linked regulation's own file and
    // making its viewer (both end on their own when the link is dropped).
    OwnFileRead ownFile;
    // Only viewer links read ahead, and only while the store is not idle; otherwise openViewer
    // looks the regulation up itself.
    if (action.kind == DeepLinkAction::Kind::Viewer && deps_.database && !deps_.database->isIdle())
        ownFile.emplace(readAhead(action));
    // For example, with a 500 ms routeDelay, a start link whose process began 200 ms ago sleeps
    // about 300 ms more.
    co_await async::sleepUntil(arrival + deps_.routeDelay);
    // The link the program was started with is not lost when the root takes longer to make than
    // the delay (a loaded or slow machine): it waits for the navigator, looked for again and again.
    const auto givingUp = std::chrono::steady_clock::now() + kStartLinkNavigatorWait;
    // Only the start link loops; it stops once this helper is gone, the navigator has a context,
    // or the deadline passes.
    while (atStart && self && !hasContext() && std::chrono::steady_clock::now() < givingUp)
        co_await async::sleepUntil(std::chrono::steady_clock::now() + kNavigatorLookInterval);
    // A link that still finds no navigator context is dropped without a message.
    if (!self || !hasContext())
        co_return;
    switch (action.kind) {
    case DeepLinkAction::Kind::Summary:
        if (deps_.openSummary)
            deps_.openSummary(action.target);
        break;
    case DeepLinkAction::Kind::Viewer:
        co_await openViewer(action.target, action.focus, std::move(ownFile));
        break;
    case DeepLinkAction::Kind::Route:
        deps_.navigator->pushNamed(action.target);
        break;
    case DeepLinkAction::Kind::None:
        break;
    }
}

void DeepLinkHelper::setWaiting(bool waiting) {
    // Viewer links can overlap: the indicator stays up until the last fetch has ended.
    const bool before = waitingCount_ > 0;
    // For two overlapping fetches the count goes 0, 1, 2, 1, 0, and waitingChanged is emitted only
    // on the first and last step.
    waitingCount_ += waiting ? 1 : -1;
    if (before != (waitingCount_ > 0))
        emit waitingChanged();
}

QCoro::Task<void> DeepLinkHelper::openViewer(QString id, std::optional<QString> focus) {
    co_await openViewer(std::move(id), std::move(focus), OwnFileRead());
}

QCoro::Task<void> DeepLinkHelper::openViewer(QString id, std::optional<QString> focus,
                                             OwnFileRead ownFile) {
    const QPointer<DeepLinkHelper> self(this);
    DatabaseProvider* db = deps_.database;
    std::optional<Law> law;
    std::unique_ptr<PreparedPage> prepared;
    // A read started ahead is awaited first, so its regulation and prepared page are used instead
    // of a second lookup.
    if (ownFile) {
        ReadAhead ahead = co_await std::move(*ownFile);
        law = std::move(ahead.law);
        prepared = std::move(ahead.viewer);
    }
    if (!self)
        co_return;
    if (!law && db) {
        // A link can come in while the first scan of the folder still runs, and the regulation
        // may be stored under another file name: wait for the scan, so that a stored regulation
        // opens without the service, also offline. (The window of a start link does not wait
        // for the scan.)
        if (!db->isIdle())
            startLinkSettled();
        co_await db->waitUntilIdle();
        if (!self)
            co_return;
        // The first stored regulation with a matching id is taken.
        for (const Law& stored : db->laws())
            if (stored.id == id) {
                law = stored;
                break;
            }
    }

    if (!law) {
        QString failure;
        QString userFailure;
        bool waitingHere = false;
        try {
            const std::optional<QString> segment = service::pathSegment(id);
            // An id that cannot become a path segment, or a missing client, fails before any
            // indicator is raised.
            if (!segment || !deps_.client)
                throw UserFailure(QStringLiteral("the regulation id cannot be requested"),
                                  failure_text::invalidRegulationId());
            setWaiting(true);
            // waitingHere records that this call raised the indicator, so the failure path lowers
            // it only if it is still raised.
            waitingHere = true;
            startLinkSettled();
            const QString path = QStringLiteral("/regulations/") + *segment;
            service::CallOptions options = service::CallOptions::regulationDownload();
            options.timeout = deps_.fetchTimeout;
            const service::Response r = co_await deps_.client->get(path, options);
            if (!self)
                co_return;
            setWaiting(false);
            waitingHere = false;
            if (!r.answered())
                throw UserFailure(r.error, r.userError);
            // An answered non-200 status shows a message but is neither thrown nor logged.
            if (r.status != 200) {
                if (hasContext() && deps_.messenger)
                    deps_.messenger->showFailure(refusedMessage(r.status));
                co_return;
            }
            json_text::ParseError ec;
            const boost::json::value body =
                json_text::parse(std::string_view(r.body.constData(), r.body.size()), ec);
            if (ec)
                throw UserFailure("the answer is not JSON: " + ec.message(),
                                  failure_text::notJson());
            const boost::json::value* payload = &body;
            // The regulation is taken from "data" when non-null, else from "regulation", else the
            // body itself; e.g. {"data": null, "regulation": {...}} uses "regulation".
            if (const boost::json::object* o = body.if_object()) {
                // A refusal, not an empty regulation.
                const boost::json::value* success = o->if_contains("success");
                if (success && success->is_bool() && !success->get_bool()) {
                    if (hasContext() && deps_.messenger)
                        deps_.messenger->showFailure(
                            ApiEnvelope::read(r.body).messageOr(refusedMessage(r.status)));
                    co_return;
                }
                const boost::json::value* data = o->if_contains("data");
                const boost::json::value* regulation = o->if_contains("regulation");
                if (data && !data->is_null())
                    payload = data;
                else if (regulation && !regulation->is_null())
                    payload = regulation;
            }
            if (!payload->is_object())
                throw UserFailure(QStringLiteral("the regulation is not a JSON object"),
                                  failure_text::invalidRegulation());
            law = Law::fromJson(payload->get_object());
        } catch (const std::exception& e) {
            failure = QString::fromUtf8(e.what());
            userFailure = failure_text::of(e);
        }
        if (!failure.isEmpty()) {
            debug_log::failure(lcLinks(),
                               QStringLiteral("Error opening viewer via DeepLink: ") + failure);
            if (waitingHere && self)
                setWaiting(false);
            if (self && hasContext() && deps_.messenger)
                deps_.messenger->showFailure(
                    QStringLiteral("Terjadi kesalahan saat membuka link: ") + userFailure);
            co_return;
        }
    }
    if (!self || !law || !hasContext())
        co_return;
    // A prepared page that pushes itself ends the routing; otherwise the openViewer dependency
    // opens the regulation with its focus.
    if (prepared && prepared->push())
        co_return;
    if (deps_.openViewer)
        deps_.openViewer(*law, focus);
}
