/*
 * Shared state of the saved-item list screens. It filters store entries by folder and search text,
 * shows them a page at a time through a SavedItemListModel, and drives the folder bar, folder
 * creation, moving items and opening one in the viewer. loadInitialData is the rebuild path: it
 * recomputes filteredItems_, returns to page one and replaces the model's rows, and start, search,
 * folder selection, refresh, creation and moves all end in it. Pauses run on single-shot timers
 * bound to the state. Each coroutine checks a QPointer after its awaits. The versions here of
 * fetchAndMergeItems and moveInStore finish at once without touching a store.
 */
#include "screens/saved_items/saved_list_state.h"

#include "providers/database_provider.h"
#include "providers/folders_provider.h"
#include "screens/page_navigation.h"
#include "screens/screen_services.h"
#include "screens/viewer_screen/viewer_screen.h"
#include "utils/async.h"
#include "utils/ecma_regex.h"
#include "widgets/messenger.h"

#include <QPointer>

#include <utility>

using namespace saved_items;

SavedListState::Dependencies SavedListState::Dependencies::of(const ScreenServices& services) {
    Dependencies deps;
    deps.folders = services.folders;
    deps.database = services.database;
    deps.messenger = services.messenger;
    PageNavigation* navigation = services.navigation;
    // The lambda captures only the navigation pointer and does nothing when none was given.
    deps.openViewer = [navigation](Law law, QString nodeId, QString source) {
        if (navigation)
            ViewerScreen::open(*navigation, std::move(law), std::move(nodeId), std::move(source));
    };
    return deps;
}

SavedListState::SavedListState(SavedListTexts texts, SavedListTiming timing, QObject* parent)
    : QObject(parent)
    , texts_(std::move(texts))
    , timing_(timing)
    , rows_(new SavedItemListModel(this)) {
    debounceTimer_.setSingleShot(true);
    // The timer hands over a copy of the pending text, so typing during the reload cannot change
    // the text being applied.
    connect(&debounceTimer_, &QTimer::timeout, this,
            [this] { typingPauseEnded(QString(pendingSearch_)); });
}

void SavedListState::attachList(Dependencies dependencies) {
    deps_ = std::move(dependencies);
    // Folder changes and folder load failures are relayed so the folder bar and the problem text
    // refresh; without a folders provider neither is connected.
    if (deps_.folders) {
        connect(deps_.folders, &FoldersProvider::foldersChanged, this,
                &SavedListState::storesChanged);
        connect(deps_.folders, &FoldersProvider::loadFailedChanged, this,
                &SavedListState::storeProblemChanged);
    }
}

QString SavedListState::storeProblem() const {
    // One problem text covers both stores: a failed folder load or an unread item store.
    const bool unread = (deps_.folders && deps_.folders->loadFailed()) || itemStoreUnread();
    return unread ? unreadStoreText() : QString();
}

// Closing the screen cancels a pending typing pause (the timer ends with the state); the other
// pauses are bound to the state and run only while it exists.
SavedListState::~SavedListState() = default;

void SavedListState::watchItemStore(QObject* store, const char* changedSignal,
                                    const char* unreadSignal) {
    if (!store)
        return;
    // String-based connect takes the signal names given at run time; a name that does not exist is
    // only reported at run time and leaves the signal unconnected.
    connect(store, changedSignal, this, SIGNAL(storesChanged()));
    connect(store, unreadSignal, this, SIGNAL(storeProblemChanged()));
}

void SavedListState::start() {
    // Only the first call schedules the initial load; later calls are ignored.
    if (started_)
        return;
    started_ = true;
    after(timing_.startDelay, [this] {
        // isLoading_ is cleared before the first load, and loadingChanged fires only if it was
        // set, so QML gets no signal for an unchanged value.
        const bool wasLoading = isLoading_;
        isLoading_ = false;
        loadInitialData();
        if (wasLoading)
            emit loadingChanged();
    });
}

void SavedListState::after(std::chrono::milliseconds pause, std::function<void()> fn) {
    // With the state as the timer's context, the function is dropped if the state is destroyed
    // before the pause ends.
    QTimer::singleShot(pause, this, std::move(fn));
}

