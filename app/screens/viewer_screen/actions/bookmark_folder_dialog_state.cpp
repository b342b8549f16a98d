#include "screens/viewer_screen/actions/bookmark_folder_dialog_state.h"

#include "providers/folders_provider.h"
#include "providers/settings_provider.h"
#include "utils/async.h"
#include "utils/ecma_regex.h"
#include "widgets/messenger.h"

#include <QSet>
#include <QVariantMap>

namespace {

constexpr int kDialogMessageMs = 2000;

void addFolderRecursive(const FoldersProvider& folders, const UserFolder& folder, int depth,
                        QSet<QString>& onPath, QList<FolderChoiceItem>& out) {
    QString label = QString(depth * 3, u' ');
    if (depth >= 1)
        label += QStringLiteral("↳ ");
    label += QStringLiteral("📁 ") + folder.name;
    out.append({folder.id, label});
    // A folder whose id is already on the path (two folders sharing an id) would lead back into
    // itself.
    if (onPath.contains(folder.id))
        return;
    onPath.insert(folder.id);
    for (const UserFolder& sub : folders.getSubfolders(folder.id))
        addFolderRecursive(folders, sub, depth + 1, onPath, out);
    onPath.remove(folder.id);
}

} // namespace

QList<FolderChoiceItem> folderDropdownItems(const FoldersProvider& folders) {
    QList<FolderChoiceItem> items{{std::nullopt, QStringLiteral("📁 Tanpa Folder (Utama / Root)")}};
    QSet<QString> onPath;
    for (const UserFolder& folder : folders.getRootFolders())
        addFolderRecursive(folders, folder, 0, onPath, items);
    return items;
}

int indexOfFolderChoice(const QList<FolderChoiceItem>& items, const std::optional<QString>& value) {
    for (int i = 0; i < items.size(); ++i)
        if (items.at(i).value == value)
            return i;
    return -1;
}

QVariantList folderChoicesForQml(const QList<FolderChoiceItem>& items) {
    QVariantList out;
    for (const FolderChoiceItem& item : items)
        out.append(QVariantMap{{QStringLiteral("label"), item.label}});
    return out;
}

// ---- QuickFolderDialogState ----

QuickFolderDialogState*
QuickFolderDialogState::forChooser(FoldersProvider* folders, QObject* chooser,
                                   std::function<void(QString)> selectFolder) {
    const QPointer<QObject> guard(chooser);
    auto* dialog = new QuickFolderDialogState(
        folders,
        [guard, selectFolder = std::move(selectFolder)](std::optional<QString> id) {
            if (guard && id)
                selectFolder(std::move(*id));
        },
        chooser);
    QJSEngine::setObjectOwnership(dialog, QJSEngine::CppOwnership);
    return dialog;
}

QuickFolderDialogState::QuickFolderDialogState(FoldersProvider* folders,
                                               std::function<void(std::optional<QString>)> onResult,
                                               QObject* parent)
    : QObject(parent)
    , folders_(folders)
    , onResult_(std::move(onResult)) {
    if (folders)
        for (const UserFolder& f : folders->folders())
            parents_.append({f.id, f.name});
}

void QuickFolderDialogState::setName(const QString& name) {
    if (name == name_)
        return;
    name_ = name;
    emit changed();
}

QStringList QuickFolderDialogState::parentLabels() const {
    QStringList out{noParentLabel()};
    for (const auto& [id, name] : parents_)
        out << name;
    return out;
}

int QuickFolderDialogState::parentIndex() const {
    if (!parentId_)
        return 0;
    for (int i = 0; i < parents_.size(); ++i)
        if (parents_.at(i).first == *parentId_)
            return i + 1;
    return -1;
}

void QuickFolderDialogState::selectParentAt(int index) {
    if (index <= 0)
        parentId_.reset();
    else if (index <= parents_.size())
        parentId_ = parents_.at(index - 1).first;
    else
        return;
    emit changed();
}

void QuickFolderDialogState::close(std::optional<QString> result) {
    if (!open_)
        return;
    open_ = false;
    emit changed();
    if (onResult_)
        onResult_(std::move(result));
}

