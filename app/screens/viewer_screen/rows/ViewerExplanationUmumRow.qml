import QtQuick
import Kavorind

// The general explanation: "I. UMUM" in bold, then the formatted text, justified, 16 in from
// the left; 24 below.
Column {
    id: umum
    property var row
    property Item page

    bottomPadding: 24
    spacing: 12

    Text {
        Accessible.role: Accessible.StaticText
        Accessible.name: text
        text: "I. UMUM"
        textFormat: Text.PlainText
        renderType: Text.NativeRendering
        color: umum.page.textColor
        font.family: umum.page.fontFamily
        font.pixelSize: Math.max(1, Math.round(umum.page.fontSize))
        font.bold: true
    }
    RegulationText {
        x: 16
        width: umum.width - 16
        screenState: umum.page.screenState
        html: umum.row.explanationHtml
        fontFamily: umum.page.fontFamily
        fontSize: umum.page.fontSize
        windowWidth: umum.page.windowWidth
        parentLeftPadding: 16
        color: umum.page.textColor
        linkColor: umum.page.linkColor
        errorColor: umum.page.errorColor
    }
}
