import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import QtQuick.Layouts
import Kavorind

// One modal notice about a regulation request (fulfilled or being processed). A tap outside does
// not close it; "Bagus" does. The texts from the service are shown as plain text.
Dialog {
    id: dialog
    objectName: "requestNoticeDialog"
    property string titleText
    property string contentText
    property string iconName
    property color iconColor
    signal acknowledged()

    modal: true
    Overlay.modal: ModalScrim {}
    closePolicy: Popup.NoAutoClose
    anchors.centerIn: parent
    width: Math.min(420, parent ? parent.width - 48 : 420)
    padding: 24

    background: Rectangle {
        radius: 16
        color: AppTheme.surface
        border.color: AppTheme.outlineVariant
    }

    header: RowLayout {
        spacing: 8
        Item { width: 16; height: 1 }
        MaterialIcon {
            name: dialog.iconName
            color: dialog.iconColor
            Layout.topMargin: 24
        }
        Label {
            objectName: "requestNoticeTitle"
            text: dialog.titleText
            textFormat: Text.PlainText
            font.bold: true
            wrapMode: Text.Wrap
            Layout.topMargin: 24
            Layout.fillWidth: true
        }
    }

    contentItem: Label {
        objectName: "requestNoticeText"
        text: dialog.contentText
        textFormat: Text.PlainText
        wrapMode: Text.Wrap
        font.pixelSize: 13
    }

    DialogEnterKey { popup: dialog; mainButton: button }

    footer: Item {
        implicitHeight: button.implicitHeight + 24
        Button {
            id: button
            objectName: "requestNoticeOkButton"
            anchors.right: parent.right
            anchors.rightMargin: 24
            anchors.top: parent.top
            text: "Bagus"
            font.capitalization: Font.MixedCase
            Material.foreground: AppTheme.onAccent
            background: Rectangle {
                implicitHeight: 40
                implicitWidth: 96
                radius: 8
                color: button.down ? Qt.darker(AppTheme.accent, 1.2) : AppTheme.accent
                FocusRing { control: button; ringColor: AppTheme.onAccent; radius: 5 }
            }
            onClicked: dialog.acknowledged()
        }
    }
}
