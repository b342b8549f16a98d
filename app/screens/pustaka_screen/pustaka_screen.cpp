/*
 * Holds the online catalogue screen's state. start() fetches the categories and a first page. A
 * search text, a chip or retry() asks for a new first page. A scroll near the end runs
 * loadNextPage(), which raises currentPage_ before fetchRegulations(true). Each catalogue request
 * takes a new number, and only the latest one's answer is applied. Flag changes are published by
 * comparing a Flags snapshot in announce(). A download runs detached: it feeds progress into the
 * list model, saves the answer's data into the store, writes activity entries and shows messages
 * while the screen is open.
 */
#include "screens/pustaka_screen/pustaka_screen.h"

#include "providers/auth_provider.h"
#include "providers/database_provider.h"
#include "screens/pustaka_screen/catalogue_categories.h"
#include "screens/screen_services.h"
#include "service/api_envelope.h"
#include "service/service_client.h"
#include "utils/async.h"
#include "utils/debug_log.h"
#include "utils/failure_text.h"
#include "utils/json_text.h"
#include "widgets/messenger.h"

#include <boost/json.hpp>

namespace {

// The activity details shared by every download entry: the entry's id and title. Error entries add
// an "error" field to the returned object.
boost::json::object downloadDetails(const CatalogueEntry& entry) {
    boost::json::object details;
    details["regulationId"] = json_text::toJson(entry.id());
    details["title"] = json_text::toJson(entry.title());
    return details;
}

// Logging never holds up or fails a download. Without an account holder nothing is logged, and a
// failed write goes only to startDetached with the given prefix.
void logActivity(AuthProvider* auth, const QString& action, boost::json::object details) {
    if (auth)
        async::startDetached(auth->logActivity(action, std::move(details)),
                             QStringLiteral("Failed to log activity: "));
}

} // namespace

// The model is this object's child and lives as long as it does. Until attach() runs, deps_ is all
// null and each request method returns at once.
PustakaScreenState::PustakaScreenState(QObject* parent)
    : QObject(parent)
    , entries_(new CatalogueListModel(this)) {}

// Runs the QML constructor first, then attaches the given services, so classBegin() is not needed.
PustakaScreenState::PustakaScreenState(Dependencies dependencies, QObject* parent)
    : PustakaScreenState(parent) {
    attach(dependencies);
}

// Without ScreenServices deps_ stays null and the screen does nothing. The braces follow the field
// order of Dependencies: store, auth, client, messenger.
void PustakaScreenState::classBegin() {
    if (const ScreenServices* s = ScreenServices::of(this))
        attach({s->database, s->auth, s->client, s->messenger});
}

// The model reads its stored-copy marks from this store, so it must follow deps_.
void PustakaScreenState::attach(Dependencies dependencies) {
    deps_ = dependencies;
    entries_->setStore(deps_.store);
}

PustakaScreenState::~PustakaScreenState() = default;

// started_ makes repeated calls harmless and also opens onScroll().
void PustakaScreenState::start() {
    if (started_)
        return;
    started_ = true;
    async::startDetached(fetchCategories());
    async::startDetached(fetchRegulations());
}

// A fetch starts even when the text is unchanged; only the signal depends on a change. Each
// keystroke's request outdates the one before, so earlier answers are dropped.
void PustakaScreenState::setSearchQuery(const QString& text) {
    const bool other = searchQuery_ != text;
    searchQuery_ = text;
    if (other)
        emit searchQueryChanged();
    async::startDetached(fetchRegulations());
}

// Closing with an empty text still asks for a first page but emits no searchQueryChanged.
// searchingChanged is emitted on every call.
void PustakaScreenState::toggleSearch() {
    if (isSearching_) {
        const bool cleared = !searchQuery_.isEmpty();
        searchQuery_.clear();
        async::startDetached(fetchRegulations());
        isSearching_ = false;
        if (cleared)
            emit searchQueryChanged();
    } else {
        isSearching_ = true;
    }
    emit searchingChanged();
}

void PustakaScreenState::selectJenis(const QString& label) {
    const bool other = selectedJenis_ != label;
    selectedJenis_ = label;
    if (other)
        emit selectedJenisChanged();
    async::startDetached(fetchRegulations());
}

// currentPage and hasMore share pagingChanged, so one emit covers a change to either or both.
void PustakaScreenState::announce(const Flags& before) {
    if (isLoading_ != before.loading)
        emit loadingChanged();
    if (isLoadingMore_ != before.loadingMore)
        emit loadingMoreChanged();
    if (currentPage_ != before.page || hasMore_ != before.hasMore)
        emit pagingChanged();
    if (isUnreachable_ != before.unreachable)
        emit reachabilityChanged();
}

