import QtQuick
import Kavorind

// The metadata block (bold, monospace, one size smaller, centred; 20 below) and the amber
// disclaimer card, collapsed at first, whose head opens and closes it; 24 below the card.
Column {
    id: metadata
    property Item page
    property var texts
    property FixedSectionTexts sectionTexts
    property bool open: false

    readonly property bool dark: page.dark
    // Amber 50 / 300 / 900 in the light theme; amber 900 at 15 %, amber 800 at 50 %, amber 300
    // and amber 200 in the dark theme.
    readonly property color cardColor: AppTheme.metadataContainer
    readonly property color borderColor: AppTheme.metadataOutline
    readonly property color headColor: AppTheme.metadataTitle
    readonly property color bodyColor: AppTheme.metadataText
    readonly property color linkColor: AppTheme.metadataLink

    bottomPadding: 24

    ViewerReadingText {
        objectName: "fixedMetadata"
        page: metadata.page
        width: metadata.width
        sizeDelta: -1
        font.family: "monospace"
        font.bold: true
        horizontalAlignment: Text.AlignHCenter
        text: metadata.texts.text
    }
    Item { width: 1; height: 20 }

    Rectangle {
        objectName: "disclaimerCard"
        width: metadata.width
        height: cardColumn.implicitHeight
        radius: 10
        color: metadata.cardColor
        border.width: 1
        border.color: metadata.borderColor

        Column {
            id: cardColumn
            width: parent.width

            Item {
                id: head
                objectName: "disclaimerHead"
                Accessible.role: Accessible.Button
                Accessible.name: metadata.texts.disclaimerTitle
                Accessible.onPressAction: metadata.open = !metadata.open
                width: parent.width
                height: headRow.implicitHeight + 24
                Row {
                    id: headRow
                    x: 12
                    anchors.verticalCenter: parent.verticalCenter
                    spacing: 8
                    MaterialIcon {
                        name: "info_outline"
                        size: 16
                        color: metadata.headColor
                        anchors.verticalCenter: parent.verticalCenter
                    }
                    Text {
                        Accessible.role: Accessible.StaticText
                        Accessible.name: text
                        text: metadata.texts.disclaimerTitle
                        textFormat: Text.PlainText
                        font.pointSize: 11.5 * 72 / 96 // 11.5 logical pixels
                        font.bold: true
                        color: metadata.headColor
                        anchors.verticalCenter: parent.verticalCenter
                    }
                }
                MaterialIcon {
                    anchors.right: parent.right
                    anchors.rightMargin: 12
                    anchors.verticalCenter: parent.verticalCenter
                    name: metadata.open ? "expand_less" : "expand_more"
                    size: 18
                    color: metadata.headColor
                }
                TapHandler { onTapped: metadata.open = !metadata.open }
                HoverHandler { cursorShape: Qt.PointingHandCursor }
            }

            Column {
                visible: metadata.open
                x: 12
                width: parent.width - 24
                bottomPadding: 12
                spacing: 6
                Text {
                    Accessible.role: Accessible.StaticText
                    Accessible.name: text
                    objectName: "disclaimerText"
                    width: parent.width
                    text: metadata.texts.disclaimerText
                    textFormat: Text.PlainText
                    wrapMode: Text.Wrap
                    font.pointSize: 10.5 * 72 / 96 // 10.5 logical pixels
                    lineHeight: 1.3
                    color: metadata.bodyColor
                }
                Text {
                    objectName: "disclaimerLink"
                    Accessible.role: Accessible.Link
                    Accessible.name: text
                    Accessible.onPressAction: metadata.sectionTexts.openSource()
                    width: parent.width
                    text: metadata.texts.linkText
                    textFormat: Text.PlainText
                    wrapMode: Text.WrapAnywhere
                    font.pointSize: 10.5 * 72 / 96 // 10.5 logical pixels
                    font.bold: true
                    font.underline: true
                    color: metadata.linkColor
                    TapHandler { onTapped: metadata.sectionTexts.openSource() }
                    HoverHandler { cursorShape: Qt.PointingHandCursor }
                }
            }
        }
    }
}