void QuickFolderDialogState::cancel() {
    close(std::nullopt);
}

void QuickFolderDialogState::create() {
    async::startDetached(createFolder(), QStringLiteral("Failed to create folder: "));
}

QCoro::Task<void> QuickFolderDialogState::createFolder() {
    const QString name = ecmaTrim(name_);
    if (name.isEmpty() || busy_ || !open_ || !folders_)
        co_return;
    const QPointer<QuickFolderDialogState> self(this);
    FoldersProvider* folders = folders_.data();
    const std::optional<QString> parentId = parentId_;
    busy_ = true;
    emit changed();
    std::optional<UserFolder> made;
    try {
        made = co_await folders->createFolder(name, parentId);
    } catch (...) {
        if (self) {
            self->busy_ = false;
            emit self->changed();
        }
        throw;
    }
    if (!self)
        co_return;
    busy_ = false;
    emit changed();
    close(made->id);
}

void QuickFolderDialogState::dispose() {
    close(std::nullopt);
    deleteLater();
}

// ---- BookmarkFolderDialogState ----

BookmarkFolderDialogState::BookmarkFolderDialogState(
    std::shared_ptr<const ViewerActionContext> context, LawNode node, QObject* parent)
    : QObject(parent)
    , context_(std::move(context))
    , node_(std::move(node)) {
    rebuild();
}

QString BookmarkFolderDialogState::title() const {
    return hasBookmarks() ? QStringLiteral("Kelola Folder Bookmark")
                          : QStringLiteral("Simpan Bookmark");
}

QString BookmarkFolderDialogState::nodeLabel() const {
    return (node_.type + u' ' + node_.number).toUpper();
}

QString BookmarkFolderDialogState::folderNameOf(const BookmarkItem& bookmark) const {
    std::optional<QString> name;
    if (context_->folders)
        name = context_->folders->getFolderName(bookmark.folderId);
    return name.value_or(QStringLiteral("Tanpa Kategori / Root"));
}

void BookmarkFolderDialogState::rebuild() {
    bookmarks_ = context_->settings ? context_->settings->getBookmarksForNode(node_.id)
                                    : QList<BookmarkItem>();
    items_ = context_->folders
                 ? folderDropdownItems(*context_->folders)
                 : QList<FolderChoiceItem>{
                       {std::nullopt, QStringLiteral("📁 Tanpa Folder (Utama / Root)")}};
    emit changed();
}

QVariantList BookmarkFolderDialogState::bookmarksForQml() const {
    QVariantList out;
    for (const BookmarkItem& b : bookmarks_)
        out.append(QVariantMap{{QStringLiteral("id"), b.id},
                               {QStringLiteral("folderName"), folderNameOf(b)}});
    return out;
}

void BookmarkFolderDialogState::selectFolderAt(int index) {
    if (index < 0 || index >= items_.size())
        return;
    selectFolder(items_.at(index).value);
}

void BookmarkFolderDialogState::selectFolder(std::optional<QString> folderId) {
    selectedFolderId_ = std::move(folderId);
    rebuild();
}

QuickFolderDialogState* BookmarkFolderDialogState::newFolderDialog() {
    return QuickFolderDialogState::forChooser(context_->folders, this,
                                              [this](QString id) { selectFolder(std::move(id)); });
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
    co_await context->settings->removeBookmarkById(bookmarkId);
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
    const std::optional<QString> folderId = selectedFolderId_;
    if (context_->settings->isNodeBookmarkedInFolder(node_.id, folderId)) {
        Messenger::instance()->showText(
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
    if (!folderId) {
        message = QStringLiteral("Bookmark disimpan di Tanpa Kategori / Root");
    } else {
        std::optional<QString> name;
        if (context->folders)
            name = context->folders->getFolderName(folderId);
        message = QStringLiteral("Bookmark disimpan di folder: ") + name.value_or(QString());
    }
    Messenger::instance()->showText(message, QColor(), kDialogMessageMs);
}

void BookmarkFolderDialogState::dispose() {
    deleteLater();
}