QCoro::Task<void> PustakaScreenState::fetchRegulations(bool isLoadMore) {
    const QPointer<PustakaScreenState> self(this);
    service::ServiceClient* client = deps_.client;
    if (!client)
        co_return; // a screen given no services does nothing
    // The number is taken before any wait, and next pages count too. Example: request 3 asks for
    // page 2, then a keystroke starts request 4; page 2's answer finds 3 != 4 and is dropped.
    const quint64 request = ++latestPageRequest_;
    // A first page clears the list at once, so old results never show under a new search or chip.
    if (!isLoadMore) {
        const Flags before = flags();
        isLoading_ = true;
        currentPage_ = 1;
        hasMore_ = true;
        isUnreachable_ = false;
        entries_->clear();
        announce(before);
    }
    // For a next page, loadNextPage() has already raised currentPage_.
    const int page = currentPage_;
    service::CallOptions options;
    options.query = catalogue::pageQuery(page, searchQuery_, selectedJenis_);
    const service::Response r = co_await client->get(QStringLiteral("/regulations"), options);
    // An answer to a request that a newer one has replaced (or of a closed screen) is dropped;
    // the newer request ends the loading.
    if (!self || request != self->latestPageRequest_)
        co_return;

    // The snapshot is taken after the wait, so announce() reports only what this answer changes.
    const Flags before = flags();
    bool applied = false;
    // A missing answer throws and is logged. A non-200 status or an unreadable page leaves applied
    // false without a log line.
    try {
        if (!r.answered())
            throw CatalogueError(r.error.toStdString());
        if (r.status == 200) {
            if (const std::optional<catalogue::Page> answer = catalogue::readPage(r.body)) {
                if (isLoadMore)
                    entries_->append(answer->entries);
                else
                    entries_->replace(answer->entries);
                // hasMore_ is only cleared here. Only a first-page request sets it back to true.
                if (!answer->hasMore)
                    hasMore_ = false;
                applied = true;
            }
        }
    } catch (const std::exception& e) {
        debug_log::failure(lcScreens(), QStringLiteral("Failed fetching regulations: ") +
                                            QString::fromUtf8(e.what()));
    }
    // A next page that did not come is asked for again at the next scroll to the end.
    if (isLoadMore && !applied && currentPage_ > 1)
        --currentPage_;
    // Only a first page with no answer at all marks the service unreachable. An error status
    // leaves an empty list with isUnreachable false.
    if (!isLoadMore && !r.answered())
        isUnreachable_ = true;
    // Both flags are cleared whatever the request kind. If a first page replaced a running next
    // page, the newer request is the one that clears isLoadingMore_.
    isLoading_ = false;
    isLoadingMore_ = false;
    announce(before);
}

// Same as a first-page fetch, with the current search text and chip.
void PustakaScreenState::retry() {
    async::startDetached(fetchRegulations());
}

// On failure (nullopt) the default categories stay. "All" is prepended, and the signal is emitted
// only when the resulting list differs from the current one.
QCoro::Task<void> PustakaScreenState::fetchCategories() {
    const QPointer<PustakaScreenState> self(this);
    const std::optional<QStringList> names = co_await catalogue::fetchCategories(
        deps_.client, this, QStringLiteral("Failed to fetch categories from CMS: "));
    if (!self || !names)
        co_return;
    QStringList categories = QStringList{QStringLiteral("All")} + *names;
    if (categories == categories_)
        co_return;
    categories_ = std::move(categories);
    emit categoriesChanged();
}

// Example: with maxScrollExtent 1000, an offset of 800 asks for the next page and 799 does not.
void PustakaScreenState::onScroll(qreal offset, qreal maxScrollExtent) {
    // The list is listened to from the start of the screen on (not while it is being built).
    if (!started_)
        return;
    // isLoadingMore_ is set synchronously in loadNextPage(), before any wait, so a second scroll
    // event right after sees it and starts nothing.
    if (offset >= maxScrollExtent - 200 && !isLoading_ && !isLoadingMore_ && hasMore_)
        async::startDetached(loadNextPage());
}

// The page is raised before the request. Example: from page 2, page 3 is asked for; if it fails,
// the counter goes back to 2 and the next scroll asks for 3 again.
QCoro::Task<void> PustakaScreenState::loadNextPage() {
    const Flags before = flags();
    isLoadingMore_ = true;
    ++currentPage_;
    announce(before);
    co_await fetchRegulations(true);
}

// A row out of range, for example one from a list just replaced, is ignored.
void PustakaScreenState::downloadRegulation(int row) {
    if (row < 0 || row >= entries_->count())
        return;
    downloadRegulation(entries_->entries().at(row));
}

