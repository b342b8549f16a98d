/*
 * Holds the home screen's state for QML. It copies the store's regulations into shownLaws_, feeds
 * them together with the search text and the selected chip into the HomeLawListModel that QML
 * shows, and re-reads the store on every libraryChanged. QML builds it through classBegin, which
 * attaches the services, and then componentComplete, which calls start and launches the detached
 * category fetch. watchFirstFrame later leads to firstFrameEnded, which runs the first
 * request-notice check and starts the repeating timer. Signals fire only when a value really
 * changes against the chip labels, the law count or the last announced empty state.
 */
#include "screens/home_screen/home_screen.h"

#include "platform/url_opener.h"
#include "providers/auth_provider.h"
#include "providers/database_provider.h"
#include "providers/request_notice_dialogs.h"
#include "screens/home_screen/open_regulation.h"
#include "screens/pustaka_screen/catalogue_categories.h"
#include "screens/screen_services.h"
#include "service/service_client.h"
#include "utils/async.h"
#include "utils/build_config.h"
#include "utils/ecma_regex.h"
#include "widgets/messenger.h"

#include <QQuickWindow>

#include <utility>

// Every constructor passes through here, so the filtered model always exists and is deleted with
// this object, its parent. Until attach runs there are no services and no laws.
HomeScreenState::HomeScreenState(QObject* parent)
    : QObject(parent)
    , filtered_(new HomeLawListModel(this)) {}

// The timing is set before attach, and nothing is fetched until start() is called.
HomeScreenState::HomeScreenState(Dependencies dependencies, HomeTiming timing, QObject* parent)
    : HomeScreenState(parent) {
    timing_ = timing;
    attach(dependencies);
}

// When the engine has no ScreenServices, the state keeps empty dependencies. The methods that use
// the store, account holder, navigation or messenger test them for null first.
void HomeScreenState::classBegin() {
    if (const ScreenServices* s = ScreenServices::of(this))
        attach({s->database, s->auth, s->client, s->messenger, s->navigation});
}

// Takes the first snapshot of the library and the empty state without emitting anything. QML reads
// them as initial values, and the first storeChanged signals only what differs from this baseline.
void HomeScreenState::attach(Dependencies dependencies) {
    deps_ = dependencies;
    if (deps_.store) {
        connect(deps_.store, &DatabaseProvider::libraryChanged, this,
                &HomeScreenState::storeChanged);
        shownLaws_ = deps_.store->laws();
        filtered_->setLaws(shownLaws_, searchQuery_, selectedCategory_);
    }
    shownEmptyState_ = emptyStateForQml();
}

HomeScreenState::~HomeScreenState() = default;

// The started_ flag turns any second call into a no-op, so the categories are fetched once per
// state.
void HomeScreenState::start() {
    if (started_)
        return;
    started_ = true;
    async::startDetached(fetchCmsCategories());
}

// Two calls before the first frame make two connections; the firstFrameSeen_ guard in
// firstFrameEnded keeps the work to one run.
void HomeScreenState::watchFirstFrame(QQuickWindow* window) {
    if (!window || firstFrameSeen_)
        return;
    // frameSwapped comes from the render thread: queued, it runs here on the UI thread.
    auto connection = std::make_shared<QMetaObject::Connection>();
    *connection = connect(
        window, &QQuickWindow::frameSwapped, this,
        [this, connection] {
            // The connection is held in a shared pointer that the lambda captures, so the slot can
            // cut its own connection and later frames no longer reach firstFrameEnded.
            disconnect(*connection);
            firstFrameEnded();
        },
        Qt::QueuedConnection);
    // Requests a frame so that frameSwapped fires even when nothing else would repaint the window.
    window->update();
}

