import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import QtQuick.Layouts
import Kavorind

// Shows the current transient message of the Messenger at the bottom of the window.
Item {
    id: host
    height: bar.visible ? bar.height + 16 : 0

    Rectangle {
        id: bar
        objectName: "snackBar"
        visible: Messenger.visible
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.bottom: parent.bottom
        anchors.margins: 8
        height: Math.max(48, row.implicitHeight + 24)
        radius: 4
        color: Messenger.color.valid ? Messenger.color : AppTheme.snackBar
        opacity: visible ? 1 : 0
        Behavior on opacity { NumberAnimation { duration: 150 } }

        RowLayout {
            id: row
            anchors.fill: parent
            anchors.leftMargin: 16
            anchors.rightMargin: 8
            spacing: 12
            BusyIndicator {
                objectName: "snackBarSpinner"
                visible: Messenger.busy
                running: visible
                Material.accent: AppTheme.onAccent
                Layout.preferredWidth: 20
                Layout.preferredHeight: 20
                padding: 0
            }
            Label {
                objectName: "snackBarText"
                text: Messenger.text
                textFormat: Text.PlainText
                color: AppTheme.onAccent
                wrapMode: Text.Wrap
                Layout.fillWidth: true
            }
            Button {
                visible: Messenger.actionLabel.length > 0
                text: Messenger.actionLabel
                flat: true
                Material.foreground: Messenger.actionColor.valid ? Messenger.actionColor : AppTheme.onAccent
                onClicked: Messenger.triggerAction()
            }
        }
        MouseArea {
            anchors.fill: parent
            z: -1
            property real startX: 0
            onPressed: (mouse) => startX = mouse.x
            onReleased: (mouse) => { if (Math.abs(mouse.x - startX) > 60) Messenger.hideCurrent() }
        }
    }
}
