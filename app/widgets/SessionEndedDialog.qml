import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import QtQuick.Layouts
import Kavorind

// The modal dialog shown when the service ended the session: a tap outside does not close it.
Dialog {
    id: dialog
    objectName: "sessionEndedDialog"
    property string titleText
    property string contentText
    signal signInAgain()

    modal: true
    Overlay.modal: ModalScrim {}
    closePolicy: Popup.NoAutoClose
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
        anchors.left: parent ? parent.left : undefined
        Item { width: 14; height: 1 }
        MaterialIcon {
            name: "lock_clock"
            size: 26
            color: AppTheme.warningIcon
            Layout.topMargin: 24
        }
        Label {
            text: dialog.titleText
            font.pixelSize: 16
            font.bold: true
            textFormat: Text.PlainText
            Layout.topMargin: 24
            Layout.fillWidth: true
            wrapMode: Text.Wrap
        }
    }

    contentItem: Label {
        objectName: "sessionEndedText"
        text: dialog.contentText
        textFormat: Text.PlainText
        wrapMode: Text.Wrap
        font.pixelSize: 13
        lineHeight: 1.4
    }

    DialogEnterKey { popup: dialog; mainButton: button }

    footer: Item {
        implicitHeight: button.implicitHeight + 24
        Button {
            id: button
            objectName: "signInAgainButton"
            anchors.right: parent.right
            anchors.rightMargin: 24
            anchors.top: parent.top
            text: "Masuk Kembali"
            font.bold: true
            font.capitalization: Font.MixedCase
            Material.foreground: AppTheme.onAccent
            background: Rectangle {
                implicitHeight: 40
                implicitWidth: 120
                radius: 12
                color: button.down ? Qt.darker(AppTheme.seed, 1.2) : AppTheme.seed
                FocusRing { control: button; ringColor: AppTheme.onAccent; radius: 9 }
            }
            onClicked: dialog.signInAgain()
        }
    }
}
