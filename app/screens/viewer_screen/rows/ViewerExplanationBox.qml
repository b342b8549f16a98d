import QtQuick
import Kavorind

// The open "Penjelasan" box of a node: a blue-edged box with the heading "Penjelasan:" and the
// explanation text, justified. 8 of space above it, 4 inside the top, 8 below.
Item {
    id: box
    property string html
    property Item page
    property real indent: 0

    implicitHeight: frame.height + 8 + 4 + 8

    Rectangle {
        id: frame
        y: 8 + 4
        width: box.width
        height: content.implicitHeight + 24
        radius: 6
        color: AppTheme.explanationContainer
        Rectangle {
            width: 3
            height: parent.height
            color: AppTheme.explanationRule
        }
        Column {
            id: content
            x: 12
            y: 12
            width: frame.width - 24
            spacing: 6
            Row {
                spacing: 4
                MaterialIcon {
                    name: "info_outline"
                    size: 12
                    color: AppTheme.explanationLabel
                    anchors.verticalCenter: parent.verticalCenter
                }
                Text {
                    Accessible.role: Accessible.StaticText
                    Accessible.name: text
                    text: "Penjelasan:"
                    textFormat: Text.PlainText
                    renderType: Text.NativeRendering
                    font.pixelSize: 11
                    font.bold: true
                    color: AppTheme.explanationLabel
                    anchors.verticalCenter: parent.verticalCenter
                }
            }
            RegulationText {
                width: content.width
                screenState: box.page.screenState
                html: box.html
                fontFamily: box.page.fontFamily
                fontSize: box.page.fontSize
                windowWidth: box.page.windowWidth
                parentLeftPadding: box.indent + 12
                parentRightPadding: 12
                color: box.page.textColor
                linkColor: box.page.linkColor
                errorColor: box.page.errorColor
            }
        }
    }
}
