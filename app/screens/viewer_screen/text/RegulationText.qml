import QtQuick
import Kavorind

// One paragraph of regulation markup, drawn by the viewer's renderer into a read-only TextEdit:
// justified lines, list blocks with their marker columns and links are the document's own;
// formulas, superscripts, subscripts and the row's inline boxes (action icons, the explanation
// toggle, badges) are items laid over transparent places that the document leaves for them.
Item {
    id: root
    property ViewerScreenState screenState
    property string html
    property bool pasalExplanation: false
    property string fontFamily
    property real fontSize: 14
    property bool bold: false
    property bool italic: false
    property int alignment: Qt.AlignJustify
    property real windowWidth: 800
    property real parentLeftPadding: 0
    property real parentRightPadding: 0
    property color color: AppTheme.onSurface
    property color linkColor: AppTheme.pageLink
    property color errorColor: AppTheme.pageError
    // Inline boxes after the text (the row model's trailing lists) and the item that draws one;
    // the item finds its entry in `parent.box`.
    property var trailing: []
    property Component boxDelegate
    readonly property real firstBaseline: binder.firstBaseline

    implicitHeight: edit.implicitHeight

    TextEdit {
        id: edit
        width: root.width
        readOnly: true
        selectByMouse: false
        activeFocusOnPress: false
        // What a screen reader reads: the paragraph's words, without the places of formulas and
        // inline boxes.
        Accessible.role: Accessible.StaticText
        Accessible.name: length >= 0 ? getText(0, length).replace(/[\u200b\ufffc]/g, "") : ""
        wrapMode: TextEdit.Wrap
        renderType: TextEdit.NativeRendering
        color: root.color
        font.family: root.fontFamily
        font.pixelSize: Math.max(1, Math.round(root.fontSize))
        // Links: a tap on one opens what it names (through the screen's state).
        onLinkActivated: (link) => {
            if (root.screenState)
                root.screenState.handleLinkTap(link)
        }
    }

    RegulationTextDocument {
        id: binder
        textDocument: edit.textDocument
        pieceCache: root.screenState ? root.screenState.pieceCache : null
        width: edit.width
        html: root.html
        pasalExplanation: root.pasalExplanation
        fontFamily: root.fontFamily
        fontSize: root.fontSize
        bold: root.bold
        italic: root.italic
        alignment: root.alignment
        windowWidth: root.windowWidth
        parentLeftPadding: root.parentLeftPadding
        parentRightPadding: root.parentRightPadding
        linkColor: root.linkColor
        errorColor: root.errorColor
        trailing: root.trailing
    }

    Repeater {
        model: binder.overlays
        delegate: Loader {
            required property var modelData
            readonly property var box: modelData.kind === "box" ? root.trailing[modelData.boxId] : modelData
            x: modelData.x
            y: modelData.y
            width: modelData.width
            height: modelData.height
            sourceComponent: {
                switch (modelData.kind) {
                case "formula":
                    return formula
                case "superscript":
                case "subscript":
                    return script
                default:
                    return root.boxDelegate
                }
            }
        }
    }

    Component {
        id: formula
        // A formula wider than its paragraph keeps the text's size and scrolls sideways.
        Flickable {
            id: formulaView
            readonly property var box: parent.box
            objectName: "formulaView"
            clip: true
            contentWidth: Math.max(width, box.contentWidth)
            contentHeight: height
            flickableDirection: Flickable.HorizontalFlick
            boundsBehavior: Flickable.StopAtBounds
            interactive: contentWidth > width
            TexFormula {
                x: 2
                y: 4
                tex: formulaView.box.tex
                fontFamily: root.fontFamily
                pixelSize: formulaView.box.pixelSize
                bold: formulaView.box.bold
                italic: formulaView.box.italic
                color: root.color
            }
        }
    }

    Component {
        id: script
        Text {
            renderType: Text.NativeRendering
            elide: Text.ElideRight
            text: parent.box.text
            textFormat: Text.PlainText
            color: root.color
            font.family: root.fontFamily
            font.pixelSize: parent.box.pixelSize
            font.bold: parent.box.bold
            font.italic: parent.box.italic
            font.underline: parent.box.underline
        }
    }

    HoverHandler {
        id: hover
        enabled: root.html.indexOf("<a") >= 0 || root.html.indexOf("<A") >= 0
        cursorShape: enabled && edit.linkAt(hover.point.position.x, hover.point.position.y) !== ""
                     ? Qt.PointingHandCursor : Qt.ArrowCursor
    }
}
