import QtQuick
import Kavorind

// A preamble ("Menimbang :", "Mengingat :"): the label in a box 100 wide and beside it one line
// per item, 8 below each: the item's prefix in a box 24 wide (when it has one), then its text,
// justified. No items: nothing.
Row {
    id: preamble
    property Item page
    property string label
    property var items: []

    visible: items.length > 0

    ViewerReadingText {
        page: preamble.page
        width: 100
        text: preamble.label
        visible: preamble.items.length > 0
    }
    Column {
        width: preamble.width - 100
        visible: preamble.items.length > 0
        Repeater {
            model: preamble.items
            delegate: Row {
                required property var modelData
                width: parent.width
                bottomPadding: 8
                ViewerReadingText {
                    page: preamble.page
                    width: 24
                    visible: modelData.prefix !== ""
                    wrapMode: Text.NoWrap
                    text: modelData.prefix
                }
                RegulationText {
                    width: parent.width - (modelData.prefix !== "" ? 24 : 0)
                    screenState: preamble.page.screenState
                    html: modelData.content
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
