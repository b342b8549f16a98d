/*
 * Backs the dialog that saves one law node as a bookmark in a chosen folder or lists and removes
 * the node's existing bookmarks. rebuild reloads the node's bookmarks from the settings store and
 * then the folder list of the FolderChoiceDialogState base; the constructor and both mutations
 * call it, so the QML lists always follow the store. The mutations are coroutines started
 * detached; they copy the shared context and the node before waiting and touch the dialog
 * afterwards only while a QPointer to it is still set.
 */
#include "screens/viewer_screen/actions/bookmark_folder_dialog_state.h"

#include "providers/folders_provider.h"
#include "providers/settings_provider.h"
#include "utils/async.h"
#include "widgets/messenger.h"

#include <QVariantMap>

namespace {

// How long, in milliseconds, each message of the dialog stays shown.
constexpr int kDialogMessageMs = 2000;

} // namespace

BookmarkFolderDialogState::BookmarkFolderDialogState(
    std::shared_ptr<const ViewerActionContext> context, LawNode node, QObject* parent)
    : FolderChoiceDialogState(context->folders, parent)
    , context_(std::move(context))
    , node_(std::move(node)) {
    // Filled at construction so the first binding of the dialog already sees bookmarks and
    // folders.
    rebuild();
}

QString BookmarkFolderDialogState::title() const {
    // A node that already has bookmarks gets the managing title instead of the saving one.
    return hasBookmarks() ? QStringLiteral("Kelola Folder Bookmark")
                          : QStringLiteral("Simpan Bookmark");
}

QString BookmarkFolderDialogState::nodeLabel() const {
    // For example type "Pasal" and number "5" give "PASAL 5".
    return (node_.type + u' ' + node_.number).toUpper();
}

QString BookmarkFolderDialogState::folderNameOf(const BookmarkItem& bookmark) const {
    std::optional<QString> name;
    if (context_->folders)
        name = context_->folders->getFolderName(bookmark.folderId);
    // A missing folders provider or an unknown folder id both fall back to the root label.
    return name.value_or(QStringLiteral("Tanpa Kategori / Root"));
}

void BookmarkFolderDialogState::rebuild() {
    bookmarks_ = context_->settings
                     ? context_->settings->getBookmarksForNode(context_->law.id, node_.id)
                     : QList<BookmarkItem>();
    emit bookmarksChanged();
    // The folder list is reread after the bookmarks, on every rebuild.
    readFolderItems();
}

QVariantList BookmarkFolderDialogState::bookmarksForQml() const {
    QVariantList out;
    for (const BookmarkItem& b : bookmarks_)
        out.append(QVariantMap{{QStringLiteral("id"), b.id},
                               {QStringLiteral("folderName"), folderNameOf(b)}});
    return out;
}

void BookmarkFolderDialogState::removeBookmark(const QString& bookmarkId) {
    async::startDetached(removeBookmarkById(bookmarkId),
                         QStringLiteral("Failed to remove bookmark: "));
}

QCoro::Task<void> BookmarkFolderDialogState::removeBookmarkById(QString bookmarkId) {
    if (!context_->settings)
        co_return;
    // What the steps after the wait need, kept by the coroutine: the dialog may close meanwhile.
    const std::shared_ptr<const ViewerActionContext> context = context_;
    const LawNode node = node_;
    const QPointer<BookmarkFolderDialogState> self(this);
    // The shared context keeps the settings store and logger alive past the wait even if the
    // dialog is destroyed.
    co_await context->settings->removeBookmarkById(bookmarkId);
    // The removal is logged whether or not the dialog is still open; only the refresh needs it.
    context->logNodeActivity(QStringLiteral("REMOVE_BOOKMARK"), node);
    if (self)
        self->rebuild();
}

void BookmarkFolderDialogState::saveToSelectedFolder() {
    async::startDetached(saveToFolder(), QStringLiteral("Failed to save bookmark: "));
}

QCoro::Task<void> BookmarkFolderDialogState::saveToFolder() {
    if (!context_->settings)
        co_return;
    const std::optional<QString> folderId = selectedFolderId();
    // The duplicate check runs before any wait; a node already saved in that folder only gets the
    // message and is not added again.
    if (context_->settings->isNodeBookmarkedInFolder(context_->law.id, node_.id, folderId)) {
        if (context_->messenger)
            context_->messenger->showText(
                QStringLiteral("Node ini sudah tersimpan di folder tersebut"), QColor(),
                kDialogMessageMs);
        co_return;
    }
    const std::shared_ptr<const ViewerActionContext> context = context_;
    const LawNode node = node_;
    const QPointer<BookmarkFolderDialogState> self(this);
    const NodeFields fields(node);
    co_await context->settings->addBookmark(context->law.id, context->law.title, fields, folderId);
    context->logNodeActivity(QStringLiteral("ADD_BOOKMARK"), node);
    if (!self)
        co_return;
    self->rebuild();
    QString message;
    // No selected folder means the root, with its own wording.
    if (!folderId) {
        message = QStringLiteral("Bookmark disimpan di Tanpa Kategori / Root");
    } else {
        std::optional<QString> name;
        if (context->folders)
            name = context->folders->getFolderName(folderId);
        // An unknown folder leaves the name empty after the colon.
        message = QStringLiteral("Bookmark disimpan di folder: ") + name.value_or(QString());
    }
    if (context->messenger)
        context->messenger->showText(message, QColor(), kDialogMessageMs);
}

void BookmarkFolderDialogState::dispose() {
    // Deferred, so QML may call this from one of the dialog's own handlers and the object outlives
    // that call until the event loop returns.
    deleteLater();
}