void SavedListState::setLoading(bool loading) {
    if (isLoading_ == loading)
        return;
    isLoading_ = loading;
    emit loadingChanged();
}

void SavedListState::setSearchQuery(const QString& text) {
    if (searchQuery_ == text)
        return;
    searchQuery_ = text;
    emit filterChanged();
}

void SavedListState::loadInitialData() {
    QSet<QString> folderIds;
    // A folder filter takes the folder and its descendants from the provider; without a provider
    // only the folder's own id matches. The two fixed filters need no ids.
    if (folderFilter_ != kAllFilter && folderFilter_ != kUnorganizedFilter && deps_.folders) {
        const QStringList ids = deps_.folders->getDescendantFolderIds(folderFilter_);
        folderIds = QSet<QString>(ids.begin(), ids.end());
    } else if (folderFilter_ != kAllFilter && folderFilter_ != kUnorganizedFilter) {
        folderIds.insert(folderFilter_);
    }
    // The old count and page are kept so itemsChanged fires only when one of them moved; the model
    // reset still refreshes the rows either way.
    const int countBefore = filteredCount();
    const int pageBefore = currentPage_;
    filteredItems_ = filterAndSort(loadEntries(), folderFilter_, folderIds, searchQuery_);
    currentPage_ = 1;
    // mid returns fewer than kPageSize entries, or none, when the filtered list is shorter.
    displayedItems_ = filteredItems_.mid(0, kPageSize);
    rows_->reset(cardsOf(displayedItems_));
    if (filteredCount() != countBefore || currentPage_ != pageBefore)
        emit itemsChanged();
}

QList<QVariantMap> SavedListState::cardsOf(const QList<SavedEntry>& entries) const {
    QList<QVariantMap> out;
    out.reserve(entries.size());
    for (const SavedEntry& e : entries)
        out.append(cardOf(e));
    return out;
}

void SavedListState::scrolled(double position, double maxExtent) {
    // A new page is loaded only near the end of the scroll range, when no page load is running and
    // filtered entries remain beyond those shown.
    if (position >= maxExtent - kLoadMoreDistance && !isLoadingMore_ &&
        displayedItems_.size() < filteredItems_.size())
        async::startDetached(loadMoreData(), QStringLiteral("Loading more items failed: "));
}

QCoro::Task<void> SavedListState::loadMoreData() {
    // Set before the pause so further scrolling starts no second load while this one waits.
    isLoadingMore_ = true;
    emit loadingMoreChanged();
    after(timing_.pagePause, [this] {
        // currentPage_ counts the pages already shown, so with currentPage_ 2 the next page starts
        // at index 2 * kPageSize; a start past the end gives an empty page.
        const qsizetype from = qsizetype(currentPage_) * kPageSize;
        const QList<SavedEntry> page = filteredItems_.mid(from, kPageSize);
        displayedItems_.append(page);
        rows_->append(cardsOf(page));
        ++currentPage_;
        isLoadingMore_ = false;
        emit itemsChanged();
        emit loadingMoreChanged();
    });
    // The coroutine returns at once and the page is added later by the timer, so awaiting this
    // task does not wait for the page.
    co_return;
}

void SavedListState::onSearchChanged(const QString& text) {
    pendingSearch_ = text;
    // Restarting the single-shot timer on each change means only the last text is applied, once
    // timing_.typingPause passes without further typing.
    debounceTimer_.start(timing_.typingPause);
}

void SavedListState::typingPauseEnded(const QString& text) {
    setSearchQuery(text);
    loadInitialData();
}

void SavedListState::selectFolderFilter(const QString& value) {
    // The list is rebuilt even when the same filter is chosen again; filterChanged fires only for
    // a new value.
    const bool other = folderFilter_ != value;
    folderFilter_ = value;
    loadInitialData();
    if (other)
        emit filterChanged();
    // storesChanged is also what refreshes the chips' selected state.
    emit storesChanged(); // the chips' selection
}

