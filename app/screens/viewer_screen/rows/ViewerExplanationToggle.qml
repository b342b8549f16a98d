import QtQuick
import Kavorind

// The "Penjelasan" label of a provision with an explanation: an information icon and the word,
// in blue on a light blue fill. A tap opens or closes the explanation box.
Rectangle {
    id: toggle
    property bool inline: false
    signal toggled()
    
    Accessible.role: Accessible.Button
    Accessible.name: "Penjelasan"
    Accessible.onPressAction: toggled()

    readonly property real across: inline ? 5 : 6
    readonly property real down: inline ? 1.5 : 2
    implicitWidth: content.implicitWidth + 2 * across
    implicitHeight: content.implicitHeight + 2 * down
    radius: 4
    color: AppTheme.explanationToggle

    Row {
        id: content
        anchors.centerIn: parent
        spacing: 2
        MaterialIcon {
            name: "info_outline"
            size: 10
            color: AppTheme.explanationLabel
            anchors.verticalCenter: parent.verticalCenter
        }
        Text {
            text: "Penjelasan"
            textFormat: Text.PlainText
            renderType: Text.NativeRendering
            font.pixelSize: 10
            font.bold: true
            color: AppTheme.explanationLabel
            anchors.verticalCenter: parent.verticalCenter
        }
    }

    TapHandler {
        onTapped: toggle.toggled()
    }
    HoverHandler {
        cursorShape: Qt.PointingHandCursor
    }
}