// Guarded because both watchFirstFrame's slot and QML may call it. The first check needs only an
// account holder, while noticeTick also needs a token. The timer has no Qt parent and is owned by
// notificationTimer_, so it goes away with the state. Its interval is 15000 ms unless the timing
// says otherwise.
void HomeScreenState::firstFrameEnded() {
    if (firstFrameSeen_)
        return;
    firstFrameSeen_ = true;
    if (deps_.auth)
        async::startDetached(deps_.auth->checkRequestNotifications(noticeDialogs_),
                             QStringLiteral("Failed to check request notifications: "));
    notificationTimer_ = std::make_unique<QTimer>();
    notificationTimer_->setInterval(int(timing_.noticeInterval.count()));
    connect(notificationTimer_.get(), &QTimer::timeout, this, &HomeScreenState::noticeTick);
    notificationTimer_->start();
    // notificationTimerActive reports whether the timer exists, so it reads true from here on.
    emit notificationTimerActiveChanged();
}

// Without a token a tick does nothing, but the timer keeps running, so a later sign-in is checked
// on the next tick.
void HomeScreenState::noticeTick() {
    // A tick does not wait for the check of an earlier tick.
    if (deps_.auth && deps_.auth->token())
        async::startDetached(deps_.auth->checkRequestNotifications(noticeDialogs_),
                             QStringLiteral("Failed to check request notifications: "));
}

// noticeDialogs_ is a QPointer, so a dialog host that has been destroyed reads back as null.
void HomeScreenState::setNoticeDialogs(RequestNoticeDialogs* dialogs) {
    if (noticeDialogs_ == dialogs)
        return;
    noticeDialogs_ = dialogs;
    emit noticeDialogsChanged();
}

// Recomputed on every read. storeChanged compares the labels before and after a load to decide
// whether to emit categoriesChanged.
QStringList HomeScreenState::chipLabels() const {
    return home_filter::chipLabels(cmsCategories_, shownLaws_);
}

bool HomeScreenState::hasLaws() const {
    return !shownLaws_.isEmpty();
}

// Without a store, the empty state is built with no error, no chosen folder and an empty default
// folder.
HomeEmptyState HomeScreenState::emptyState() const {
    if (!deps_.store)
        return HomeEmptyState::forStore(hasLaws(), std::nullopt, std::nullopt, QString());
    return HomeEmptyState::forStore(hasLaws(), deps_.store->errorMessage(),
                                    deps_.store->customStoragePath(),
                                    deps_.store->defaultStorageFolder());
}

QString HomeScreenState::portalUrl() const {
    return build_config::officialPortalUrl();
}

void HomeScreenState::setSearchQuery(const QString& text) {
    if (searchQuery_ == text)
        return;
    searchQuery_ = text;
    filtered_->setFilter(searchQuery_, selectedCategory_);
    emit searchQueryChanged();
}

// cleared is taken before the text is wiped. Closing with "uu" typed emits searchQueryChanged and
// searchingChanged and unfilters the list. Closing with nothing typed emits only searchingChanged.
// Opening touches neither the text nor the filter.
void HomeScreenState::toggleSearch() {
    const bool cleared = isSearching_ && !searchQuery_.isEmpty();
    if (isSearching_) {
        searchQuery_.clear();
        filtered_->setFilter(searchQuery_, selectedCategory_);
    }
    isSearching_ = !isSearching_;
    if (cleared)
        emit searchQueryChanged();
    emit searchingChanged();
}

// The filter is re-applied even for the chip already selected, but selectedCategoryChanged fires
// only when the label differs.
void HomeScreenState::selectCategory(const QString& label) {
    const bool other = selectedCategory_ != label;
    selectedCategory_ = label;
    filtered_->setFilter(searchQuery_, selectedCategory_);
    if (other)
        emit selectedCategoryChanged();
}

void HomeScreenState::setGridView(bool grid) {
    if (isGridView_ == grid)
        return;
    isGridView_ = grid;
    emit viewModeChanged();
}

// A row outside the current filtered list, such as one held from before a refilter, is ignored.
void HomeScreenState::openLaw(int row) {
    if (row < 0 || row >= filtered_->count())
        return;
    if (deps_.navigation)
        openRegulationInViewer(*deps_.navigation, filtered_->lawAt(row));
}

