import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import QtQuick.Layouts
import Kavorind

// The quick new-folder dialog: the folder's name (focused on opening) and an optional parent.
// "Buat" makes the folder (it does nothing while the folder is being made); "Batal" or a tap
// outside closes it with no result.
Dialog {
    id: dialog
    objectName: "quickFolderDialog"
    required property QuickFolderDialogState folderState

    modal: true
    Overlay.modal: ModalScrim {}
    closePolicy: Popup.CloseOnEscape | Popup.CloseOnPressOutside
    anchors.centerIn: parent
    width: Math.min(400, parent ? parent.width - 48 : 400)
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
        MaterialIcon { name: "create_new_folder"; size: 22; color: AppTheme.accent; Layout.topMargin: 20 }
        Label {
            text: "Buat Folder Baru"
            font.pixelSize: 17
            font.bold: true
            Layout.topMargin: 20
            Layout.fillWidth: true
        }
    }

    contentItem: ColumnLayout {
        spacing: 8
        Label {
            text: "Nama Folder"
            font.pixelSize: 12
            font.bold: true
        }
        TextField {
            id: nameField
            objectName: "folderNameField"
            Accessible.name: "Nama Folder"
            Layout.fillWidth: true
            placeholderText: "Misal: Hukum Perdata, Pidana..."
            text: dialog.folderState.name
            onTextChanged: dialog.folderState.name = text
            onAccepted: enterKey.press()
        }
        Label {
            text: "Folder Induk (Opsional):"
            font.pixelSize: 12
            font.bold: true
            Layout.topMargin: 4
        }
        ComboBox {
            objectName: "parentChoice"
            Accessible.name: "Folder Induk (Opsional)"
            Layout.fillWidth: true
            model: dialog.folderState.parentLabels
            currentIndex: dialog.folderState.parentIndex
            onActivated: (index) => dialog.folderState.selectParentAt(index)
        }
    }

    DialogEnterKey { id: enterKey; popup: dialog; mainButton: createButton; initialFocus: nameField }

    footer: RowLayout {
        spacing: 8
        Item { Layout.fillWidth: true }
        Button {
            objectName: "cancelFolderButton"
            text: "Batal"
            flat: true
            font.capitalization: Font.MixedCase
            Layout.bottomMargin: 8
            onClicked: {
                dialog.folderState.cancel()
                dialog.close()
            }
        }
        Button {
            id: createButton
            objectName: "createFolderButton"
            text: "Buat"
            font.capitalization: Font.MixedCase
            enabled: !dialog.folderState.busy
            Material.background: AppTheme.accent
            Material.foreground: AppTheme.onAccent
            Layout.rightMargin: 16
            Layout.bottomMargin: 8
            onClicked: dialog.folderState.create()
        }
    }

    Connections {
        target: dialog.folderState
        function onIsOpenChanged() {
            if (!dialog.folderState.isOpen)
                dialog.close()
        }
    }
}