void SavedListState::refresh() {
    // refreshing_ allows one refresh at a time; only refreshItems clears it, at its end.
    if (refreshing_)
        return;
    refreshing_ = true;
    emit refreshingChanged();
    async::startDetached(refreshItems(), QStringLiteral("Refreshing the list failed: "));
}

QCoro::Task<void> SavedListState::refreshItems() {
    QPointer<SavedListState> self(this);
    FoldersProvider* folders = deps_.folders;
    // Folders are fetched first, then items, then the list is rebuilt; the state is checked after
    // each await because the screen can close while a fetch runs.
    if (folders)
        co_await folders->fetchAndMergeFolders();
    if (!self)
        co_return;
    co_await fetchAndMergeItems();
    if (!self)
        co_return;
    loadInitialData();
    refreshing_ = false;
    emit refreshingChanged();
    emit refreshFinished();
}

QCoro::Task<void> SavedListState::fetchAndMergeItems() {
    // Completes at once, so with this version a refresh only fetches folders and rebuilds the
    // list.
    co_return;
}

QCoro::Task<void> SavedListState::moveInStore(QString, std::optional<QString>) {
    co_return;
}

QVariantMap SavedListState::cardOf(const SavedEntry& entry) const {
    const std::optional<QString> folderName =
        deps_.folders ? deps_.folders->getFolderName(entry.folderId) : std::nullopt;
    // The badge joins node type and number in capitals, for example "article" and "12" give
    // "ARTICLE 12"; folderName is empty when no folder is found or there is no provider.
    return {
        {QStringLiteral("id"), entry.id},
        {QStringLiteral("badge"), (entry.nodeType + QLatin1Char(' ') + entry.nodeNumber).toUpper()},
        {QStringLiteral("folderName"), folderName.value_or(QString())}};
}

void SavedListState::showBriefly(const QString& text, int durationMs) const {
    if (!deps_.messenger)
        return;
    // Any message already shown is removed before the new one appears.
    deps_.messenger->clear();
    deps_.messenger->showText(text, QColor(), durationMs);
}

// ---- folder bar ----

int SavedListState::countInFolder(const QList<SavedEntry>& entries, const QString& folderId) const {
    // Counts entries in the folder or any of its descendants; without a provider only the folder's
    // own id counts.
    const QStringList ids =
        deps_.folders ? deps_.folders->getDescendantFolderIds(folderId) : QStringList{folderId};
    const QSet<QString> set(ids.begin(), ids.end());
    int n = 0;
    for (const SavedEntry& e : entries)
        if (inFolders(e, set))
            ++n;
    return n;
}

QVariantList SavedListState::folderChips() const {
    // Chip counts come from storeEntries rather than filteredItems_, so the current filter does
    // not narrow them.
    const QList<SavedEntry> entries = storeEntries();
    int unorganized = 0;
    for (const SavedEntry& e : entries)
        if (isUnorganized(e.folderId))
            ++unorganized;
    const auto chip = [](const QString& label, const QString& value, bool selected, bool isFolder) {
        return QVariantMap{{QStringLiteral("label"), label},
                           {QStringLiteral("value"), value},
                           {QStringLiteral("selected"), selected},
                           {QStringLiteral("isFolder"), isFolder}};
    };
    QVariantList chips;
    // The chips run in this order: "Semua" with every entry, "Tanpa Kategori" with entries that
    // have no folder, then one chip per root folder counting its whole subtree.
    chips.append(chip(QStringLiteral("Semua (%1)").arg(entries.size()), kAllFilter,
                      folderFilter_ == kAllFilter, false));
    chips.append(chip(QStringLiteral("Tanpa Kategori (%1)").arg(unorganized), kUnorganizedFilter,
                      folderFilter_ == kUnorganizedFilter, false));
    if (deps_.folders) {
        for (const UserFolder& f : deps_.folders->getRootFolders())
            chips.append(
                chip(QStringLiteral("%1 (%2)").arg(f.name).arg(countInFolder(entries, f.id)), f.id,
                     folderFilter_ == f.id, true));
    }
    return chips;
}

