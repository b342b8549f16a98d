import QtQuick
import Kavorind

// The text a node carries after its children: 4 above, 8 below, the row's indent on the left,
// lined up with the node's own text (an empty label box for "AYAT" and "SUB"), followed by the
// inline action icons and every continuation badge.
Item {
    id: continuation
    property var row
    property Item page

    readonly property bool labelled: row.nodeType === "AYAT" || row.nodeType === "SUB"
    readonly property real labelColumn: labelled ? row.labelWidth + 8 : 0
    readonly property color nodeColor: row.hasNote ? page.noteColor : page.textColor

    implicitHeight: paragraph.implicitHeight + 4 + 8

    Component {
        id: boxDelegate
        ViewerInlineBox { row: continuation.row; page: continuation.page }
    }

    RegulationText {
        id: paragraph
        x: continuation.row.indent + continuation.labelColumn
        y: 4
        width: continuation.width - x
        screenState: continuation.page.screenState
        html: continuation.row.continuationContent
        fontFamily: continuation.page.fontFamily
        fontSize: continuation.page.fontSize
        windowWidth: continuation.page.windowWidth
        parentLeftPadding: continuation.row.indent + continuation.labelColumn
        color: continuation.nodeColor
        linkColor: continuation.page.linkColor
        errorColor: continuation.page.errorColor
        trailing: continuation.row.continuationTrailing
        boxDelegate: boxDelegate
    }
}
