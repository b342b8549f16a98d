import QtQuick

// A plain text of the fixed-section rows in the reading style (the reader's font and size, line
// height 1.6, the page's text colour); `sizeDelta` adds to the reader's size.
Text {
    Accessible.role: Accessible.StaticText
    Accessible.name: text
    property Item page
    property real sizeDelta: 0
    readonly property real pixelSize: Math.max(1, Math.round(page.fontSize + sizeDelta))

    textFormat: Text.PlainText
    renderType: Text.NativeRendering
    wrapMode: Text.Wrap
    color: page.textColor
    font.family: page.fontFamily
    font.pixelSize: pixelSize
    lineHeightMode: Text.FixedHeight
    lineHeight: pixelSize * 1.6
}