void HomeScreenState::openPortal() {
    url_opener::launchOrLog(portalUrl());
}

void HomeScreenState::useDefaultStorage() {
    async::startDetached(restoreDefaultStorage());
}

bool HomeScreenState::lawMatchesFilter(const Law& law) const {
    return home_filter::lawMatchesFilter(law, searchQuery_, selectedCategory_);
}

void HomeScreenState::storeChanged() {
    // Only a load replaces the store's list; other notifications keep the prepared texts.
    const QList<Law>& laws = deps_.store->laws();
    // isSharedWith tells whether the store still hands out the same list data that was last
    // copied, and the size check also catches a list of another length. When neither shows a new
    // list, only the empty state is rechecked.
    if (!laws.isSharedWith(shownLaws_) || laws.size() != shownLaws_.size()) {
        // The old count and chips are captured before the swap so the signals can compare old
        // against new.
        const bool hadLaws = hasLaws();
        const QStringList chipsBefore = chipLabels();
        // std::exchange installs the store's list and passes the previous one to releaseLaws.
        releaseLaws(std::exchange(shownLaws_, laws));
        filtered_->setLaws(shownLaws_, searchQuery_, selectedCategory_);
        if (chipLabels() != chipsBefore)
            emit categoriesChanged();
        if (hasLaws() != hadLaws)
            emit hasLawsChanged();
    }
    // The empty state also follows the store's folder and load error.
    QVariantMap empty = emptyStateForQml();
    // Compared as maps, so a notification that leaves the empty state equal emits nothing.
    if (empty != shownEmptyState_) {
        shownEmptyState_ = std::move(empty);
        emit emptyStateChanged();
    }
}

// The QPointer tells whether the state survived the await. A failed fetch (no value) or the same
// names as before leave the chips as they were and emit nothing.
QCoro::Task<void> HomeScreenState::fetchCmsCategories() {
    const QPointer<HomeScreenState> self(this);
    const std::optional<QStringList> names = co_await catalogue::fetchCategories(
        deps_.client, this, QStringLiteral("Failed to fetch CMS categories for home: "));
    if (!self || !names || *names == cmsCategories_)
        co_return;
    cmsCategories_ = *names;
    emit categoriesChanged();
}

// A report is shown only after a successful reset, with the state and the messenger both still
// alive. For example, with a folder chosen, a successful reset and a store that still has an
// error, the failure text uses its restored wording with that error appended.
QCoro::Task<void> HomeScreenState::restoreDefaultStorage() {
    const QPointer<HomeScreenState> self(this);
    DatabaseProvider* store = deps_.store;
    const QPointer<Messenger> messenger(deps_.messenger);
    if (!store)
        co_return;
    const std::optional<QString> chosen = store->customStoragePath();
    // A chosen path that isEcmaBlank counts as no chosen folder.
    const bool hadCustom = chosen && !isEcmaBlank(*chosen);
    const bool restored = co_await store->setCustomStoragePath(std::nullopt);
    if (!restored || !self || !messenger)
        co_return;
    // Only what happened is reported: a folder that was already the default is no change, and
    // a load that still fails is no success.
    if (const std::optional<QString> failure = store->errorMessage())
        messenger->showFailure(defaultStorageStillFailingText(hadCustom, *failure));
    else
        messenger->showText(hadCustom ? defaultStorageRestoredText()
                                      : defaultStorageAlreadyUsedText());
}

// The flag picks the leading sentence, and the cause is appended as given and closed with a
// period.
QString HomeScreenState::defaultStorageStillFailingText(bool restored, const QString& cause) {
    return (restored ? QStringLiteral("Penyimpanan diatur kembali ke default, tetapi peraturan "
                                      "tetap tidak dapat dimuat: ")
                     : QStringLiteral("Penyimpanan default sudah digunakan; peraturan tetap "
                                      "tidak dapat dimuat: ")) +
           cause + QLatin1Char('.');
}
