import QtQuick
import Kavorind

// The explanation of one article: its label in bold, then the text in a box with a light blue
// edge on the left; 40 in from the left, 8 below.
Column {
    id: item
    property var row
    property Item page

    leftPadding: 40
    bottomPadding: 8
    spacing: 6

    Text {
        Accessible.role: Accessible.StaticText
        Accessible.name: item.row.explanationKey
        text: item.row.explanationKey
        textFormat: Text.PlainText
        renderType: Text.NativeRendering
        color: item.page.textColor
        font.family: item.page.fontFamily
        font.pixelSize: Math.max(1, Math.round(item.page.fontSize))
        font.bold: true
    }
    Item {
        width: item.width - item.leftPadding
        implicitHeight: text.implicitHeight
        Rectangle {
            width: 2.5
            height: parent.height
            color: AppTheme.explanationItemRule
        }
        RegulationText {
            id: text
            x: 2.5 + 12
            width: parent.width - x
            screenState: item.page.screenState
            html: item.row.explanationHtml
            pasalExplanation: true
            fontFamily: item.page.fontFamily
            fontSize: item.page.fontSize
            windowWidth: item.page.windowWidth
            parentLeftPadding: 52
            color: item.page.textColor
            linkColor: item.page.linkColor
            errorColor: item.page.errorColor
        }
    }
}
