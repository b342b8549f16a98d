import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import QtQuick.Layouts
import Kavorind

// The forgotten-password dialog: its own e-mail field, check and busy flag, made when it opens
// and destroyed when it closes. A successful reset closes it and hands over the temporary
// password.
Dialog {
    id: dialog
    objectName: "forgotPasswordDialog"
    signal tempPasswordReceived(string tempPassword)

    modal: true
    Overlay.modal: ModalScrim {}
    closePolicy: Popup.CloseOnEscape | Popup.CloseOnPressOutside
    anchors.centerIn: parent
    width: Math.min(420, parent ? parent.width - 48 : 420)
    padding: 24

    ForgotPasswordState {
        id: resetState
        objectName: "forgotPasswordState"
        onSucceeded: tempPassword => {
            dialog.close()
            if (tempPassword !== "")
                dialog.tempPasswordReceived(tempPassword)
        }
    }
    readonly property alias dialogState: resetState

    background: Rectangle {
        radius: 20
        color: AppTheme.surface
        border.color: AppTheme.outlineVariant
    }

    header: RowLayout {
        spacing: 10
        Item { width: 14; height: 1 }
        MaterialIcon {
            name: "lock_reset"
            size: 26
            color: AppTheme.primary
            Layout.topMargin: 24
        }
        Label {
            text: "Lupa Password"
            font.pixelSize: 16
            font.bold: true
            textFormat: Text.PlainText
            Layout.topMargin: 24
            Layout.fillWidth: true
        }
    }

    contentItem: ColumnLayout {
        spacing: 12
        Label {
            text: "Masukkan alamat email akun Anda. Kami akan mereset password Anda dengan password sementara."
            textFormat: Text.PlainText
            wrapMode: Text.Wrap
            font.pointSize: 12.5 * 0.75 // 12.5 logical pixels (pixelSize takes whole numbers)
            Layout.fillWidth: true
        }
        AuthTextField {
            id: emailField
            objectName: "resetEmail"
            label: "Alamat Email"
            icon: "email"
            error: resetState.emailError
            text: resetState.email
            input.inputMethodHints: Qt.ImhEmailCharactersOnly
            input.onAccepted: enterKey.press()
            onTextEdited: text => {
                if (text !== resetState.email)
                    resetState.email = text
            }
            Layout.fillWidth: true
        }
    }

    DialogEnterKey {
        id: enterKey
        popup: dialog
        mainButton: resetButton
        initialFocus: emailField.input
    }

    footer: RowLayout {
        spacing: 8
        Item { Layout.fillWidth: true }
        Button {
            objectName: "resetCancel"
            flat: true
            text: "Batal"
            enabled: !resetState.isLoading
            font.capitalization: Font.MixedCase
            Material.foreground: AppTheme.mutedText
            Layout.bottomMargin: 16
            onClicked: dialog.close()
        }
        Button {
            id: resetButton
            objectName: "resetSubmit"
            Accessible.name: "Reset"
            highlighted: true
            Material.accent: AppTheme.filledButton
            enabled: !resetState.isLoading
            font.capitalization: Font.MixedCase
            Layout.rightMargin: 16
            Layout.bottomMargin: 16
            contentItem: Item {
                implicitWidth: Math.max(resetLabel.implicitWidth, 20)
                implicitHeight: resetLabel.implicitHeight
                Label {
                    id: resetLabel
                    anchors.centerIn: parent
                    visible: !resetState.isLoading
                    text: "Reset"
                    color: AppTheme.onFilledButton
                    font: resetButton.font
                }
                BusyIndicator {
                    anchors.centerIn: parent
                    visible: resetState.isLoading
                    running: visible
                    implicitWidth: 20
                    implicitHeight: 20
                    Material.accent: AppTheme.onAccent
                }
            }
            onClicked: resetState.startReset()
        }
    }

    onClosed: {
        resetState.dialogClosed()
        dialog.destroy()
    }
}
