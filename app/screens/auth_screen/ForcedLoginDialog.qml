import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import QtQuick.Layouts
import Kavorind

// The question before a sign-in that ends the account's session on another device. "Ya, Masuk"
// (or Enter) answers yes; "Batal", Escape and a tap outside answer no.
Dialog {
    id: dialog
    objectName: "forcedLoginDialog"
    property string contentText
    signal answered(bool yes)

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
            name: "warning_amber"
            size: 26
            color: AppTheme.warningIcon
            Layout.topMargin: 24
        }
        Label {
            text: "Konfirmasi Login"
            font.pixelSize: 16
            font.bold: true
            textFormat: Text.PlainText
            Layout.topMargin: 24
            Layout.fillWidth: true
        }
    }

    contentItem: Label {
        objectName: "forcedLoginText"
        text: dialog.contentText
        textFormat: Text.PlainText
        wrapMode: Text.Wrap
        font.pixelSize: 13
    }

    DialogEnterKey { popup: dialog; mainButton: confirmButton }

    footer: RowLayout {
        spacing: 8
        Item { Layout.fillWidth: true }
        Button {
            objectName: "forcedLoginCancel"
            flat: true
            text: "Batal"
            font.capitalization: Font.MixedCase
            Material.foreground: AppTheme.mutedText
            Layout.bottomMargin: 16
            onClicked: dialog.close()
        }
        Button {
            id: confirmButton
            objectName: "forcedLoginConfirm"
            highlighted: true
            text: "Ya, Masuk"
            font.capitalization: Font.MixedCase
            Layout.rightMargin: 16
            Layout.bottomMargin: 16
            onClicked: {
                dialog.answered(true)
                dialog.close()
            }
        }
    }

    // Closing without "Ya, Masuk" counts as no (a later answer is ignored by the state).
    onClosed: dialog.answered(false)
}