QVariantMap SavedListState::folderBar() const {
    QVariantMap bar;
    // Only a filter naming a folder the provider knows selects one; the fixed filters and unknown
    // ids give none, so the button offers a new root folder instead of a subfolder.
    const std::optional<UserFolder> selected =
        deps_.folders ? deps_.folders->getFolderById(folderFilter_) : std::nullopt;
    bar[QStringLiteral("buttonLabel")] =
        selected ? QStringLiteral("Subfolder") : QStringLiteral("Folder Baru");
    bar[QStringLiteral("selectedId")] = selected ? selected->id : QString();
    bar[QStringLiteral("selectedName")] = selected ? selected->name : QString();
    bar[QStringLiteral("chips")] = folderChips();
    QVariantList crumbs;
    QVariantList subfolders;
    if (selected) {
        // selected can only be set when deps_.folders exists, so the provider is used here without
        // a check.
        for (const UserFolder& f : deps_.folders->getBreadcrumbs(selected->id))
            crumbs.append(QVariantMap{{QStringLiteral("id"), f.id},
                                      {QStringLiteral("name"), f.name},
                                      {QStringLiteral("selected"), f.id == selected->id}});
        const QList<SavedEntry> entries = storeEntries();
        for (const UserFolder& f : deps_.folders->getSubfolders(selected->id))
            subfolders.append(QVariantMap{
                {QStringLiteral("id"), f.id},
                {QStringLiteral("label"),
                 QStringLiteral("%1 (%2)").arg(f.name).arg(countInFolder(entries, f.id))}});
    }
    bar[QStringLiteral("breadcrumbs")] = crumbs;
    bar[QStringLiteral("subfolders")] = subfolders;
    return bar;
}

QVariantList SavedListState::folderChoices() const {
    QVariantList out;
    if (!deps_.folders)
        return out;
    for (const UserFolder& f : deps_.folders->folders()) {
        // Any folder with a parent id is labelled as a subfolder.
        const bool sub = f.parentId.has_value();
        out.append(QVariantMap{
            {QStringLiteral("id"), f.id},
            {QStringLiteral("name"), f.name},
            {QStringLiteral("label"), sub ? f.name + QStringLiteral(" (Subfolder)") : f.name},
            {QStringLiteral("isSubfolder"), sub}});
    }
    return out;
}

// ---- create folder ----

std::optional<QString> SavedListState::folderIdOf(const QVariant& value) {
    // An invalid value, a null one or one whose text is empty all mean no folder.
    if (value.isNull() || !value.isValid())
        return std::nullopt;
    const QString text = value.toString();
    if (text.isEmpty())
        return std::nullopt;
    return text;
}

QString SavedListState::createFolderTitle(const QVariant& parentId) {
    return folderIdOf(parentId) ? QStringLiteral("Buat Subfolder Baru")
                                : QStringLiteral("Buat Folder Baru");
}

bool SavedListState::saveNewFolder(const QString& name, const QVariant& parentId) {
    const QString trimmed = ecmaTrim(name);
    // Returns false without starting anything when the trimmed name is empty, a save is running or
    // there is no folders provider; true only means the creation was started.
    if (trimmed.isEmpty() || savingFolder_ || !deps_.folders)
        return false;
    savingFolder_ = true;
    emit savingFolderChanged();
    async::startDetached(createFolder(trimmed, folderIdOf(parentId)),
                         QStringLiteral("Creating a folder failed: "));
    return true;
}

QCoro::Task<void> SavedListState::createFolder(QString name, std::optional<QString> parentId) {
    QPointer<SavedListState> self(this);
    FoldersProvider* folders = deps_.folders;
    if (!folders)
        co_return;
    co_await folders->createFolder(std::move(name), std::move(parentId));
    if (!self)
        co_return;
    savingFolder_ = false;
    emit savingFolderChanged();
    // The rebuild after folderCreated brings the new folder into the list's folder data.
    emit folderCreated();
    loadInitialData();
}

// ---- move ----

