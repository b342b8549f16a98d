import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import QtQuick.Layouts
import Kavorind

// The note dialog of one node: its saved notes (edit, delete) and the form that writes a new note
// or edits one, with its folder and an optional link. It stays open across saves; "Tutup",
// Escape or a tap outside closes it and drops unsaved input. Enter saves (in the note field it
// starts a new line). The content scrolls when it does not fit.
Dialog {
    id: dialog
    objectName: "noteDialog"
    required property NoteDialogState dialogState
    // Asks the host for the quick new-folder dialog.
    signal newFolderRequested(QuickFolderDialogState folderState)

    readonly property color accent: AppTheme.accent
    readonly property color amber: AppTheme.amber
    readonly property color errorColor: AppTheme.errorText

    modal: true
    Overlay.modal: ModalScrim {}
    closePolicy: Popup.CloseOnEscape | Popup.CloseOnPressOutside
    anchors.centerIn: parent
    width: Math.min(480, parent ? parent.width - 48 : 480)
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
        MaterialIcon { name: "edit_note"; size: 24; color: dialog.accent; Layout.topMargin: 20 }
        Label {
            objectName: "noteDialogTitle"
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

            RowLayout {
                visible: dialog.dialogState.notes.length > 0
                Layout.fillWidth: true
                Layout.topMargin: 4
                Label {
                    objectName: "notesHeading"
                    text: dialog.dialogState.notesHeading
                    font.pixelSize: 11
                    font.bold: true
                    color: AppTheme.onSurfaceVariant
                    Layout.fillWidth: true
                }
                Label {
                    objectName: "newNoteLink"
                    Accessible.role: Accessible.Link
                    Accessible.onPressAction: dialog.dialogState.resetToNew()
                    visible: dialog.dialogState.editing
                    text: "+ Buat Baru"
                    font.pixelSize: 12
                    font.bold: true
                    color: AppTheme.dialogAccentText
                    TapHandler { onTapped: dialog.dialogState.resetToNew() }
                    HoverHandler { cursorShape: Qt.PointingHandCursor }
                }
            }
            Repeater {
                model: dialog.dialogState.notes
                delegate: Rectangle {
                    id: card
                    required property var modelData
                    objectName: "noteCard"
                    Layout.fillWidth: true
                    implicitHeight: cardContent.implicitHeight + 16
                    radius: 8
                    color: modelData.editing ? AppTheme.editingContainer : AppTheme.surfaceVariant
                    border.color: modelData.editing ? dialog.amber : AppTheme.outlineVariant
                    border.width: modelData.editing ? 2 : 1

                    ColumnLayout {
                        id: cardContent
                        anchors.fill: parent
                        anchors.margins: 8
                        spacing: 2
                        RowLayout {
                            spacing: 6
                            Layout.fillWidth: true
                            MaterialIcon { name: "folder"; size: 16; color: AppTheme.folderIcon }
                            Label {
                                text: card.modelData.folderName
                                textFormat: Text.PlainText
                                font.pixelSize: 12
                                elide: Text.ElideRight
                                Layout.fillWidth: true
                            }
                            ToolButton {
                                objectName: "editNoteButton"
                                Accessible.name: "Edit Catatan"
                                implicitWidth: 30
                                implicitHeight: 30
                                padding: 0
                                contentItem: MaterialIcon { name: "edit"; size: 16; color: dialog.accent }
                                onClicked: dialog.dialogState.edit(card.modelData.id)
                            }
                            ToolButton {
                                objectName: "deleteNoteButton"
                                Accessible.name: "Hapus Catatan"
                                implicitWidth: 30
                                implicitHeight: 30
                                padding: 0
                                contentItem: MaterialIcon { name: "close"; size: 16; color: AppTheme.danger }
                                onClicked: dialog.dialogState.remove(card.modelData.id)
                            }
                        }
                        Label {
                            text: card.modelData.note
                            textFormat: Text.PlainText
                            font.italic: true
                            wrapMode: Text.Wrap
                            maximumLineCount: 2
                            elide: Text.ElideRight
                            Layout.fillWidth: true
                        }
                    }
                }
            }
            Rectangle {
                visible: dialog.dialogState.notes.length > 0
                color: AppTheme.outlineVariant
                implicitHeight: 1
                Layout.fillWidth: true
                Layout.topMargin: 4
                Layout.bottomMargin: 4
            }

            Label {
                objectName: "formHeading"
                text: dialog.dialogState.formHeading
                font.pixelSize: 11
                font.bold: true
                color: AppTheme.onSurfaceVariant
            }
            TextArea {
                id: noteField
                objectName: "noteField"
                Accessible.name: "Catatan"
                Layout.fillWidth: true
                Layout.preferredHeight: Math.max(implicitHeight, font.pixelSize * 1.4 * 3 + 24)
                wrapMode: TextEdit.Wrap
                placeholderText: "Tulis catatan penafsiran Anda terhadap pasal ini..."
                text: dialog.dialogState.noteText
                onTextChanged: dialog.dialogState.noteText = text
            }
            Label {
                objectName: "noteError"
                visible: text !== ""
                text: dialog.dialogState.noteError
                color: dialog.errorColor
                font.pixelSize: 12
            }
            RowLayout {
                Layout.fillWidth: true
                Label {
                    text: "Kategori / Folder (Opsional)"
                    font.pixelSize: 12
                    font.bold: true
                    Layout.fillWidth: true
                }
                Button {
                    objectName: "newFolderButton"
                    Accessible.name: "Folder Baru"
                    flat: true
                    font.capitalization: Font.MixedCase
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
                Layout.fillWidth: true
                model: dialog.dialogState.folderItems
                textRole: "label"
                currentIndex: dialog.dialogState.selectedIndex
                displayText: currentIndex >= 0 ? currentText : ""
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
            Label {
                text: "Sisipkan Link (Opsional)"
                font.pixelSize: 12
                font.bold: true
                Layout.topMargin: 4
            }
            RowLayout {
                Layout.fillWidth: true
                spacing: 6
                MaterialIcon { name: "link"; size: 20; color: AppTheme.onSurfaceVariant }
                TextField {
                    id: linkField
                    objectName: "linkField"
                    Accessible.name: "Link Rujukan (Opsional)"
                    Layout.fillWidth: true
                    placeholderText: "https://contoh.go.id/rujukan"
                    text: dialog.dialogState.linkText
                    onTextChanged: dialog.dialogState.linkText = text
                }
            }
            Label {
                objectName: "linkError"
                visible: text !== ""
                text: dialog.dialogState.linkError
                color: dialog.errorColor
                font.pixelSize: 12
            }
        }
    }

    // The keys back to this dialog (after a dialog opened over it closes).
    function takeKeys() { enterKey.forceActiveFocus() }

    DialogEnterKey { id: enterKey; popup: dialog; mainButton: saveNote }

    footer: RowLayout {
        spacing: 8
        Item { Layout.fillWidth: true }
        Button {
            objectName: "cancelEditButton"
            visible: dialog.dialogState.editing
            text: "Batal Edit"
            flat: true
            font.capitalization: Font.MixedCase
            Layout.bottomMargin: 8
            onClicked: dialog.dialogState.resetToNew()
        }
        Button {
            objectName: "closeNoteButton"
            text: "Tutup"
            flat: true
            font.capitalization: Font.MixedCase
            Layout.bottomMargin: 8
            onClicked: dialog.close()
        }
        Button {
            id: saveNote
            objectName: "saveNoteButton"
            text: dialog.dialogState.mainButtonText
            enabled: !dialog.dialogState.busy
            font.capitalization: Font.MixedCase
            Material.background: dialog.accent
            Material.foreground: AppTheme.onAccent
            Layout.rightMargin: 16
            Layout.bottomMargin: 8
            onClicked: dialog.dialogState.submit()
        }
    }
}
