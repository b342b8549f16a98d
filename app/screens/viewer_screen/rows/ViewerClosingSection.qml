import QtQuick
import Kavorind

// The closing section: a divider, the promulgation sentence, the enacting signature (on the
// right), the additional signatories, the promulgating signature (on the left) and the gazette
// line. The constitution form has no promulgation sentence and no "ttd." in the first block.
Column {
    id: closing
    property Item page
    property var texts

    readonly property bool constitution: texts.constitution
    // A signature block is 60 % of the window's width, never wider than the page.
    readonly property real blockWidth: Math.min(width, page.windowWidth * 0.6)

    // One signature: jabatan, a gap, nama in bold; nothing for a skipped element.
    component Signatory: Column {
        property var signatory
        property real gap: 24
        visible: signatory.present
        ViewerReadingText {
            page: closing.page
            width: parent.width
            horizontalAlignment: Text.AlignHCenter
            text: parent.signatory.jabatan
        }
        Item { width: 1; height: parent.gap }
        ViewerReadingText {
            page: closing.page
            width: parent.width
            horizontalAlignment: Text.AlignHCenter
            font.bold: true
            text: parent.signatory.nama
        }
    }

    // A block of centred lines: the place line, the date line (when there is one), then, when
    // `signer` is set, jabatan, "ttd." and nama, 12 apart.
    component SignatureBlock: Column {
        property var block
        property bool signer: true
        ViewerReadingText {
            page: closing.page
            width: parent.width
            horizontalAlignment: Text.AlignHCenter
            text: parent.block.placeLine
        }
        ViewerReadingText {
            page: closing.page
            width: parent.width
            horizontalAlignment: Text.AlignHCenter
            visible: text !== ""
            text: parent.block.dateLine
        }
        Item { width: 1; height: 12; visible: parent.signer }
        ViewerReadingText {
            page: closing.page
            width: parent.width
            horizontalAlignment: Text.AlignHCenter
            font.bold: true
            visible: parent.signer
            text: parent.block.jabatan
        }
        Item { width: 1; height: 12; visible: parent.signer && parent.block.signedMark }
        ViewerReadingText {
            page: closing.page
            width: parent.width
            horizontalAlignment: Text.AlignHCenter
            font.italic: true
            visible: parent.signer && parent.block.signedMark
            text: "ttd."
        }
        Item { width: 1; height: 12; visible: parent.signer }
        ViewerReadingText {
            page: closing.page
            width: parent.width
            horizontalAlignment: Text.AlignHCenter
            font.bold: true
            visible: parent.signer
            text: parent.block.nama
        }
    }

    Rectangle {
        width: closing.width
        height: 2
        color: AppTheme.outlineVariant
    }
    Item { width: 1; height: 20 }

    // The promulgation sentence.
    Column {
        visible: closing.texts.hasPromulgation
        bottomPadding: 24
        ViewerReadingText {
            objectName: "closingPromulgation"
            page: closing.page
            width: closing.width
            horizontalAlignment: Text.AlignJustify
            text: closing.texts.promulgation
        }
    }

    // The enacting signature.
    Column {
        visible: closing.texts.first.present
        width: closing.width
        Item {
            width: closing.width
            height: firstBlock.height
            SignatureBlock {
                id: firstBlock
                objectName: "closingFirstBlock"
                anchors.right: parent.right
                width: closing.blockWidth
                block: closing.texts.first
                signer: !closing.constitution
                bottomPadding: closing.constitution ? 16 : 24
            }
        }
        // The constitution form: jabatan and nama across the page, no "ttd.".
        Column {
            visible: closing.constitution
            width: closing.width
            topPadding: 12
            ViewerReadingText {
                page: closing.page
                width: closing.width
                horizontalAlignment: Text.AlignHCenter
                font.bold: true
                text: closing.texts.first.jabatan || ""
            }
            Item { width: 1; height: 12 }
            Column {
                visible: (closing.texts.first.nama || "") !== ""
                bottomPadding: 24
                ViewerReadingText {
                    page: closing.page
                    width: closing.width
                    horizontalAlignment: Text.AlignHCenter
                    font.bold: true
                    text: closing.texts.first.nama || ""
                }
            }
        }
    }

    // The additional signatories.
    Column {
        visible: closing.texts.extra.present
        width: closing.width
        Signatory {
            objectName: "closingExtraFirst"
            width: closing.width
            signatory: closing.texts.extra.first
            gap: closing.texts.extra.gap
            bottomPadding: 12
        }
        Repeater {
            model: closing.texts.extra.pairs
            delegate: Row {
                required property var modelData
                objectName: "closingExtraPair"
                width: closing.width
                topPadding: 8
                bottomPadding: 8
                Repeater {
                    model: parent.modelData
                    delegate: Item {
                        required property var modelData
                        width: closing.width / 2
                        // A skipped element keeps its half empty.
                        height: pairBlock.visible ? pairBlock.height : 0
                        Signatory {
                            id: pairBlock
                            width: parent.width
                            signatory: parent.modelData
                            gap: closing.texts.extra.gap
                        }
                    }
                }
            }
        }
        Signatory {
            objectName: "closingExtraLast"
            width: closing.width
            visible: closing.texts.extra.hasLast && closing.texts.extra.last.present
            signatory: closing.texts.extra.last
            gap: closing.texts.extra.gap
            topPadding: 12
            bottomPadding: 24
        }
    }

    // The promulgating signature.
    Column {
        visible: closing.texts.second.present
        SignatureBlock {
            objectName: "closingSecondBlock"
            width: closing.blockWidth
            block: closing.texts.second
            bottomPadding: 24
        }
    }

    // The gazette line.
    Column {
        visible: closing.texts.gazette !== ""
        topPadding: 20
        bottomPadding: 20
        ViewerReadingText {
            objectName: "closingGazette"
            page: closing.page
            width: closing.width
            horizontalAlignment: Text.AlignHCenter
            font.bold: true
            font.letterSpacing: 0.5
            text: closing.texts.gazette
        }
    }
}
