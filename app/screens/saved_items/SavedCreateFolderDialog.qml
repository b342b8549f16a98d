import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import QtQuick.Layouts
import Kavorind

// The create-folder dialog of a saved-item list: the name and the parent (the root or any
// folder). "Simpan" with a blank name keeps the dialog open; otherwise it closes once the folder
// is made.
Dialog {
    id: dialog
    objectName: "createFolderDialog"
    required property SavedListState listState
    property var parentId: null
    property var chosenParent: null

    modal: true
    Overlay.modal: ModalScrim {}
    anchors.centerIn: parent
    width: Math.min(420, parent ? parent.width - 48 : 420)
    title: listState.createFolderTitle(parentId)

    function openFor(parent) {
        parentId = parent
        chosenParent = parent
        nameField.text = ""
        open()
        nameField.forceActiveFocus()
    }

    readonly property var choices: [{ "id": null, "label": "— Folder Utama (Root) —" }]
                                   .concat(listState.folderChoices)

    Connections {
        target: dialog.listState
        function onFolderCreated() { dialog.close() }
    }

    contentItem: ColumnLayout {
        spacing: 8
        TextField {
            id: nameField
            objectName: "createFolderName"
            Accessible.name: "Nama Folder"
            Layout.fillWidth: true
            placeholderText: "Contoh: Hukum Pidana, KUHP, Pajak"
            onAccepted: enterKey.press()
            Label {
                text: "Nama Folder"
                font.pixelSize: 11
                anchors.bottom: parent.top
            }
        }
        Label { text: "Induk Folder (Multi-level)"; font.pixelSize: 12; Layout.topMargin: 6 }
        ComboBox {
            objectName: "createFolderParent"
            Accessible.name: "Induk Folder (Multi-level)"
            Layout.fillWidth: true
            model: dialog.choices
            textRole: "label"
            currentIndex: {
                for (let i = 0; i < dialog.choices.length; ++i)
                    if (dialog.choices[i].id === dialog.chosenParent)
                        return i
                return -1
            }
            onActivated: (index) => dialog.chosenParent = dialog.choices[index].id
        }
    }

    DialogEnterKey { id: enterKey; popup: dialog; mainButton: saveButton; initialFocus: nameField }

    // "Batal" first, then "Simpan", as in every dialog (no button roles, whose order follows the
    // platform).
    footer: DialogButtonBox {
        Button {
            objectName: "createFolderCancel"
            text: "Batal"
            flat: true
            onClicked: dialog.close()
        }
        Button {
            id: saveButton
            objectName: "createFolderSave"
            text: "Simpan"
            enabled: !dialog.listState.savingFolder
            onClicked: dialog.listState.saveNewFolder(nameField.text, dialog.chosenParent)
        }
    }
}
