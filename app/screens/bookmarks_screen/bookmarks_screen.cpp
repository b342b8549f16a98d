/*
 * Builds the bookmark list on the shared saved-item list. It supplies the list's wording, reads
 * entries from the settings store's bookmarks and keeps the store's list from each load in
 * snapshot_, so that a listed entry's source index leads back to its stored record. Card actions
 * copy or share a composed text. Deletion removes the record at once while a message offers an
 * undo that restores it at its old position. Folder rename and deletion run as detached coroutines
 * guarded by changingFolder_, so only one folder change runs at a time, and each touches the
 * screen after its await only while the screen still exists.
 */
#include "screens/bookmarks_screen/bookmarks_screen.h"

#include "platform/clipboard.h"
#include "platform/share_sheet.h"
#include "providers/annotations_provider.h"
#include "providers/folders_provider.h"
#include "providers/settings_provider.h"
#include "screens/screen_services.h"
#include "utils/async.h"
#include "utils/ecma_regex.h"
#include "widgets/messenger.h"

#include <QScopeGuard>

#include <utility>

using namespace saved_items;

namespace {

// The ids of the items filed in one of the folders.
template <typename Item>
QStringList idsFiledIn(const QList<Item>& items, const QSet<QString>& folders) {
    QStringList ids;
    // Items without a folder id sit at the root and are never picked, so moving the result to the
    // root touches only items inside the given folders.
    for (const Item& item : items)
        if (item.folderId && folders.contains(*item.folderId))
            ids.append(item.id);
    return ids;
}

// The application's stores and messages handed to the screen's engine, the system clipboard
// and the share layer.
BookmarksScreenState::Dependencies applicationDependencies(const ScreenServices& services) {
    // Each field is taken from the services, and the copy and share hooks are the platform
    // functions; the other constructor takes these from the caller instead.
    BookmarksScreenState::Dependencies deps;
    deps.list = SavedListState::Dependencies::of(services);
    deps.settings = services.settings;
    deps.annotations = services.annotations;
    deps.copyText = clipboard::setText;
    deps.share = share_sheet::share;
    return deps;
}

// Pads to at least two digits: 7 gives "07" and 12 stays "12". A wider number such as 123 is not
// cut.
QString twoDigits(int n) {
    return QStringLiteral("%1").arg(n, 2, 10, QLatin1Char('0'));
}

} // namespace

// The bookmark list's wording (the note list has its own in the same fields).
SavedListTexts BookmarksScreenState::screenTexts() {
    return {.title = QStringLiteral("Bookmark Peraturan"),
            .searchHint = QStringLiteral("Cari kata kunci, pasal, bab..."),
            .moveTitle = QStringLiteral("Pindahkan Bookmark ke Folder"),
            .emptyIcon = QStringLiteral("bookmark_border"),
            .emptySearchTitle = QStringLiteral("Bookmark tidak ditemukan"),
            .emptySearchLine = QStringLiteral("Coba gunakan kata kunci pencarian yang lain."),
            .emptyAllTitle = QStringLiteral("Belum ada bookmark tersimpan"),
            .emptyFolderTitle = QStringLiteral("Belum ada bookmark pada folder ini"),
            .emptyLines = {QStringLiteral("Klik ikon bookmark pada bab/pasal peraturan"),
                           QStringLiteral("untuk menyimpannya di sini.")}};
}

BookmarksScreenState::BookmarksScreenState(QObject* parent)
    : SavedListState(screenTexts(), SavedListTiming{}, parent) {}

BookmarksScreenState::BookmarksScreenState(Dependencies dependencies, SavedListTiming timing,
                                           QObject* parent)
    : SavedListState(screenTexts(), timing, parent) {
    attach(std::move(dependencies));
}

void BookmarksScreenState::classBegin() {
    // When no services are found for this object, nothing is attached; the store readers below
    // check settings_ and then return empty lists.
    if (const ScreenServices* s = ScreenServices::of(this))
        attach(applicationDependencies(*s));
}

void BookmarksScreenState::attach(Dependencies dependencies) {
    attachList(std::move(dependencies.list));
    settings_ = dependencies.settings;
    annotations_ = dependencies.annotations;
    copyText_ = std::move(dependencies.copyText);
    share_ = std::move(dependencies.share);
    // Called last, after settings_ is set, because the watched signals and itemStoreUnread both go
    // through that pointer.
    watchItemStore(settings_, SIGNAL(bookmarksChanged()), SIGNAL(bookmarksLoadFailedChanged()));
}

bool BookmarksScreenState::itemStoreUnread() const {
    return settings_ && settings_->bookmarksLoadFailed();
}

