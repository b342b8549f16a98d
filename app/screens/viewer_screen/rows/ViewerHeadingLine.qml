import QtQuick
import Kavorind

// A centred line of a heading: the text in bold (wrapping when long) with the amendment badges
// beside it.
Row {
    id: line
    property string text
    property var badges: []
    property real maxWidth: 100
    property color color: AppTheme.onSurface
    property string fontFamily
    property real fontSize: 14
    signal badgeTapped(string list, int index)

    spacing: 5

    Text {
        Accessible.role: Accessible.StaticText
        Accessible.name: text
        width: Math.min(implicitWidth, line.maxWidth - (badgeRow.width > 0 ? badgeRow.width + line.spacing : 0))
        text: line.text
        textFormat: Text.PlainText
        renderType: Text.NativeRendering
        wrapMode: Text.Wrap
        horizontalAlignment: Text.AlignHCenter
        color: line.color
        font.family: line.fontFamily
        font.pixelSize: Math.max(1, Math.round(line.fontSize))
        font.bold: true
        lineHeightMode: Text.FixedHeight
        lineHeight: line.fontSize * 1.6
    }
    Row {
        id: badgeRow
        spacing: 5
        anchors.verticalCenter: parent.verticalCenter
        Repeater {
            model: line.badges
            delegate: ViewerAmendmentBadge {
                required property var modelData
                symbol: modelData.symbol
                onTapped: line.badgeTapped(modelData.list, modelData.index)
            }
        }
    }
}
