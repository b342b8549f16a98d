import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import QtQuick.Layouts
import Kavorind

// The note list.
SavedListPage {
    id: page
    objectName: "annotationsScreen"
    listState: annotations

    AnnotationsScreenState {
        id: annotations
        objectName: "annotationsState"
    }

    placeholder: AnnotationShimmer {}
    trailingRow: AnnotationShimmer {}
    cardDelegate: AnnotationCard {
        card: parent.card
        onOpenRequested: annotations.openItem(card.id)
        onMoveRequested: page.openMoveSheet(card.id)
        onEditRequested: editDialog.openFor(card.id)
        onDeleteRequested: deleteDialog.openFor(card.id)
        onLinkRequested: annotations.openLink(card.link)
    }

    Dialog {
        id: editDialog
        objectName: "editNoteDialog"
        property string itemId
        property var values: ({})
        property var chosenFolder: null
        readonly property var choices: [{ "id": null, "label": "— Tanpa Kategori / Root —" }]
                                       .concat(annotations.folderChoices)
        modal: true
        Overlay.modal: ModalScrim {}
        anchors.centerIn: parent
        width: Math.min(480, Math.max(280, page.width - 48))
        title: values.title !== undefined ? values.title : ""
        function openFor(id) {
            itemId = id
            values = annotations.editValues(id)
            noteField.text = values.note
            linkField.text = values.link
            chosenFolder = values.folderId
            open()
        }
        contentItem: Flickable {
            implicitHeight: Math.min(editColumn.implicitHeight, page.height * 0.6)
            contentHeight: editColumn.implicitHeight
            clip: true
            ColumnLayout {
                id: editColumn
                width: parent.width
                spacing: 8
                Label {
                    text: editDialog.values.lawTitle !== undefined ? editDialog.values.lawTitle : ""
                    textFormat: Text.PlainText
                    font.pixelSize: 12
                    color: AppTheme.mutedText
                    wrapMode: Text.Wrap
                    Layout.fillWidth: true
                }
                Label { text: "Catatan Penafsiran"; font.pixelSize: 12 }
                ScrollView {
                    Layout.fillWidth: true
                    Layout.preferredHeight: Math.max(noteField.implicitHeight,
                                                     noteField.font.pixelSize * 6)
                    TextArea {
                        id: noteField
                        objectName: "editNoteField"
                        Accessible.name: "Catatan Penafsiran"
                        wrapMode: TextEdit.Wrap
                    }
                }
                Label { text: "Link Rujukan (Opsional)"; font.pixelSize: 12 }
                TextField {
                    id: linkField
                    objectName: "editLinkField"
                    Accessible.name: "Link Rujukan (Opsional)"
                    onAccepted: editKey.press()
                    placeholderText: "https://..."
                    leftPadding: 36
                    Layout.fillWidth: true
                    MaterialIcon {
                        name: "link"
                        size: 18
                        color: AppTheme.mutedText
                        anchors.left: parent.left
                        anchors.leftMargin: 8
                        anchors.verticalCenter: parent.verticalCenter
                    }
                }
                RowLayout {
                    spacing: 4
                    MaterialIcon { name: "folder"; size: 16; color: AppTheme.folderIcon }
                    Label { text: "Kategori / Folder"; font.pixelSize: 12 }
                }
                ComboBox {
                    objectName: "editFolderChoice"
                    Accessible.name: "Kategori / Folder"
                    Layout.fillWidth: true
                    model: editDialog.choices
                    textRole: "label"
                    currentIndex: {
                        for (let i = 0; i < editDialog.choices.length; ++i)
                            if (editDialog.choices[i].id === editDialog.chosenFolder)
                                return i
                        return -1
                    }
                    onActivated: (index) => editDialog.chosenFolder = editDialog.choices[index].id
                }
            }
        }
        // Enter in the note itself starts a new line.
        DialogEnterKey { id: editKey; popup: editDialog; mainButton: editNoteSave }

        footer: DialogButtonBox {
            Button { text: "Batal"; flat: true; DialogButtonBox.buttonRole: DialogButtonBox.RejectRole }
            Button {
                id: editNoteSave
                objectName: "editNoteSave"
                text: "Simpan"
                DialogButtonBox.buttonRole: DialogButtonBox.AcceptRole
            }
        }
        onAccepted: annotations.saveEdit(itemId, noteField.text, linkField.text, chosenFolder)
    }

    Dialog {
        id: deleteDialog
        objectName: "deleteNoteDialog"
        property string itemId
        property string text
        modal: true
        Overlay.modal: ModalScrim {}
        anchors.centerIn: parent
        width: Math.min(420, Math.max(280, page.width - 48))
        title: "Hapus Catatan?"
        function openFor(id) {
            itemId = id
            text = annotations.deleteText(id)
            open()
        }
        contentItem: Label {
            wrapMode: Text.Wrap
            textFormat: Text.PlainText
            text: deleteDialog.text
        }
        DialogEnterKey { popup: deleteDialog; mainButton: deleteNoteConfirm }

        footer: RowLayout {
            spacing: 8
            Item { Layout.fillWidth: true }
            Button {
                text: "Batal"
                flat: true
                font.capitalization: Font.MixedCase
                Layout.bottomMargin: 8
                onClicked: deleteDialog.close()
            }
            Button {
                id: deleteNoteConfirm
                objectName: "deleteNoteConfirm"
                text: "Hapus"
                font.capitalization: Font.MixedCase
                Material.background: AppTheme.dangerButton
                Material.foreground: AppTheme.onAccent
                Layout.bottomMargin: 8
                Layout.rightMargin: 16
                onClicked: { annotations.deleteAnnotation(deleteDialog.itemId); deleteDialog.close() }
            }
        }
    }
}