QString BookmarksScreenState::formatTime(const IsoDateTime& timestamp) {
    // Uses the timestamp's own wall-clock fields with no zone change here. Day 5, month 3, hour 9
    // and minute 4 give "05/03/<year> 09:04".
    const WallClock w = wallClockOf(timestamp);
    return twoDigits(w.day) + QLatin1Char('/') + twoDigits(w.month) + QLatin1Char('/') +
           QString::number(w.year) + QLatin1Char(' ') + twoDigits(w.hour) + QLatin1Char(':') +
           twoDigits(w.minute);
}

QString BookmarksScreenState::cleanText(const SavedEntry& bookmark) {
    // Type "Pasal" and number "5" give the law title, then "Pasal 5", an empty line and the
    // cleaned content.
    return bookmark.lawTitle + QLatin1Char('\n') + bookmark.nodeType + QLatin1Char(' ') +
           bookmark.nodeNumber + QStringLiteral("\n\n") + cleanContent(bookmark.nodeContent);
}

QList<SavedEntry> BookmarksScreenState::storeEntries() const {
    // Unlike loadEntries, this reads the store's current list without replacing snapshot_, so
    // source indices still point into the list from the last load.
    return settings_ ? entriesOf(settings_->bookmarks()) : QList<SavedEntry>{};
}

QList<SavedEntry> BookmarksScreenState::loadEntries() {
    // The copy is kept so that recordOf can map an entry's source index back to the exact stored
    // record.
    snapshot_ = settings_ ? settings_->bookmarks() : QList<BookmarkItem>{};
    return entriesOf(snapshot_);
}

QCoro::Task<void> BookmarksScreenState::fetchAndMergeItems() {
    // Without a store the task ends at once and nothing is fetched.
    if (settings_)
        co_await settings_->fetchAndMergeBookmarks();
}

QCoro::Task<void> BookmarksScreenState::moveInStore(QString itemId,
                                                    std::optional<QString> folderId) {
    if (settings_)
        co_await settings_->moveToFolderById(std::move(itemId), std::move(folderId));
}

QVariantMap BookmarksScreenState::cardOf(const SavedEntry& entry) const {
    // Adds the bookmark fields to the base card: "time" comes from formatTime and "content" is the
    // cleaned node content.
    QVariantMap card = SavedListState::cardOf(entry);
    card.insert(QStringLiteral("time"), formatTime(entry.timestamp));
    card.insert(QStringLiteral("lawTitle"), entry.lawTitle);
    card.insert(QStringLiteral("nodeTitle"), entry.nodeTitle);
    card.insert(QStringLiteral("content"), cleanContent(entry.nodeContent));
    return card;
}

std::optional<BookmarkItem> BookmarksScreenState::recordOf(const QString& itemId) const {
    const std::optional<SavedEntry> entry = entryById(itemId);
    // An index outside the snapshot gives nullopt instead of reading out of range.
    if (!entry || entry->sourceIndex < 0 || entry->sourceIndex >= snapshot_.size())
        return std::nullopt;
    return snapshot_[entry->sourceIndex];
}

void BookmarksScreenState::copyItem(const QString& itemId) {
    const std::optional<SavedEntry> entry = entryById(itemId);
    if (!entry)
        return;
    if (copyText_)
        copyText_(cleanText(*entry));
    // The confirmation shows for 1000 ms even when no copy hook is set.
    showBriefly(copiedText(), 1000);
}

void BookmarksScreenState::shareItem(const QString& itemId) {
    const std::optional<SavedEntry> entry = entryById(itemId);
    if (entry && share_)
        share_(cleanText(*entry), entry->nodeType);
}

void BookmarksScreenState::deleteWithUndo(const QString& itemId) {
    const std::optional<BookmarkItem> bookmark = recordOf(itemId);
    if (!bookmark || !settings_)
        return;
    // The position of this very record in the store's list (-1 when it is no longer there).
    const qsizetype position = settings_->bookmarks().indexOf(*bookmark);
    // The position was taken before the removal starts. The removal is not awaited, and the list
    // reloads right away.
    async::startDetached(settings_->removeBookmarkById(bookmark->id),
                         QStringLiteral("Removing a bookmark failed: "));
    loadInitialData();

    Messenger* messenger = deps().messenger;
    if (!messenger)
        return;
    // Earlier messages are cleared so that this undo offer is the one shown.
    messenger->clear();
    Messenger::Message message;
    message.text =
        QStringLiteral("Bookmark %1 %2 dihapus").arg(bookmark->nodeType, bookmark->nodeNumber);
    message.durationMs = 3000;
    message.actionLabel = undoLabel();
    // The undo captures copies and a QPointer rather than this, so it can run after the screen has
    // closed and reloads only a screen that still exists.
    SettingsProvider* settings = settings_;
    QPointer<BookmarksScreenState> screen(this);
    const BookmarkItem record = *bookmark;
    message.action = [settings, position, record, messenger, screen] {
        async::startDetached(undoDeletion(settings, position, record, messenger, screen),
                             QStringLiteral("Restoring a bookmark failed: "));
    };
    messenger->show(std::move(message));
}

