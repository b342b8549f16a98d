import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Kavorind

// A small rounded label of a saved-item card (the provision badge, the folder badge).
Rectangle {
    id: badge
    property string text
    property color textColor
    property string iconName
    implicitWidth: row.implicitWidth + 12
    implicitHeight: row.implicitHeight + 6
    radius: 6
    RowLayout {
        id: row
        anchors.centerIn: parent
        spacing: 3
        MaterialIcon {
            visible: badge.iconName !== ""
            name: badge.iconName
            size: 13
            color: badge.textColor
        }
        Label {
            text: badge.text
            textFormat: Text.PlainText
            color: badge.textColor
            font.pixelSize: 11
            font.bold: true
        }
    }
}
