import QtQuick

// The badge of an amendment link: its symbol in blue on a light blue fill.
Rectangle {
    id: badge
    property string symbol
    signal tapped()

    implicitWidth: label.implicitWidth + 8
    implicitHeight: label.implicitHeight + 4
    radius: 4
    color: Qt.rgba(0x44 / 255, 0x8A / 255, 1, 0.20)

    Text {
        id: label
        anchors.centerIn: parent
        text: badge.symbol
        textFormat: Text.PlainText
        renderType: Text.NativeRendering
        font.pixelSize: 10
        font.bold: true
        color: "#2196F3"
    }

    TapHandler {
        onTapped: badge.tapped()
    }
    HoverHandler {
        cursorShape: Qt.PointingHandCursor
    }
}
