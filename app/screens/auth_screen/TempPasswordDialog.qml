import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import QtQuick.Layouts
import Kavorind

// Shows the temporary password of a reset as selectable text. It holds the password only while
// it is open (it is destroyed when it closes).
Dialog {
    id: dialog
    objectName: "tempPasswordDialog"
    property string tempPassword

    modal: true
    Overlay.modal: ModalScrim {}
    closePolicy: Popup.CloseOnEscape | Popup.CloseOnPressOutside
    anchors.centerIn: parent
    width: Math.min(420, parent ? parent.width - 48 : 420)
    padding: 24

    background: Rectangle {
        radius: 20
        color: AppTheme.surface
        border.color: AppTheme.outlineVariant
    }

    header: RowLayout {
        spacing: 10
        Item { width: 14; height: 1 }
        MaterialIcon {
            name: "check_circle"
            size: 26
            color: AppTheme.successIcon
            Layout.topMargin: 24
        }
        Label {
            text: "Password Direset"
            font.pixelSize: 16
            font.bold: true
            textFormat: Text.PlainText
            Layout.topMargin: 24
            Layout.fillWidth: true
        }
    }

    contentItem: ColumnLayout {
        spacing: 16
        Label {
            text: "Password Anda berhasil direset. Silakan gunakan password sementara berikut untuk login dan segera ubah di menu profil Anda:"
            textFormat: Text.PlainText
            wrapMode: Text.Wrap
            font.pointSize: 12.5 * 0.75 // 12.5 logical pixels (pixelSize takes whole numbers)
            Layout.fillWidth: true
        }
        Rectangle {
            Layout.alignment: Qt.AlignHCenter
            implicitWidth: passwordText.implicitWidth + 32
            implicitHeight: passwordText.implicitHeight + 24
            radius: 8
            color: AppTheme.codeContainer
            border.color: AppTheme.codeOutline
            TextEdit {
                id: passwordText
                objectName: "tempPasswordText"
                anchors.centerIn: parent
                text: dialog.tempPassword
                textFormat: TextEdit.PlainText
                readOnly: true
                selectByMouse: true
                persistentSelection: true
                font.family: "Courier New"
                font.pixelSize: 20
                font.bold: true
                font.letterSpacing: 1.5
                color: AppTheme.accentDeep
                selectionColor: AppTheme.accentLight
            }
        }
    }

    DialogEnterKey { popup: dialog; mainButton: okButton }

    footer: RowLayout {
        Item { Layout.fillWidth: true }
        Button {
            id: okButton
            objectName: "tempPasswordOk"
            flat: true
            text: "OK"
            Layout.rightMargin: 16
            Layout.bottomMargin: 16
            onClicked: dialog.close()
        }
    }

    onClosed: dialog.destroy()
}
