import QtQuick
import Kavorind

// The badge of an amendment link: its symbol in blue on a light blue fill.
Rectangle {
    id: badge
    property string symbol
    signal tapped()
    
    Accessible.role: Accessible.Button
    Accessible.name: symbol
    Accessible.onPressAction: tapped()

    implicitWidth: label.implicitWidth + 8
    implicitHeight: label.implicitHeight + 4
    radius: 4
    color: AppTheme.amendmentBadge

    Text {
        id: label
        anchors.centerIn: parent
        text: badge.symbol
        textFormat: Text.PlainText
        renderType: Text.NativeRendering
        font.pixelSize: 10
        font.bold: true
        color: AppTheme.onAmendmentBadge
    }

    TapHandler {
        onTapped: badge.tapped()
    }
    HoverHandler {
        cursorShape: Qt.PointingHandCursor
    }
}