// The coroutine takes the entry by value, so it keeps its own copy while the list is replaced.
void PustakaScreenState::downloadRegulation(const CatalogueEntry& entry) {
    async::startDetached(startDownloadProcess(entry));
}

QCoro::Task<void> PustakaScreenState::startDownloadProcess(CatalogueEntry entry) {
    // Everything awaited belongs to the application (or the test), not to this screen: after each
    // wait only the messages check that the screen is still open.
    const QPointer<PustakaScreenState> self(this);
    // The services are copied into locals before any wait, so later steps never read deps_ of a
    // destroyed screen.
    AuthProvider* auth = deps_.auth;
    DatabaseProvider* store = deps_.store;
    service::ServiceClient* client = deps_.client;
    const QPointer<Messenger> messenger(deps_.messenger);
    if (!client || !store)
        co_return; // a screen given no services does nothing
    // Captured by reference, so each call checks again that both the screen and the messenger
    // still exist.
    const auto showing = [&self, &messenger] {
        return self && messenger;
    };

    if (showing())
        messenger->showBusy(downloadingText());
    try {
        logActivity(auth, QStringLiteral("DOWNLOAD_START"), downloadDetails(entry));

        // An id that cannot be a single path segment becomes a UserFailure. The catch block then
        // logs DOWNLOAD_ERROR after the DOWNLOAD_START above.
        const std::optional<QString> segment = service::pathSegment(entry.id());
        if (!segment)
            throw UserFailure(QStringLiteral("invalid regulation id"),
                              failure_text::invalidRegulationId());
        // The bearer is set only while the account holder has a token.
        service::CallOptions options = service::CallOptions::regulationDownload();
        if (auth && auth->token())
            options.bearer = *auth->token();
        // The row shows how far the download is, when the answer tells its size.
        const QPointer<CatalogueListModel> rows(entries_);
        const QString id = entry.id();
        // The QPointer lets progress from a download outliving the screen skip the deleted model.
        options.progress = [rows, id](qint64 received, qint64 total) {
            if (rows)
                rows->setDownloadProgress(id, received, total);
        };
        const service::Response r =
            co_await client->get(QStringLiteral("/regulations/") + *segment, options);
        // Progress is cleared as soon as the request returns, before the answer is judged.
        if (rows)
            rows->endDownload(id);

        // On this path no DOWNLOAD_ERROR is logged; the session text replaces the busy message.
        if (auth && auth->checkResponse(r)) {
            if (showing())
                messenger->showText(sessionEndedText());
            co_return;
        }
        // Both texts go to the catch block: the technical one for the log, the user one for the
        // message.
        if (!r.answered())
            throw UserFailure(r.error, r.userError);
        const ApiEnvelope answer = ApiEnvelope::read(r.body);
        if (!answer.isReadable())
            throw UserFailure(answer.error(), answer.userError());

        // Success needs both status 200 and the envelope's success. Any other answer goes to the
        // else branch with the service's message or the default text.
        if (r.status == 200 && answer.succeeded()) {
            // Only a regulation object is stored; anything else is a failed download, never a
            // success (the store also refuses an object that is not a regulation).
            const boost::json::value* data = answer.find("data");
            if (!data || !data->is_object())
                throw UserFailure(QStringLiteral("the answer's data is not an object"),
                                  QStringLiteral("data peraturan dari server tidak valid"));
            const QString jsonText = json_text::serialize(*data);
            // DOWNLOAD_SUCCESS is logged only after the save completes. A throw from the save
            // reaches the catch block instead.
            co_await store->saveRegulation(jsonText, entry.id());
            logActivity(auth, QStringLiteral("DOWNLOAD_SUCCESS"), downloadDetails(entry));
            // clear() removes the busy message before the result is shown.
            if (showing()) {
                messenger->clear();
                messenger->showSuccess(downloadedText());
            }
        } else {
            const QString message = answer.messageOr(downloadFailedText());
            boost::json::object details = downloadDetails(entry);
            details["error"] = json_text::toJson(message);
            logActivity(auth, QStringLiteral("DOWNLOAD_ERROR"), std::move(details));
            if (showing()) {
                messenger->clear();
                messenger->showFailure(message);
            }
        }
    } catch (const std::exception& e) {
        // Every exception from the steps above ends here, with one log entry and one "Download
        // gagal: " message.
        const QString error = failure_text::of(e);
        boost::json::object details = downloadDetails(entry);
        details["error"] = json_text::toJson(error);
        logActivity(auth, QStringLiteral("DOWNLOAD_ERROR"), std::move(details));
        if (showing()) {
            messenger->clear();
            messenger->showFailure(QStringLiteral("Download gagal: ") + error);
        }
    }
}
