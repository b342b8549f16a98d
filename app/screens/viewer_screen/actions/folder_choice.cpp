/*
 * Builds the folder choice list for the bookmark and note dialogs and keeps the folder that a
 * dialog has chosen. folderDropdownItems walks the folder tree depth first into labeled items,
 * with std::nullopt standing for the root entry. FolderChoiceDialogState holds those items and
 * re-reads them at each rebuild of the derived dialog. It maps a QML index back to a folder id,
 * and each selection triggers the derived rebuild.
 */
#include "screens/viewer_screen/actions/folder_choice.h"

#include "providers/folders_provider.h"

#include <QSet>
#include <QVariantMap>

namespace {

FolderChoiceItem rootItem() {
    return {std::nullopt, QStringLiteral("📁 Tanpa Folder (Utama / Root)")};
}

void addFolderRecursive(const FoldersProvider& folders, const UserFolder& folder, int depth,
                        QSet<QString>& onPath, QList<FolderChoiceItem>& out) {
    // Example: depth 2 gives six blanks, then "↳ ", then the icon and the name; depth 0 has
    // neither blanks nor the arrow.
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
    // Removed on the way back up, so the same id in a separate branch is still entered; only a
    // repeat on one path is cut off.
    onPath.remove(folder.id);
}

} // namespace

QList<FolderChoiceItem> folderDropdownItems(const FoldersProvider& folders) {
    QList<FolderChoiceItem> items{rootItem()};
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

// ---- FolderChoiceDialogState ----

FolderChoiceDialogState::FolderChoiceDialogState(FoldersProvider* folders, QObject* parent)
    : QObject(parent)
    , folders_(folders) {}

void FolderChoiceDialogState::readFolderItems() {
    // Without a folders provider, only the root item is offered.
    items_ = folders_ ? folderDropdownItems(*folders_) : QList<FolderChoiceItem>{rootItem()};
    emit folderChoiceChanged();
}

void FolderChoiceDialogState::setSelectedFolderId(std::optional<QString> folderId) {
    selectedFolderId_ = std::move(folderId);
}

void FolderChoiceDialogState::selectFolderAt(int index) {
    // Out-of-range indexes, including the -1 that selectedIndex reports for an unknown folder, are
    // ignored.
    if (index < 0 || index >= items_.size())
        return;
    selectFolder(items_.at(index).value);
}

void FolderChoiceDialogState::selectFolder(std::optional<QString> folderId) {
    setSelectedFolderId(std::move(folderId));
    rebuild();
}

QuickFolderDialogState* FolderChoiceDialogState::newFolderDialog() {
    // The new folder's id selects that folder and rebuilds, so the items are re-read and
    // selectedIndex can find the new entry.
    return QuickFolderDialogState::forChooser(folders_, this,
                                              [this](QString id) { selectFolder(std::move(id)); });
}
