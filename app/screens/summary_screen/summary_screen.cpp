/*
 * Drives the summary screen of one regulation: SummaryScreen::open makes a SummaryScreenState
 * owned by the navigator and pushes the page, which adopts it with adoptBy. loadSummary fetches
 * the regulation's /summary, keeps the answer's data object in summaryData_, and every property
 * getter reads from it through the summary_content functions. share and openFullText act on that
 * data; openFullText opens a regulation already in the store, or else downloads, saves and reloads
 * it, then replaces the page with the viewer. Both coroutines check a QPointer to the state after
 * each wait, because the page may destroy the state meanwhile.
 */
#include "screens/summary_screen/summary_screen.h"

#include "platform/share_sheet.h"
#include "platform/url_opener.h"
#include "providers/auth_provider.h"
#include "providers/database_provider.h"
#include "screens/page_navigation.h"
#include "screens/screen_services.h"
#include "screens/summary_screen/summary_content.h"
#include "screens/viewer_screen/viewer_screen.h"
#include "service/api_envelope.h"
#include "service/service_client.h"
#include "utils/async.h"
#include "utils/build_config.h"
#include "utils/failure_text.h"
#include "utils/json_text.h"
#include "widgets/messenger.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QJSEngine>
#include <QPointer>

#include <exception>
#include <stdexcept>

namespace {

// The service's path of one regulation, with the id as one path segment; throws when the id
// cannot be requested.
QString regulationPath(const QString& id, const service::ServiceClient* client) {
    const std::optional<QString> segment = service::pathSegment(id);
    // A missing client throws here as well, so callers may dereference the client after this
    // returns.
    if (!segment || !client)
        throw UserFailure(QStringLiteral("the regulation id cannot be requested"),
                          failure_text::invalidRegulationId());
    return QStringLiteral("/regulations/") + *segment;
}

// The answer's JSON object; throws when the body is not JSON or not an object.
boost::json::object parseAnswer(const QByteArray& body) {
    json_text::ParseError ec;
    boost::json::value v = json_text::parse(std::string_view(body.constData(), body.size()), ec);
    // Both parse failures map to the same user-facing notJson text; only the technical message
    // differs.
    if (ec)
        throw UserFailure("the answer is not JSON: " + ec.message(), failure_text::notJson());
    if (!v.is_object())
        throw UserFailure(QStringLiteral("the answer is not a JSON object"),
                          failure_text::notJson());
    return std::move(v.get_object());
}

// The "data" of an answer whose "success" is true, when it is there and not null.
const boost::json::value* successData(const boost::json::object& answer) {
    const boost::json::value* success = answer.if_contains("success");
    const boost::json::value* data = answer.if_contains("data");
    // A missing, non-boolean or false "success" gives nullptr, as does an absent or null "data";
    // callers treat each the same.
    if (success && success->is_bool() && success->get_bool() && data && !data->is_null())
        return data;
    return nullptr;
}

// The owner of a state made for a page until the page adopts it: the navigation, when it is an
// object (the application's navigator is).

} // namespace

// ---- SummaryScreen ----

QUrl SummaryScreen::pageUrl() {
    return QUrl(QStringLiteral("qrc:/qt/qml/Kavorind/screens/summary_screen/SummaryScreen.qml"));
}

SummaryScreenState* SummaryScreen::open(PageNavigation& navigation, QString regulationId,
                                        SummaryScreenState::Dependencies dependencies) {
    // Without a page stack nothing is created.
    if (!navigation.hasContext())
        return nullptr;
    // Until the page adopts it, the state belongs to the navigator.
    auto* state = new SummaryScreenState(std::move(regulationId), std::move(dependencies),
                                         navigation.pageOwner());
    // C++ ownership keeps the QML engine from garbage-collecting the state it receives as a
    // property; the parent set above, and later the page through adoptBy, decides its lifetime.
    QJSEngine::setObjectOwnership(state, QJSEngine::CppOwnership);
    QVariantMap properties;
    properties.insert(QStringLiteral("screenState"), QVariant::fromValue(state));
    if (!navigation.pushPage(pageUrl(), properties)) {
        // A failed push leaves the state with no page to adopt it, so it is freed here instead of
        // waiting for the navigator.
        delete state;
        return nullptr;
    }
    return state;
}

// ---- SummaryScreenState ----

