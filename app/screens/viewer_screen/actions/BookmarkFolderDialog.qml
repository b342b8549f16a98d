import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import QtQuick.Layouts
import Kavorind

// The bookmark dialog of one node: the folders that hold its bookmarks (each with a red close
// button), the folder choice with "Folder Baru", "Simpan ke Folder Ini" and "Selesai". A tap
// outside or Escape closes it; Enter saves to the chosen folder. The content scrolls when it
// does not fit.
Dialog {
    id: dialog
    objectName: "bookmarkFolderDialog"
    required property BookmarkFolderDialogState dialogState
    // Asks the host for the quick new-folder dialog.
    signal newFolderRequested(QuickFolderDialogState folderState)

    readonly property color accent: AppTheme.accent

    modal: true
    Overlay.modal: ModalScrim {}
    closePolicy: Popup.CloseOnEscape | Popup.CloseOnPressOutside
    anchors.centerIn: parent
    width: Math.min(440, parent ? parent.width - 48 : 440)
    height: Math.min(implicitHeight, parent ? parent.height - 48 : implicitHeight)
    padding: 20
    topPadding: 8

    background: Rectangle {
        radius: 16
        color: AppTheme.surface
        border.color: AppTheme.outlineVariant
    }

    header: RowLayout {
        spacing: 8
        Item { width: 12; height: 1 }
        MaterialIcon {
            name: dialog.dialogState.hasBookmarks ? "bookmark" : "bookmark_add"
            size: 22
            color: dialog.accent
            Layout.topMargin: 20
        }
        Label {
            objectName: "bookmarkDialogTitle"
            text: dialog.dialogState.title
            textFormat: Text.PlainText
            font.pixelSize: 17
            font.bold: true
            Layout.topMargin: 20
            Layout.fillWidth: true
        }
    }

    contentItem: Flickable {
        implicitHeight: content.implicitHeight
        contentHeight: content.implicitHeight
        clip: true
        boundsBehavior: Flickable.StopAtBounds
        ScrollBar.vertical: ScrollBar {}

        ColumnLayout {
            id: content
            width: parent.width
            spacing: 8

            Label {
                text: dialog.dialogState.nodeLabel
                textFormat: Text.PlainText
                font.pixelSize: 12
                font.bold: true
                color: AppTheme.onSurfaceVariant
                elide: Text.ElideRight
                Layout.fillWidth: true
            }

            Label {
                visible: dialog.dialogState.hasBookmarks
                text: "TERSIMPAN DI FOLDER:"
                font.pixelSize: 11
                font.bold: true
                color: AppTheme.onSurfaceVariant
                Layout.topMargin: 4
            }
            Repeater {
                model: dialog.dialogState.bookmarks
                delegate: RowLayout {
                    required property var modelData
                    objectName: "bookmarkLine"
                    spacing: 8
                    Layout.fillWidth: true
                    MaterialIcon { name: "folder"; size: 18; color: AppTheme.folderIcon }
                    Label {
                        text: modelData.folderName
                        textFormat: Text.PlainText
                        elide: Text.ElideRight
                        Layout.fillWidth: true
                    }
                    ToolButton {
                        objectName: "removeBookmarkButton"
                        Accessible.name: "Hapus Bookmark"
                        implicitWidth: 32
                        implicitHeight: 32
                        padding: 0
                        contentItem: MaterialIcon { name: "close"; size: 18; color: AppTheme.danger }
                        onClicked: dialog.dialogState.removeBookmark(modelData.id)
                    }
                }
            }
            Rectangle {
                visible: dialog.dialogState.hasBookmarks
                color: AppTheme.outlineVariant
                implicitHeight: 1
                Layout.fillWidth: true
                Layout.topMargin: 4
                Layout.bottomMargin: 4
            }

            RowLayout {
                Layout.fillWidth: true
                Label {
                    text: "TAMBAH KE FOLDER LAIN"
                    font.pixelSize: 11
                    font.bold: true
                    color: AppTheme.onSurfaceVariant
                    Layout.fillWidth: true
                }
                Button {
                    objectName: "newFolderButton"
                    Accessible.name: "Folder Baru"
                    flat: true
                    font.capitalization: Font.MixedCase
                    font.pixelSize: 12
                    leftPadding: 8
                    rightPadding: 8
                    contentItem: RowLayout {
                        spacing: 4
                        MaterialIcon { name: "add"; size: 16; color: AppTheme.dialogAccentText }
                        Label { text: "Folder Baru"; font.pixelSize: 12; color: AppTheme.dialogAccentText }
                    }
                    onClicked: dialog.newFolderRequested(dialog.dialogState.newFolderDialog())
                }
            }
            ComboBox {
                id: folderChoice
                objectName: "folderChoice"
                model: dialog.dialogState.folderItems
                textRole: "label"
                currentIndex: dialog.dialogState.selectedIndex
                displayText: currentIndex >= 0 ? currentText : ""
                Layout.fillWidth: true
                onActivated: (index) => dialog.dialogState.selectFolderAt(index)
                delegate: ItemDelegate {
                    required property var modelData
                    required property int index
                    Accessible.name: modelData.label
                    width: folderChoice.width
                    highlighted: folderChoice.highlightedIndex === index
                    contentItem: Label {
                        text: modelData.label
                        textFormat: Text.PlainText
                        elide: Text.ElideRight
                        maximumLineCount: 1
                    }
                }
            }
            Button {
                id: saveToFolder
                objectName: "saveToFolderButton"
                Accessible.name: "Simpan ke Folder Ini"
                Layout.fillWidth: true
                font.capitalization: Font.MixedCase
                Material.background: dialog.accent
                Material.foreground: AppTheme.onAccent
                contentItem: RowLayout {
                    spacing: 6
                    Item { Layout.fillWidth: true }
                    MaterialIcon { name: "add_circle"; size: 18; color: AppTheme.onAccent }
                    Label { text: "Simpan ke Folder Ini"; color: AppTheme.onAccent; font.bold: true }
                    Item { Layout.fillWidth: true }
                }
                onClicked: dialog.dialogState.saveToSelectedFolder()
            }
        }
    }

    // The keys back to this dialog (after a dialog opened over it closes).
    function takeKeys() { enterKey.forceActiveFocus() }

    DialogEnterKey { id: enterKey; popup: dialog; mainButton: saveToFolder }

    footer: RowLayout {
        Item { Layout.fillWidth: true }
        Button {
            objectName: "doneButton"
            text: "Selesai"
            flat: true
            font.capitalization: Font.MixedCase
            Layout.rightMargin: 16
            Layout.bottomMargin: 8
            onClicked: dialog.close()
        }
    }
}
