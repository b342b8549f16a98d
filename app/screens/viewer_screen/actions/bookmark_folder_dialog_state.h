#pragma once

#include "models/bookmark_item.h"
#include "models/law.h"
#include "screens/viewer_screen/actions/folder_choice.h"
#include "screens/viewer_screen/actions/viewer_action_context.h"

#include <QCoro/QCoroTask>
#include <QList>
#include <QQmlEngine>
#include <QString>
#include <QVariantList>

#include <memory>

// The bookmark dialog of one node: the folders that hold a bookmark of it (each removable), a
// folder choice and "Simpan ke Folder Ini", and "Folder Baru". It shows what it read at its last
// rebuild; only its own actions rebuild it.
class BookmarkFolderDialogState : public FolderChoiceDialogState {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("opened by the provision actions")
    Q_PROPERTY(QString title READ title NOTIFY bookmarksChanged)
    Q_PROPERTY(QString nodeLabel READ nodeLabel CONSTANT)
    Q_PROPERTY(bool hasBookmarks READ hasBookmarks NOTIFY bookmarksChanged)
    // Maps with "id" and "folderName", in the store's order.
    Q_PROPERTY(QVariantList bookmarks READ bookmarksForQml NOTIFY bookmarksChanged)
public:
    BookmarkFolderDialogState(std::shared_ptr<const ViewerActionContext> context, LawNode node,
                              QObject* parent = nullptr);

    const LawNode& node() const { return node_; }
    QString title() const;
    QString nodeLabel() const;
    bool hasBookmarks() const { return !bookmarks_.isEmpty(); }
    const QList<BookmarkItem>& nodeBookmarks() const { return bookmarks_; }
    // The line of a bookmark: its folder's name, or "Tanpa Kategori / Root".
    QString folderNameOf(const BookmarkItem& bookmark) const;

    // The close button of a bookmark line.
    Q_INVOKABLE void removeBookmark(const QString& bookmarkId);
    QCoro::Task<void> removeBookmarkById(QString bookmarkId);
    // "Simpan ke Folder Ini".
    Q_INVOKABLE void saveToSelectedFolder();
    QCoro::Task<void> saveToFolder();
    // The view is done with the state ("Selesai" or a tap outside).
    Q_INVOKABLE void dispose();

signals:
    void bookmarksChanged();

private:
    void rebuild() override;
    QVariantList bookmarksForQml() const;

    std::shared_ptr<const ViewerActionContext> context_;
    LawNode node_;
    QList<BookmarkItem> bookmarks_;
};