SummaryScreenState::Dependencies
SummaryScreenState::Dependencies::of(const ScreenServices& services) {
    Dependencies d;
    d.client = services.client;
    DatabaseProvider* database = services.database;
    // The lambda returns the pointer captured at this call, so every later read sees the same
    // store or nullptr.
    d.database = [database] {
        return database;
    };
    AuthProvider* auth = services.auth;
    d.token = [auth] {
        // No auth provider or no session both give an empty token, which openFullText still
        // assigns as the bearer.
        return auth ? auth->token().value_or(QString()) : QString();
    };
    PageNavigation* navigation = services.navigation;
    d.replaceWithViewer = [navigation](Law law) {
        if (!navigation || !navigation->hasContext())
            return;
        // The page gives the state the application's services of its engine.
        auto* state = new ViewerScreenState(ViewerScreen(std::move(law)), navigation->pageOwner());
        QJSEngine::setObjectOwnership(state, QJSEngine::CppOwnership);
        QVariantMap properties;
        properties.insert(QStringLiteral("screenState"), QVariant::fromValue(state));
        // As in open, a refused replace frees the viewer state that no page will adopt.
        if (!navigation->replacePage(ViewerScreen::pageUrl(), properties))
            delete state;
    };
    d.messenger = services.messenger;
    return d;
}

SummaryScreenState::SummaryScreenState(QString regulationId, Dependencies dependencies,
                                       QObject* parent)
    : QObject(parent)
    , regulationId_(std::move(regulationId))
    , deps_(std::move(dependencies)) {}

void SummaryScreenState::adoptBy(QObject* page) {
    // A null page leaves the navigator as owner.
    if (page)
        setParent(page);
}

QString SummaryScreenState::summaryField(QString (*read)(const boost::json::object&)) const {
    return summaryData_ ? read(*summaryData_) : QString();
}

QVariantList SummaryScreenState::outlineLines() const {
    QVariantList out;
    if (!summaryData_)
        return out;
    for (const boost::json::value& entry : summary_content::outlineEntries(*summaryData_)) {
        // Safe to call get_object: outlineEntries keeps only objects.
        const summary_content::OutlineLine line = summary_content::outlineLine(entry.get_object());
        out.append(QVariantMap{{QStringLiteral("text"), line.text},
                               {QStringLiteral("indent"), line.indent},
                               {QStringLiteral("spaceAbove"), line.spaceAbove},
                               {QStringLiteral("size"), line.size},
                               {QStringLiteral("weight"), line.weight},
                               {QStringLiteral("teal"), line.teal}});
    }
    return out;
}

void SummaryScreenState::startLoadSummary() {
    async::startDetached(loadSummary(), QStringLiteral("Failed to load the summary: "));
}

QCoro::Task<void> SummaryScreenState::loadSummary() {
    // The previous flags are read first so each signal fires only on a real change; isLoading_
    // starts true, so the first load emits no loadingChanged here.
    const bool wasLoading = isLoading_;
    const bool hadError = errorMessage_.has_value();
    isLoading_ = true;
    errorMessage_.reset();
    if (!wasLoading)
        emit loadingChanged();
    if (hadError)
        emit errorMessageChanged();
    const QPointer<SummaryScreenState> self(this);
    QString failure;
    bool loaded = false;
    try {
        const QString path =
            regulationPath(regulationId_, deps_.client) + QStringLiteral("/summary");
        service::CallOptions options;
        options.timeout = deps_.summaryTimeout;
        const service::Response r = co_await deps_.client->get(path, options);
        // The page may have destroyed the state during the wait; nothing of it may be touched
        // then.
        if (!self)
            co_return;
        if (!r.answered())
            throw UserFailure(r.error, r.userError);
        if (r.status == 200) {
            const boost::json::object answer = parseAnswer(r.body);
            if (const boost::json::value* data = successData(answer)) {
                if (!data->is_object())
                    throw UserFailure(QStringLiteral("the summary is not a JSON object"),
                                      failure_text::notJson());
                summaryData_ = data->get_object();
                loaded = true;
            }
        }
        // Any answered request that did not give object data ends here, including a 200 whose
        // "success" is false. Example: a 404 sets "Gagal memuat ringkasan peraturan (Kode: 404)".
        // An earlier summary stays in summaryData_, so a failed retry keeps showing it.
        if (!loaded)
            errorMessage_ =
                QStringLiteral("Gagal memuat ringkasan peraturan (Kode: %1)").arg(r.status);
    } catch (const std::exception& e) {
        failure = failure_text::of(e);
    }
    // Also covers an exception thrown after the state was destroyed during the wait.
    if (!self)
        co_return;
    // A thrown failure replaces any error text set before it.
    if (!failure.isEmpty())
        errorMessage_ = QStringLiteral("Terjadi kesalahan koneksi: ") + failure;
    isLoading_ = false;
    // Signals follow the data: the summary first, then the error, then loading last, so
    // loadingChanged arrives after the other values are final.
    if (loaded)
        emit summaryChanged();
    if (errorMessage_)
        emit errorMessageChanged();
    emit loadingChanged();
}

QString SummaryScreenState::getShareUrl(const QString& source) const {
    if (!summaryData_)
        return QString();
    return summary_content::shareUrl(build_config::webPreviewBaseUrl(), regulationId_, source,
                                     *summaryData_);
}

