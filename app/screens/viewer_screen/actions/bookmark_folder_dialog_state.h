#pragma once

#include "models/bookmark_item.h"
#include "models/law.h"
#include "screens/viewer_screen/actions/viewer_action_context.h"

#include <QCoro/QCoroTask>
#include <QList>
#include <QObject>
#include <QPointer>
#include <QQmlEngine>
#include <QString>
#include <QVariantList>

#include <functional>
#include <memory>
#include <optional>

class FoldersProvider;

// One item of a folder choice field: the folder's id (none: the root) and its one-line label.
struct FolderChoiceItem {
    std::optional<QString> value;
    QString label;

    bool operator==(const FolderChoiceItem&) const = default;
};

// The folder choice items of the bookmark and note dialogs: "📁 Tanpa Folder (Utama / Root)"
// first, then the folder tree depth first from the root folders, each folder before its
// subfolders, indented by three blanks per level with "↳ " from the first level on. Folders that
// no root folder leads to are not listed; a folder id met twice on one path is not entered again.
QList<FolderChoiceItem> folderDropdownItems(const FoldersProvider& folders);

// The index of the item with that value in the items; -1 when none has it.
int indexOfFolderChoice(const QList<FolderChoiceItem>& items, const std::optional<QString>& value);

// The items for a QML choice field: maps with "label".
QVariantList folderChoicesForQml(const QList<FolderChoiceItem>& items);

// The quick new-folder dialog: a name and an optional parent folder ("— Tanpa Induk (Folder
// Utama) —" or any folder of the flat list, by name). "Buat" makes the folder and closes the
// dialog with its id; "Batal" or a tap outside closes it with no result. While the folder is
// being made "Buat" does nothing (no second folder from a second tap); a dialog closed meanwhile
// still gets its folder made but gives no result.
class QuickFolderDialogState : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("opened by the bookmark and note dialogs")
    Q_PROPERTY(QString name READ name WRITE setName NOTIFY changed)
    Q_PROPERTY(QStringList parentLabels READ parentLabels NOTIFY changed)
    Q_PROPERTY(int parentIndex READ parentIndex NOTIFY changed)
    Q_PROPERTY(bool busy READ busy NOTIFY changed)
    Q_PROPERTY(bool isOpen READ isOpen NOTIFY changed)
public:
    // onResult is called once when the dialog closes: with the new folder's id, or none.
    QuickFolderDialogState(FoldersProvider* folders,
                           std::function<void(std::optional<QString>)> onResult,
                           QObject* parent = nullptr);
    // The dialog of a folder chooser: owned by it (and left to C++ by QML); a folder made there
    // is chosen through selectFolder while the chooser still stands.
    static QuickFolderDialogState* forChooser(FoldersProvider* folders, QObject* chooser,
                                              std::function<void(QString)> selectFolder);

    QString name() const { return name_; }
    void setName(const QString& name);
    QStringList parentLabels() const;
    int parentIndex() const;
    const std::optional<QString>& parentId() const { return parentId_; }
    bool busy() const { return busy_; }
    bool isOpen() const { return open_; }

    // Index 0 is no parent, index i the folder i - 1 of the list read at opening.
    Q_INVOKABLE void selectParentAt(int index);
    // "Batal" and a tap outside.
    Q_INVOKABLE void cancel();
    // "Buat", without waiting.
    Q_INVOKABLE void create();
    QCoro::Task<void> createFolder();
    // The view is done with the state.
    Q_INVOKABLE void dispose();

    static QString noParentLabel() { return QStringLiteral("— Tanpa Induk (Folder Utama) —"); }

signals:
    void changed();

private:
    void close(std::optional<QString> result);

    QPointer<FoldersProvider> folders_;
    std::function<void(std::optional<QString>)> onResult_;
    QList<std::pair<QString, QString>> parents_; // id, name
    QString name_;
    std::optional<QString> parentId_;
    bool busy_ = false;
    bool open_ = true;
};

// The bookmark dialog of one node: the folders that hold a bookmark of it (each removable), a
// folder choice and "Simpan ke Folder Ini", and "Folder Baru". It shows what it read at its last
// rebuild; only its own actions rebuild it.
class BookmarkFolderDialogState : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("opened by the provision actions")
    Q_PROPERTY(QString title READ title NOTIFY changed)
    Q_PROPERTY(QString nodeLabel READ nodeLabel CONSTANT)
    Q_PROPERTY(bool hasBookmarks READ hasBookmarks NOTIFY changed)
    // Maps with "id" and "folderName", in the store's order.
    Q_PROPERTY(QVariantList bookmarks READ bookmarksForQml NOTIFY changed)
    Q_PROPERTY(QVariantList folderItems READ folderItemsForQml NOTIFY changed)
    Q_PROPERTY(int selectedIndex READ selectedIndex NOTIFY changed)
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
    const QList<FolderChoiceItem>& folderItems() const { return items_; }
    const std::optional<QString>& selectedFolderId() const { return selectedFolderId_; }
    int selectedIndex() const { return indexOfFolderChoice(items_, selectedFolderId_); }

    Q_INVOKABLE void selectFolderAt(int index);
    void selectFolder(std::optional<QString> folderId);
    // "Folder Baru": the quick new-folder dialog, whose folder becomes the selected one.
    Q_INVOKABLE QuickFolderDialogState* newFolderDialog();
    // The close button of a bookmark line.
    Q_INVOKABLE void removeBookmark(const QString& bookmarkId);
    QCoro::Task<void> removeBookmarkById(QString bookmarkId);
    // "Simpan ke Folder Ini".
    Q_INVOKABLE void saveToSelectedFolder();
    QCoro::Task<void> saveToFolder();
    // The view is done with the state ("Selesai" or a tap outside).
    Q_INVOKABLE void dispose();

signals:
    void changed();

private:
    void rebuild();
    QVariantList bookmarksForQml() const;
    QVariantList folderItemsForQml() const { return folderChoicesForQml(items_); }

    std::shared_ptr<const ViewerActionContext> context_;
    LawNode node_;
    std::optional<QString> selectedFolderId_;
    QList<BookmarkItem> bookmarks_;
    QList<FolderChoiceItem> items_;
};
