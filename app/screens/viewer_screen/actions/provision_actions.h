#pragma once

#include "screens/viewer_screen/actions/bookmark_folder_dialog_state.h"
#include "screens/viewer_screen/actions/note_dialog_state.h"
#include "screens/viewer_screen/actions/viewer_action_context.h"

#include <QObject>
#include <QQmlEngine>
#include <QString>

#include <memory>

// The four action icons of every provision of one viewer: bookmark (tap: a quick bookmark at the
// root, or the folder dialog when the node is already bookmarked; long press: the folder dialog),
// copy and share (the node's plain text), and note (the note dialog). Every action writes its
// activity entry. The dialogs are handed to the page through the two signals; their states belong
// to this object (and so end with the viewer) until the page disposes of them.
class ProvisionActions : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("made by the viewer's state")
public:
    ProvisionActions(std::shared_ptr<const ViewerActionContext> context,
                     ViewerActionsDependencies dependencies, QObject* parent = nullptr);

    const ViewerActionContext& context() const { return *context_; }
    // What the viewer was given once it was made (the viewer's state gets the application's
    // services when its page takes it).
    void setDependencies(ViewerActionsDependencies dependencies);

    // The node of the regulation with that id; nullptr when there is none.
    const LawNode* nodeById(const QString& nodeId) const;
    // The text that copy and share hand on.
    QString nodeTextRepresentation(const LawNode& node) const;

    Q_INVOKABLE void bookmarkTapped(const QString& nodeId);
    Q_INVOKABLE void copyTapped(const QString& nodeId);
    Q_INVOKABLE void shareTapped(const QString& nodeId);
    // The bookmark icon's long press and the "Atur Folder" action of the bookmark message.
    Q_INVOKABLE void showBookmarkFolderDialog(const QString& nodeId);
    // The note icon.
    Q_INVOKABLE void showAnnotationDialog(const QString& nodeId);

    static QString bookmarkAddedText() { return QStringLiteral("Ditambahkan ke bookmark"); }
    static QString copiedText() { return QStringLiteral("Isi berhasil disalin ke clipboard"); }

signals:
    void bookmarkFolderDialogOpened(BookmarkFolderDialogState* dialog);
    void annotationDialogOpened(NoteDialogState* dialog);

private:
    std::shared_ptr<const ViewerActionContext> context_;
    ViewerActionsDependencies deps_;
};
