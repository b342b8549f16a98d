import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import QtQuick.Layouts
import Kavorind

// The password-change dialog: the current and the new password, checked when "Simpan" is
// pressed. It closes after a successful change; after a refusal it stays with the fields as
// typed. Every opening starts with empty fields.
Dialog {
    id: dialog
    objectName: "changePasswordDialog"
    readonly property alias dialogState: state

    Material.accent: AppTheme.accent
    modal: true
    Overlay.modal: ModalScrim {}
    closePolicy: Popup.CloseOnEscape | Popup.CloseOnPressOutside
    anchors.centerIn: parent
    width: Math.min(400, parent ? parent.width - 48 : 400)
    padding: 20

    ChangePasswordState {
        id: state
        onCloseRequested: dialog.close()
    }
    onClosed: state.dismiss()

    background: Rectangle {
        radius: 16
        color: AppTheme.surface
        border.color: AppTheme.outlineVariant
    }

    header: RowLayout {
        spacing: 8
        Item { width: 12; height: 1 }
        MaterialIcon { name: "key"; size: 22; color: AppTheme.accent; Layout.topMargin: 20 }
        Label {
            text: "Ubah Password"
            textFormat: Text.PlainText
            font.pixelSize: 17
            font.bold: true
            Layout.topMargin: 20
            Layout.fillWidth: true
        }
    }

    contentItem: ColumnLayout {
        spacing: 4

        PasswordField {
            id: currentField
            objectName: "currentPasswordField"
            label: "Password Saat Ini"
            error: state.currentPasswordError
            onTextEdited: state.currentPassword = text
            onSubmitted: enterKey.press()
        }
        PasswordField {
            objectName: "newPasswordField"
            label: "Password Baru"
            error: state.newPasswordError
            onTextEdited: state.newPassword = text
            onSubmitted: enterKey.press()
            Layout.topMargin: 8
        }
    }

    DialogEnterKey {
        id: enterKey
        popup: dialog
        mainButton: saveButton
        initialFocus: currentField.input
    }

    footer: DialogButtonBox {
        background: null
        Button {
            objectName: "changePasswordCancel"
            text: "Batal"
            flat: true
            enabled: !state.isChangingPassword
            Material.foreground: AppTheme.mutedText
            onClicked: dialog.close()
        }
        Button {
            id: saveButton
            objectName: "changePasswordSave"
            Accessible.name: "Simpan"
            enabled: !state.isChangingPassword
            highlighted: true
            Material.accent: AppTheme.accent
            contentItem: Item {
                implicitWidth: Math.max(label.implicitWidth, 20)
                implicitHeight: label.implicitHeight
                Label {
                    id: label
                    anchors.centerIn: parent
                    visible: !state.isChangingPassword
                    text: "Simpan"
                    textFormat: Text.PlainText
                    color: AppTheme.onAccent
                }
                BusyIndicator {
                    anchors.centerIn: parent
                    visible: state.isChangingPassword
                    running: visible
                    width: 20
                    height: 20
                    Material.accent: AppTheme.onAccent
                }
            }
            onClicked: state.startSave()
        }
    }

    component PasswordField: ColumnLayout {
        property alias label: passwordInput.placeholderText
        property alias text: passwordInput.text
        readonly property alias input: passwordInput
        property string error
        signal textEdited()
        // Enter in the field: "Simpan".
        signal submitted()
        spacing: 2
        Layout.fillWidth: true
        TextField {
            id: passwordInput
            objectName: parent.objectName + ":input"
            Accessible.name: placeholderText
            echoMode: TextInput.Password
            leftPadding: 40
            topPadding: 12
            bottomPadding: 12
            Layout.fillWidth: true
            background: OutlinedFieldBox {
                field: passwordInput
                failed: passwordInput.parent.error.length > 0
            }
            onTextEdited: parent.textEdited()
            onAccepted: parent.submitted()
            MaterialIcon {
                anchors.left: parent.left
                anchors.leftMargin: 10
                anchors.verticalCenter: parent.verticalCenter
                name: "lock"
                size: 20
                color: AppTheme.onSurfaceVariant
            }
        }
        Label {
            visible: parent.error.length > 0
            text: parent.error
            textFormat: Text.PlainText
            color: AppTheme.errorText
            font.pixelSize: 12
            Layout.leftMargin: 12
        }
    }
}
