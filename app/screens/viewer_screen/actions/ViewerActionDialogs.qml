import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import QtQuick.Layouts
import Kavorind

// The dialogs of the viewer's provision actions and cross-references, over the page: the
// bookmark dialog, the note dialog, their quick new-folder dialog, the download and request
// offers, and the waiting indicator that cannot be dismissed. Each dialog is made when its state
// asks for it and destroyed (its state disposed of) when it closes.
Item {
    id: host
    property ViewerScreenState screenState

    function openDialog(component, properties) {
        const dialog = component.createObject(host, properties)
        dialog.open()
        return dialog
    }

    // A dialog opened over another: once it closes, Enter and Escape reach the lower one again.
    function openOver(lower, component, properties) {
        const dialog = openDialog(component, properties)
        dialog.closed.connect(() => {
            if (lower.visible)
                lower.takeKeys()
        })
        return dialog
    }

    Connections {
        target: host.screenState ? host.screenState.actions : null
        function onBookmarkFolderDialogOpened(dialogState) {
            host.openDialog(bookmarkDialog, { dialogState: dialogState })
        }
        function onAnnotationDialogOpened(dialogState) {
            host.openDialog(noteDialog, { dialogState: dialogState })
        }
    }
    Connections {
        target: host.screenState ? host.screenState.references : null
        function onOfferOpened(offer) {
            host.openDialog(offerDialog, { offer: offer })
        }
    }

    Component {
        id: bookmarkDialog
        BookmarkFolderDialog {
            id: bookmarkFolder
            onNewFolderRequested: (folderState) => host.openOver(bookmarkFolder, quickFolderDialog,
                                                                 { folderState: folderState })
            // The dialog goes before its state, so that no binding reads a state that is gone.
            onClosed: {
                destroy()
                dialogState.dispose()
            }
        }
    }
    Component {
        id: noteDialog
        NoteDialog {
            id: noteForm
            onNewFolderRequested: (folderState) => host.openOver(noteForm, quickFolderDialog,
                                                                 { folderState: folderState })
            // The dialog goes before its state, so that no binding reads a state that is gone.
            onClosed: {
                destroy()
                dialogState.dispose()
            }
        }
    }
    Component {
        id: quickFolderDialog
        QuickFolderDialog {
            onClosed: {
                destroy()
                folderState.dispose()
            }
        }
    }
    Component {
        id: offerDialog
        ReferenceOfferDialog {
            onClosed: {
                destroy()
                offer.dispose()
            }
        }
    }

    Popup {
        id: waiting
        objectName: "referenceWaiting"
        readonly property string text: host.screenState && host.screenState.references
                                       ? host.screenState.references.waitingText : ""
        visible: text !== ""
        modal: true
        Overlay.modal: ModalScrim {}
        closePolicy: Popup.NoAutoClose
        // It takes the keys, so that none reaches the page behind it; Escape leaves it open.
        focus: true
        anchors.centerIn: parent
        padding: 24
        background: Rectangle {
            radius: 12
            color: AppTheme.surface
            border.color: AppTheme.outlineVariant
        }
        contentItem: RowLayout {
            spacing: 16
            BusyIndicator {
                running: waiting.visible
                Material.accent: AppTheme.accent
                Layout.preferredWidth: 32
                Layout.preferredHeight: 32
                padding: 0
            }
            Label {
                objectName: "referenceWaitingText"
                text: waiting.text
                textFormat: Text.PlainText
            }
        }
    }
}