void SummaryScreenState::share(const QString& source) {
    if (!summaryData_)
        return;
    // The link may be empty when the id cannot be a path segment; every channel still uses it. An
    // unknown source does nothing.
    const QString link = getShareUrl(source);
    if (source == u"whatsapp") {
        url_opener::launchOrLog(
            summary_content::whatsappUrl(build_config::whatsappSendUrl(), *summaryData_, link));
    } else if (source == u"twitter") {
        url_opener::launchOrLog(
            summary_content::tweetUrl(build_config::tweetIntentUrl(), *summaryData_, link));
    } else if (source == u"copy_link") {
        QGuiApplication::clipboard()->setText(link);
        if (deps_.messenger)
            deps_.messenger->showText(QStringLiteral("Tautan berhasil disalin ke clipboard!"),
                                      QColor(0xFF009688), 4000);
    } else if (source == u"app_share") {
        share_sheet::share(summary_content::universalShareText(*summaryData_, link), QString());
    }
}

const Law* SummaryScreenState::storedLaw() const {
    // The store is looked up at each call through the database function, which may be unset or
    // give nullptr.
    DatabaseProvider* db = deps_.database ? deps_.database() : nullptr;
    if (!db)
        return nullptr;
    for (const Law& law : db->laws())
        if (law.id == regulationId_)
            return &law;
    return nullptr;
}

void SummaryScreenState::setProgress(bool showing) {
    // Emits only on a change, so repeated calls with the same value are silent.
    if (progressShowing_ == showing)
        return;
    progressShowing_ = showing;
    emit progressChanged();
}

void SummaryScreenState::startOpenFullText() {
    async::startDetached(openFullText(), QStringLiteral("Failed to open the full text: "));
}

QCoro::Task<void> SummaryScreenState::openFullText() {
    if (progressShowing_)
        co_return; // the dialog covers the button; a second tap waits for the first
    // A stored regulation opens without any request or progress dialog.
    if (const Law* stored = storedLaw()) {
        if (deps_.replaceWithViewer)
            deps_.replaceWithViewer(Law(*stored));
        co_return;
    }
    // Shown before the try, so every failure path below can hide it again.
    setProgress(true);
    const QPointer<SummaryScreenState> self(this);
    // The store and the request outlive the screen: the save completes even when it closes.
    DatabaseProvider* db = deps_.database ? deps_.database() : nullptr;
    service::ServiceClient* client = deps_.client;
    const QString id = regulationId_;
    const std::function<void(Law)> replaceWithViewer = deps_.replaceWithViewer;
    const QPointer<Messenger> messenger(deps_.messenger);
    QString failure;
    try {
        const QString path = regulationPath(id, client);
        service::CallOptions options = service::CallOptions::regulationDownload();
        // The token is read before the wait, while deps_ is still reachable.
        if (deps_.token)
            options.bearer = deps_.token();
        const service::Response r = co_await client->get(path, options);
        // The dialog is hidden as soon as the answer arrives, before parsing, so the later failure
        // path calling setProgress(false) again is a no-op.
        if (self)
            self->setProgress(false);
        if (!r.answered())
            throw UserFailure(r.error, r.userError);
        const boost::json::object answer = parseAnswer(r.body);
        const boost::json::value* data = successData(answer);
        if (r.status == 200 && data) {
            if (!db)
                throw UserFailure(QStringLiteral("the regulation store is not available"),
                                  failure_text::unexpected());
            const QString jsonText = json_text::serialize(*data);
            // The save and reload use the copied store pointer and id and run even when the state
            // is gone; only the viewer replacement needs the state alive.
            co_await db->saveRegulation(jsonText, id);
            co_await db->loadDownloadedLaws();
            std::optional<Law> law;
            for (const Law& stored : db->laws())
                if (stored.id == id) {
                    law = stored;
                    break;
                }
            // Falls back to a law built from the answer when the reloaded list lacks the id, so
            // the viewer still opens.
            if (!law)
                law = Law::fromJson(*data);
            if (self && replaceWithViewer)
                replaceWithViewer(*law);
            co_return;
        }
        if (self && messenger) {
            // The envelope's own message is shown when it has one, else for example "Gagal memuat
            // naskah peraturan (404)".
            const ApiEnvelope envelope = ApiEnvelope::read(r.body);
            messenger->showFailure(envelope.messageOr(
                QStringLiteral("Gagal memuat naskah peraturan (%1)").arg(r.status)));
        }
    } catch (const std::exception& e) {
        failure = failure_text::of(e);
    }
    // Nothing is shown once the state is gone, and the messenger pointer is checked separately
    // because it may have been destroyed too.
    if (!failure.isEmpty() && self) {
        self->setProgress(false);
        if (messenger)
            messenger->showFailure(QStringLiteral("Gagal memuat peraturan: ") + failure);
    }
}