std::optional<SavedEntry> SavedListState::entryById(const QString& itemId) const {
    // Shown entries are searched first, then the whole filtered list; an item the filter excludes
    // is not found.
    for (const SavedEntry& e : displayedItems_)
        if (e.id == itemId)
            return e;
    for (const SavedEntry& e : filteredItems_)
        if (e.id == itemId)
            return e;
    return std::nullopt;
}

QVariantList SavedListState::moveRows(const QString& itemId) const {
    const std::optional<SavedEntry> entry = entryById(itemId);
    const std::optional<QString> current = entry ? entry->folderId : std::nullopt;
    QVariantList rows;
    // The first row stands for no folder: its id is an invalid QVariant, which folderIdOf turns
    // into nullopt when chosen. It is checked only when the item was found and has no folder.
    rows.append(QVariantMap{{QStringLiteral("id"), QVariant()},
                            {QStringLiteral("name"), QStringLiteral("Tanpa Kategori / Root")},
                            {QStringLiteral("icon"), QStringLiteral("folder_off")},
                            {QStringLiteral("isSubfolder"), false},
                            {QStringLiteral("checked"), entry && !current.has_value()}});
    if (deps_.folders) {
        for (const UserFolder& f : deps_.folders->folders())
            rows.append(QVariantMap{{QStringLiteral("id"), f.id},
                                    {QStringLiteral("name"), f.name},
                                    {QStringLiteral("icon"), QStringLiteral("folder")},
                                    {QStringLiteral("isSubfolder"), f.parentId.has_value()},
                                    {QStringLiteral("checked"), current == f.id}});
    }
    return rows;
}

void SavedListState::moveItem(const QString& itemId, const QVariant& folderId) {
    // folderIdOf maps a null or empty choice to nullopt, which moves the item out of any folder.
    async::startDetached(moveItemTo(itemId, folderIdOf(folderId)),
                         QStringLiteral("Moving an item failed: "));
}

QCoro::Task<void> SavedListState::moveItemTo(QString itemId, std::optional<QString> folderId) {
    QPointer<SavedListState> self(this);
    co_await moveInStore(std::move(itemId), std::move(folderId));
    if (!self)
        co_return;
    // itemMoved fires before the rebuild, so listeners see the list still as it was.
    emit itemMoved();
    loadInitialData();
}

// ---- opening ----

void SavedListState::openItem(const QString& itemId) {
    const std::optional<SavedEntry> entry = entryById(itemId);
    if (!entry)
        return;
    if (deps_.database) {
        // The law is looked up by id in the database's list; with no match or no database, the
        // not-downloaded message shows for 2000 ms.
        for (const Law& law : deps_.database->laws()) {
            if (law.id == entry->lawId) {
                if (deps_.openViewer)
                    deps_.openViewer(law, entry->nodeId, openSource());
                return;
            }
        }
    }
    showBriefly(notDownloadedText(), 2000);
}

// ---- texts ----

QVariantMap SavedListState::textsForQml() const {
    return {{QStringLiteral("title"), texts_.title},
            {QStringLiteral("searchHint"), texts_.searchHint},
            {QStringLiteral("moveTitle"), texts_.moveTitle}};
}

QVariantMap SavedListState::emptyState() const {
    // A query counts as typed when it has any character, blanks included.
    const bool searched = !searchQuery_.isEmpty();
    QVariantMap m;
    if (searched) {
        m[QStringLiteral("icon")] = QStringLiteral("search_off");
        m[QStringLiteral("title")] = texts_.emptySearchTitle;
        m[QStringLiteral("lines")] =
            texts_.emptySearchLine.isEmpty() ? QStringList{} : QStringList{texts_.emptySearchLine};
    } else {
        m[QStringLiteral("icon")] = texts_.emptyIcon;
        // Without a search, the title depends on the folder filter: "ALL" gets the all-items
        // title, and any other filter, "UNORGANIZED" included, gets the folder title.
        m[QStringLiteral("title")] =
            folderFilter_ == kAllFilter ? texts_.emptyAllTitle : texts_.emptyFolderTitle;
        m[QStringLiteral("lines")] = texts_.emptyLines;
    }
    return m;
}
