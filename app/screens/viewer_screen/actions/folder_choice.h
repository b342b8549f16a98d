#pragma once

#include "screens/viewer_screen/actions/quick_folder_dialog_state.h"

#include <QList>
#include <QObject>
#include <QQmlEngine>
#include <QString>
#include <QVariantList>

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

// What the bookmark and the note dialog share: the folder choice field, with the items read at
// the dialog's last rebuild and the chosen folder (none: the root), and its "Folder Baru".
// Choosing a folder rebuilds the dialog.
class FolderChoiceDialogState : public QObject {
    Q_OBJECT
    QML_ANONYMOUS
    Q_PROPERTY(QVariantList folderItems READ folderItemsForQml NOTIFY folderChoiceChanged)
    Q_PROPERTY(int selectedIndex READ selectedIndex NOTIFY folderChoiceChanged)
public:
    const QList<FolderChoiceItem>& folderItems() const { return items_; }
    const std::optional<QString>& selectedFolderId() const { return selectedFolderId_; }
    int selectedIndex() const { return indexOfFolderChoice(items_, selectedFolderId_); }

    Q_INVOKABLE void selectFolderAt(int index);
    void selectFolder(std::optional<QString> folderId);
    // "Folder Baru": the quick new-folder dialog, whose folder becomes the selected one.
    Q_INVOKABLE QuickFolderDialogState* newFolderDialog();

signals:
    void folderChoiceChanged();

protected:
    FolderChoiceDialogState(FoldersProvider* folders, QObject* parent);

    // Reads what the dialog shows again, the folder items last (readFolderItems).
    virtual void rebuild() = 0;
    void readFolderItems();
    // The choice of the form that is filled or cleared; the caller rebuilds.
    void setSelectedFolderId(std::optional<QString> folderId);

private:
    QVariantList folderItemsForQml() const { return folderChoicesForQml(items_); }

    FoldersProvider* folders_;
    std::optional<QString> selectedFolderId_;
    QList<FolderChoiceItem> items_;
};