QCoro::Task<void> BookmarksScreenState::undoDeletion(SettingsProvider* settings, qsizetype position,
                                                     BookmarkItem bookmark, Messenger* messenger,
                                                     QPointer<BookmarksScreenState> screen) {
    if (messenger)
        messenger->clear();
    // Restored exactly once: at its old place, or at the end when that place is not in the list.
    const qsizetype size = settings->bookmarks().size();
    // A record removed from position 5 while the list now holds 3 goes back at 3, and a position
    // of -1 also means the end.
    const qsizetype at = position < 0 || position > size ? size : position;
    co_await settings->restoreBookmark(at, std::move(bookmark));
    if (screen)
        screen->loadInitialData();
}

void BookmarksScreenState::clearAll() {
    if (!settings_)
        return;
    // Like the single removal, this is not awaited, and the reload follows at once.
    async::startDetached(settings_->clearAllBookmarks(),
                         QStringLiteral("Removing all bookmarks failed: "));
    loadInitialData();
}

void BookmarksScreenState::setChangingFolder(bool changing) {
    if (changingFolder_ == changing)
        return;
    changingFolder_ = changing;
    emit changingFolderChanged();
}

bool BookmarksScreenState::renameFolder(const QString& folderId, const QString& name) {
    const QString trimmed = ecmaTrim(name);
    // A name of only whitespace trims to empty and is refused, and so is any call while a rename
    // or deletion runs.
    if (trimmed.isEmpty() || changingFolder_)
        return false;
    setChangingFolder(true);
    async::startDetached(renameFolderTo(folderId, trimmed),
                         QStringLiteral("Renaming a folder failed: "));
    return true;
}

QCoro::Task<void> BookmarksScreenState::renameFolderTo(QString folderId, QString name) {
    QPointer<BookmarksScreenState> self(this);
    // The guard clears changingFolder on every exit, including the early returns below and an
    // exception thrown out of the update.
    const auto done = qScopeGuard([self] {
        if (self)
            self->setChangingFolder(false);
    });
    FoldersProvider* folders = deps().folders;
    // Without a folders store, or with an unknown id, the task ends with nothing renamed.
    if (!folders)
        co_return;
    const std::optional<UserFolder> folder = folders->getFolderById(folderId);
    if (!folder)
        co_return;
    // The folder keeps its parent; only the name changes.
    co_await folders->updateFolder(folder->id, std::move(name), folder->parentId);
    if (!self)
        co_return;
    // Cleared before the signal so that its listeners already see changingFolder as false; the
    // guard then finds nothing to change.
    setChangingFolder(false);
    emit folderRenamed();
    loadInitialData();
}

QString BookmarksScreenState::deleteFolderText(const QString& name) {
    return QStringLiteral("Hapus folder \"%1\" beserta seluruh subfoldernya? Item di dalamnya "
                          "akan dialihkan ke Tanpa Kategori.")
        .arg(name);
}

void BookmarksScreenState::deleteFolder(const QString& folderId) {
    if (changingFolder_)
        return;
    setChangingFolder(true);
    async::startDetached(deleteFolderAndMove(folderId),
                         QStringLiteral("Deleting a folder failed: "));
}

QCoro::Task<void> BookmarksScreenState::deleteFolderAndMove(QString folderId) {
    QPointer<BookmarksScreenState> self(this);
    const auto done = qScopeGuard([self] {
        if (self)
            self->setChangingFolder(false);
    });
    FoldersProvider* folders = deps().folders;
    // The store pointers are copied before the await, so the moves below still run if the screen
    // was destroyed during the deletion.
    SettingsProvider* settings = settings_;
    AnnotationsProvider* annotations = annotations_;
    if (!folders)
        co_return;
    // The folder's and its descendants' ids, before any of them is removed.
    const QStringList ids = folders->getDescendantFolderIds(folderId);
    const QSet<QString> removed(ids.begin(), ids.end());
    co_await folders->deleteFolder(folderId);
    // Each move changes its list at once; the saves and uploads follow in the background.
    if (settings)
        for (const QString& id : idsFiledIn(settings->bookmarks(), removed))
            async::startDetached(settings->moveToFolderById(id, std::nullopt),
                                 QStringLiteral("Moving a bookmark to the root failed: "));
    if (annotations)
        for (const QString& id : idsFiledIn(annotations->annotations(), removed))
            async::startDetached(annotations->moveToFolderById(id, std::nullopt),
                                 QStringLiteral("Moving a note to the root failed: "));
    if (!self)
        co_return;
    setChangingFolder(false);
    emit folderDeleted();
    // When the deleted folder was the active filter, the filter goes back to all items; otherwise
    // the list just reloads.
    if (folderFilter() == folderId)
        selectFolderFilter(kAllFilter);
    else
        loadInitialData();
}
