import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import QtQuick.Layouts
import Kavorind

// The bookmark list.
SavedListPage {
    id: page
    objectName: "bookmarksScreen"
    listState: bookmarks

    BookmarksScreenState {
        id: bookmarks
        objectName: "bookmarksState"
    }

    appBarActions: [
        ToolButton {
            FocusRing {}
            objectName: "clearAllBookmarks"
            Accessible.name: "Hapus Semua"
            visible: bookmarks.canClearAll
            ToolTip.text: "Hapus Semua"
            ToolTip.visible: hovered
            contentItem: MaterialIcon { name: "delete_sweep"; color: AppTheme.appBarForeground }
            onClicked: clearAllDialog.open()
        }
    ]

    folderButtons: [
        ToolButton {
            objectName: "renameFolderButton"
            Accessible.name: "Ubah Nama Folder"
            ToolTip.text: "Ubah Nama Folder"
            ToolTip.visible: hovered
            contentItem: MaterialIcon { name: "edit"; size: 18; color: AppTheme.accentText }
            onClicked: renameDialog.openFor(bookmarks.folderBar.selectedId,
                                            bookmarks.folderBar.selectedName)
        },
        ToolButton {
            objectName: "deleteFolderButton"
            Accessible.name: "Hapus Folder"
            ToolTip.text: "Hapus Folder"
            ToolTip.visible: hovered
            contentItem: MaterialIcon { name: "delete"; size: 18; color: AppTheme.danger }
            onClicked: deleteFolderDialog.openFor(bookmarks.folderBar.selectedId,
                                                  bookmarks.folderBar.selectedName)
        }
    ]

    placeholder: Rectangle { height: 130; radius: 12; color: AppTheme.shimmerBase }
    trailingRow: Item {
        implicitHeight: 48
        BusyIndicator { anchors.centerIn: parent; running: true }
    }
    cardDelegate: BookmarkCard {
        card: parent.card
        onOpenRequested: bookmarks.openItem(card.id)
        onMoveRequested: page.openMoveSheet(card.id)
        onCopyRequested: bookmarks.copyItem(card.id)
        onShareRequested: bookmarks.shareItem(card.id)
        onDeleteRequested: bookmarks.deleteWithUndo(card.id)
    }

    Dialog {
        id: clearAllDialog
        objectName: "clearAllDialog"
        modal: true
        Overlay.modal: ModalScrim {}
        anchors.centerIn: parent
        width: Math.min(420, Math.max(280, page.width - 48))
        title: "Hapus Semua Bookmark?"
        contentItem: Label {
            wrapMode: Text.Wrap
            // Laid out only while shown (a wrapped text in a closed dialog loops on its height).
            text: clearAllDialog.visible
                  ? "Apakah Anda yakin ingin menghapus seluruh daftar bookmark peraturan Anda?" : ""
        }
        DialogEnterKey { popup: clearAllDialog; mainButton: clearAllConfirm }

        footer: RowLayout {
            spacing: 8
            Item { Layout.fillWidth: true }
            Button {
                text: "Batal"
                flat: true
                font.capitalization: Font.MixedCase
                Layout.bottomMargin: 8
                onClicked: clearAllDialog.close()
            }
            Button {
                id: clearAllConfirm
                objectName: "clearAllConfirm"
                text: "Ya, Hapus"
                font.capitalization: Font.MixedCase
                Material.background: AppTheme.dangerButton
                Material.foreground: AppTheme.onAccent
                Layout.bottomMargin: 8
                Layout.rightMargin: 16
                onClicked: { bookmarks.clearAll(); clearAllDialog.close() }
            }
        }
    }

    Dialog {
        id: renameDialog
        objectName: "renameFolderDialog"
        property string folderId
        modal: true
        Overlay.modal: ModalScrim {}
        anchors.centerIn: parent
        width: Math.min(420, Math.max(280, page.width - 48))
        title: "Ubah Nama Folder"
        function openFor(id, name) {
            folderId = id
            renameField.text = name
            open()
            renameField.forceActiveFocus()
        }
        Connections {
            target: bookmarks
            function onFolderRenamed() { renameDialog.close() }
        }
        contentItem: ColumnLayout {
            Label { text: "Nama Folder"; font.pixelSize: 12 }
            TextField {
                id: renameField
                objectName: "renameFolderField"
                Accessible.name: "Nama Folder"
                Layout.fillWidth: true
                onAccepted: renameKey.press()
            }
        }
        DialogEnterKey { id: renameKey; popup: renameDialog; mainButton: renameSave; initialFocus: renameField }

        footer: DialogButtonBox {
            Button {
                objectName: "renameFolderCancel"
                text: "Batal"
                flat: true
                onClicked: renameDialog.close()
            }
            Button {
                id: renameSave
                objectName: "renameFolderSave"
                text: "Simpan"
                enabled: !bookmarks.changingFolder
                onClicked: bookmarks.renameFolder(renameDialog.folderId, renameField.text)
            }
        }
    }

    Dialog {
        id: deleteFolderDialog
        objectName: "deleteFolderDialog"
        property string folderId
        property string folderName
        modal: true
        Overlay.modal: ModalScrim {}
        anchors.centerIn: parent
        width: Math.min(420, Math.max(280, page.width - 48))
        title: "Hapus Folder?"
        function openFor(id, name) {
            folderId = id
            folderName = name
            open()
        }
        Connections {
            target: bookmarks
            function onFolderDeleted() { deleteFolderDialog.close() }
        }
        contentItem: Label {
            wrapMode: Text.Wrap
            textFormat: Text.PlainText
            text: deleteFolderDialog.visible
                  ? bookmarks.deleteFolderText(deleteFolderDialog.folderName) : ""
        }
        DialogEnterKey { popup: deleteFolderDialog; mainButton: deleteFolderConfirm }

        footer: RowLayout {
            spacing: 8
            Item { Layout.fillWidth: true }
            Button {
                text: "Batal"
                flat: true
                font.capitalization: Font.MixedCase
                Layout.bottomMargin: 8
                onClicked: deleteFolderDialog.close()
            }
            Button {
                id: deleteFolderConfirm
                objectName: "deleteFolderConfirm"
                text: "Hapus"
                font.capitalization: Font.MixedCase
                Material.background: AppTheme.dangerButton
                Material.foreground: AppTheme.onAccent
                Layout.bottomMargin: 8
                Layout.rightMargin: 16
                enabled: !bookmarks.changingFolder
                onClicked: bookmarks.deleteFolder(deleteFolderDialog.folderId)
            }
        }
    }
}
