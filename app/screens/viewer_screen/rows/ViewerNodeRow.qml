import QtQuick
import Kavorind

// The row of one node of the article tree: a container heading (BUKU, BAB, BAGIAN, PARAGRAF),
// an article heading (PASAL), or a body paragraph with its label box; then the explanation box
// when it is open. 16 above, 8 below, the row's indent on the left.
Column {
    id: nodeRow
    property var row
    property Item page

    readonly property string type: row.nodeType
    readonly property bool container: row.nodeIsContainer
    readonly property bool pasalHeading: type === "PASAL" && !row.labelRepeated
    readonly property bool hasBody: !container && row.nodeContent !== ""
    readonly property color nodeColor: row.hasNote ? page.noteColor : page.textColor
    readonly property real innerWidth: width - leftPadding

    topPadding: 16
    bottomPadding: 8
    leftPadding: row.indent

    Loader {
        active: nodeRow.container
        visible: active
        width: nodeRow.innerWidth
        sourceComponent: containerHeading
    }
    Loader {
        active: nodeRow.pasalHeading
        visible: active
        width: nodeRow.innerWidth
        sourceComponent: pasalHeadingView
    }
    Loader {
        active: nodeRow.hasBody
        visible: active
        width: nodeRow.innerWidth
        sourceComponent: bodyParagraph
    }
    Loader {
        active: nodeRow.row.nodeExplanation !== "" && nodeRow.row.explanationExpanded
        visible: active
        width: nodeRow.innerWidth
        sourceComponent: ViewerExplanationBox {
            html: nodeRow.row.nodeExplanation
            page: nodeRow.page
            indent: nodeRow.row.indent
        }
    }

    Component {
        id: badgeDelegate
        ViewerInlineBox { row: nodeRow.row; page: nodeRow.page }
    }

    Component {
        id: containerHeading
        Column {
            id: heading
            ViewerHeadingLine {
                anchors.horizontalCenter: parent.horizontalCenter
                maxWidth: heading.width
                text: nodeRow.row.nodeNumber.toUpperCase()
                badges: nodeRow.row.numberBadges
                color: nodeRow.nodeColor
                fontFamily: nodeRow.page.fontFamily
                fontSize: nodeRow.page.fontSize
                onBadgeTapped: (list, index) => nodeRow.page.screenState.amendmentTapped(
                                   nodeRow.row.nodeId, list, index)
            }
            Item { width: 1; height: nodeRow.row.nodeTitle !== "" ? 2 : 0 }
            ViewerHeadingLine {
                visible: nodeRow.row.nodeTitle !== ""
                anchors.horizontalCenter: parent.horizontalCenter
                maxWidth: heading.width
                text: nodeRow.row.nodeTitle.toUpperCase()
                badges: nodeRow.row.titleBadges
                color: nodeRow.nodeColor
                fontFamily: nodeRow.page.fontFamily
                fontSize: nodeRow.page.fontSize
                onBadgeTapped: (list, index) => nodeRow.page.screenState.amendmentTapped(
                                   nodeRow.row.nodeId, list, index)
            }
            Loader {
                active: nodeRow.row.nodeContent !== ""
                visible: active
                width: heading.width
                sourceComponent: Item {
                    implicitHeight: containerContent.implicitHeight + 8
                    RegulationText {
                        id: containerContent
                        y: 8
                        width: parent.width
                        screenState: nodeRow.page.screenState
                        html: nodeRow.row.nodeContent
                        fontFamily: nodeRow.page.fontFamily
                        fontSize: nodeRow.page.fontSize
                        italic: true
                        alignment: Qt.AlignHCenter
                        windowWidth: nodeRow.page.windowWidth
                        color: nodeRow.nodeColor
                        linkColor: nodeRow.page.linkColor
                        errorColor: nodeRow.page.errorColor
                        trailing: nodeRow.row.containerTrailing
                        boxDelegate: badgeDelegate
                    }
                }
            }
            Item { width: 1; height: 8 }
            ViewerActionsLine {
                anchors.horizontalCenter: parent.horizontalCenter
                fontSize: nodeRow.page.fontSize
                bookmarked: nodeRow.row.bookmarked
                hasNote: nodeRow.row.hasNote
                hasExplanation: nodeRow.row.nodeExplanation !== ""
                actions: nodeRow.page.screenState.actions
                nodeId: nodeRow.row.nodeId
                onToggled: nodeRow.page.screenState.toggleExplanation(nodeRow.row.nodeId)
            }
            Item { width: 1; height: 12 }
        }
    }

    Component {
        id: pasalHeadingView
        Column {
            id: heading
            ViewerHeadingLine {
                anchors.horizontalCenter: parent.horizontalCenter
                maxWidth: heading.width
                text: nodeRow.row.nodeNumber
                badges: nodeRow.row.numberBadges.concat(nodeRow.row.titleBadges)
                color: nodeRow.nodeColor
                fontFamily: nodeRow.page.fontFamily
                fontSize: nodeRow.page.fontSize
                onBadgeTapped: (list, index) => nodeRow.page.screenState.amendmentTapped(
                                   nodeRow.row.nodeId, list, index)
            }
            Item { width: 1; height: nodeRow.row.nodeContent === "" ? 6 : 0 }
            ViewerActionsLine {
                visible: nodeRow.row.nodeContent === ""
                anchors.horizontalCenter: parent.horizontalCenter
                fontSize: nodeRow.page.fontSize
                bookmarked: nodeRow.row.bookmarked
                hasNote: nodeRow.row.hasNote
                hasExplanation: nodeRow.row.nodeExplanation !== ""
                actions: nodeRow.page.screenState.actions
                nodeId: nodeRow.row.nodeId
                onToggled: nodeRow.page.screenState.toggleExplanation(nodeRow.row.nodeId)
            }
            Item { width: 1; height: 6 }
        }
    }

    Component {
        id: bodyParagraph
        Item {
            id: body
            readonly property bool labelled: (nodeRow.type === "AYAT" || nodeRow.type === "SUB")
                                             && nodeRow.row.nodeNumber !== ""
            readonly property bool numbered: !labelled && nodeRow.type !== "PASAL"
                                             && nodeRow.type !== "AYAT" && nodeRow.type !== "SUB"
                                             && nodeRow.row.nodeNumber !== ""
            readonly property real labelColumn: labelled ? nodeRow.row.labelWidth + 8
                                                         : (numbered ? plainNumber.implicitWidth : 0)
            implicitHeight: paragraph.implicitHeight

            // The label on the first line of the paragraph; the box keeps its width when the
            // label repeats the one before.
            Text {
                Accessible.role: Accessible.StaticText
                Accessible.name: text
                id: plainNumber
                visible: body.labelled || body.numbered
                width: body.labelled ? nodeRow.row.labelWidth : implicitWidth
                y: paragraph.firstBaseline - baselineOffset
                text: body.labelled ? (nodeRow.row.labelRepeated ? "" : nodeRow.row.nodeNumber)
                                    : nodeRow.row.nodeNumber + " "
                textFormat: Text.PlainText
                renderType: Text.NativeRendering
                color: nodeRow.nodeColor
                font.family: nodeRow.page.fontFamily
                font.pixelSize: nodeRow.page.fontSize
            }
            RegulationText {
                id: paragraph
                x: body.labelColumn
                width: body.width - body.labelColumn
                screenState: nodeRow.page.screenState
                html: nodeRow.row.nodeContent
                fontFamily: nodeRow.page.fontFamily
                fontSize: nodeRow.page.fontSize
                windowWidth: nodeRow.page.windowWidth
                parentLeftPadding: nodeRow.row.indent
                color: nodeRow.nodeColor
                linkColor: nodeRow.page.linkColor
                errorColor: nodeRow.page.errorColor
                trailing: nodeRow.row.bodyTrailing
                boxDelegate: badgeDelegate
            }
        }
    }
}
