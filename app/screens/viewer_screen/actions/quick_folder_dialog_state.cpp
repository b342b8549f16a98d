/*
 * Collects a folder name and an optional parent, creates the folder through FoldersProvider and
 * reports the new id through onResult. The parent choices are copied from the provider at
 * construction, with index 0 meaning no parent. close() is the one way the dialog ends: it acts
 * only once, whether it is reached from cancel, dispose or a finished create.
 */
#include "screens/viewer_screen/actions/quick_folder_dialog_state.h"

#include "providers/folders_provider.h"
#include "utils/async.h"
#include "utils/ecma_regex.h"

QuickFolderDialogState*
QuickFolderDialogState::forChooser(FoldersProvider* folders, QObject* chooser,
                                   std::function<void(QString)> selectFolder) {
    // The guard lets the result be dropped when the chooser is gone before the folder is made.
    const QPointer<QObject> guard(chooser);
    auto* dialog = new QuickFolderDialogState(
        folders,
        [guard, selectFolder = std::move(selectFolder)](std::optional<QString> id) {
            // A cancelled dialog gives nullopt, so selectFolder is only called with an id.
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
    // Without a provider the list stays empty and only the no-parent label is offered.
    if (folders)
        for (const UserFolder& f : folders->folders())
            parents_.append({f.id, f.name});
}

void QuickFolderDialogState::setName(const QString& name) {
    if (name == name_)
        return;
    name_ = name;
    emit nameChanged();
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
    // -1 when the chosen parent id matches none of the listed folders.
    return -1;
}

// Example: with two listed folders, index 2 chooses the second one, index 3 is ignored with no
// signal, and any index of 0 or below means no parent.
void QuickFolderDialogState::selectParentAt(int index) {
    if (index <= 0)
        parentId_.reset();
    else if (index <= parents_.size())
        parentId_ = parents_.at(index - 1).first;
    else
        return;
    emit parentChanged();
}

void QuickFolderDialogState::setBusy(bool busy) {
    busy_ = busy;
    emit busyChanged();
}

void QuickFolderDialogState::close(std::optional<QString> result) {
    // Keeps onResult_ to a single call: a second close does nothing.
    if (!open_)
        return;
    open_ = false;
    emit isOpenChanged();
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
    // Trimmed with ECMAScript rules, so a name of only spaces makes no folder.
    const QString name = ecmaTrim(name_);
    if (name.isEmpty() || busy_ || !open_ || !folders_)
        co_return;
    const QPointer<QuickFolderDialogState> self(this);
    FoldersProvider* folders = folders_.data();
    // Provider and parent are copied before the await, since the dialog may be deleted while it
    // waits.
    const std::optional<QString> parentId = parentId_;
    setBusy(true);
    std::optional<UserFolder> made;
    try {
        made = co_await folders->createFolder(name, parentId);
    } catch (...) {
        if (self)
            self->setBusy(false);
        throw;
    }
    // A dialog deleted during the await is not touched again, though the folder has been made.
    if (!self)
        co_return;
    setBusy(false);
    // If the dialog was cancelled meanwhile, close() does nothing and no result is given.
    close(made->id);
}

void QuickFolderDialogState::dispose() {
    close(std::nullopt);
    // deleteLater waits for the event loop, so a QML handler still running on this object finishes
    // first.
    deleteLater();
}
