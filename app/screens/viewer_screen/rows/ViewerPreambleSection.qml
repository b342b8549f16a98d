import QtQuick
import Kavorind

// A preamble ("Menimbang :", "Mengingat :"): the label in a box 100 wide (wider when the label in
// a large font needs it: it stays on one line) and beside it one line per item, 8 below each: the
// item's prefix in a box 24 wide (when it has one), then its text, justified. The label and the
// prefixes stand on the baseline of their text's first line. No items: nothing.
Item {
    id: preamble
    property Item page
    property string label
    property var items: []
    property real bottomPadding: 0
    // The baseline of the first item's first line, within the preamble.
    property real firstTextBaseline: 0
    readonly property real labelWidth: Math.max(100, labelText.implicitWidth + 4)

    visible: items.length > 0
    implicitHeight: visible ? Math.max(labelText.y + labelText.height, column.height) + bottomPadding
                            : 0

    ViewerReadingText {
        id: labelText
        objectName: "preambleLabel"
        page: preamble.page
        width: preamble.labelWidth
        wrapMode: Text.NoWrap
        text: preamble.label
        y: Math.max(0, preamble.firstTextBaseline - baselineOffset)
    }
    Column {
        id: column
        x: preamble.labelWidth
        width: preamble.width - preamble.labelWidth
        Repeater {
            model: preamble.items
            delegate: Item {
                id: line
                required property var modelData
                required property int index
                readonly property real prefixWidth: modelData.prefix !== "" ? 24 : 0
                width: parent.width
                implicitHeight: Math.max(prefix.y + prefix.height, content.implicitHeight) + 8
                Binding {
                    when: line.index === 0
                    target: preamble
                    property: "firstTextBaseline"
                    value: content.firstBaseline
                }
                ViewerReadingText {
                    id: prefix
                    objectName: "preamblePrefix"
                    page: preamble.page
                    width: line.prefixWidth
                    visible: line.modelData.prefix !== ""
                    wrapMode: Text.NoWrap
                    text: line.modelData.prefix
                    y: Math.max(0, content.firstBaseline - baselineOffset)
                }
                RegulationText {
                    id: content
                    objectName: "preambleText"
                    x: line.prefixWidth
                    width: parent.width - line.prefixWidth
                    screenState: preamble.page.screenState
                    html: line.modelData.content
                    fontFamily: preamble.page.fontFamily
                    fontSize: preamble.page.fontSize
                    windowWidth: preamble.page.windowWidth
                    color: preamble.page.textColor
                    linkColor: preamble.page.linkColor
                    errorColor: preamble.page.errorColor
                }
            }
        }
    }
}
