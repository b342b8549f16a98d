import QtQuick
import Kavorind

// The rows that are not provisions: the title, the metadata with the disclaimer, the two
// preambles, the decision lines, the closing section, the explanation title,
// "II. PASAL DEMI PASAL", the supplement-gazette footer and the focus banner. The texts come
// from FixedSectionTexts; this only lays them out.
Item {
    id: fixedRow
    property var row
    property Item page

    readonly property string typeName: row.typeName
    readonly property var texts: textSource.section(typeName)

    implicitHeight: view.item ? view.item.implicitHeight : 0

    FixedSectionTexts {
        id: textSource
        rows: fixedRow.page.screenState.rows
    }

    Loader {
        id: view
        width: fixedRow.width
        sourceComponent: {
            switch (fixedRow.typeName) {
            case "title": return titleRow
            case "metadata": return metadataRow
            case "preambleMenimbang":
            case "preambleMengingat": return preambleRow
            case "memutuskan": return memutuskanRow
            case "menetapkan": return menetapkanRow
            case "closing": return closingRow
            case "explanationHeader": return explanationHeaderRow
            case "explanationPasalTitle": return pasalTitleRow
            case "explanationFooter": return footerRow
            case "focusHeader": return bannerRow
            default: return null
            }
        }
    }

    Component {
        id: titleRow
        Column {
            bottomPadding: 20
            ViewerReadingText {
                objectName: "fixedTitle"
                page: fixedRow.page
                width: fixedRow.width
                sizeDelta: 2
                font.bold: true
                horizontalAlignment: Text.AlignHCenter
                text: fixedRow.texts.text
            }
        }
    }

    Component {
        id: metadataRow
        ViewerMetadataRow { page: fixedRow.page; texts: fixedRow.texts; sectionTexts: textSource }
    }

    Component {
        id: preambleRow
        ViewerPreambleSection {
            page: fixedRow.page
            label: fixedRow.texts.label
            items: fixedRow.texts.items
            bottomPadding: fixedRow.texts.bottom
        }
    }

    Component {
        id: memutuskanRow
        Column {
            bottomPadding: 16
            RegulationText {
                objectName: "fixedMemutuskan"
                width: fixedRow.width
                screenState: fixedRow.page.screenState
                html: fixedRow.texts.html
                bold: true
                alignment: Qt.AlignHCenter
                fontFamily: fixedRow.page.fontFamily
                fontSize: fixedRow.page.fontSize
                windowWidth: fixedRow.page.windowWidth
                color: fixedRow.page.textColor
                linkColor: fixedRow.page.linkColor
                errorColor: fixedRow.page.errorColor
            }
        }
    }

    Component {
        id: menetapkanRow
        Row {
            bottomPadding: 32
            // The label's box is 100 wide, or as wide as the bold label in a large font (it
            // stays on one line).
            ViewerReadingText {
                id: menetapkanLabel
                objectName: "fixedMenetapkanLabel"
                page: fixedRow.page
                width: Math.max(100, implicitWidth + 4)
                wrapMode: Text.NoWrap
                font.bold: true
                text: fixedRow.texts.label
                // On the baseline of the decision's first line.
                y: Math.max(0, menetapkanText.firstBaseline - baselineOffset)
            }
            RegulationText {
                id: menetapkanText
                objectName: "fixedMenetapkan"
                width: fixedRow.width - menetapkanLabel.width
                screenState: fixedRow.page.screenState
                html: fixedRow.texts.html
                bold: true
                alignment: Qt.AlignLeft
                fontFamily: fixedRow.page.fontFamily
                fontSize: fixedRow.page.fontSize
                windowWidth: fixedRow.page.windowWidth
                color: fixedRow.page.textColor
                linkColor: fixedRow.page.linkColor
                errorColor: fixedRow.page.errorColor
            }
        }
    }

    Component {
        id: closingRow
        ViewerClosingSection { page: fixedRow.page; texts: fixedRow.texts }
    }

    Component {
        id: explanationHeaderRow
        Column {
            Rectangle {
                width: fixedRow.width
                height: 2
                color: AppTheme.outlineVariant
            }
            Item { width: 1; height: 20 }
            ViewerReadingText {
                objectName: "fixedExplanationTitle"
                page: fixedRow.page
                width: fixedRow.width
                sizeDelta: 1
                lineHeight: pixelSize * 1.4
                font.bold: true
                horizontalAlignment: Text.AlignHCenter
                text: fixedRow.texts.text
            }
            Item { width: 1; height: 24 }
        }
    }

    Component {
        id: pasalTitleRow
        Column {
            bottomPadding: 12
            ViewerReadingText {
                page: fixedRow.page
                width: fixedRow.width
                font.bold: true
                text: fixedRow.texts.text
            }
        }
    }

    Component {
        id: footerRow
        Column {
            topPadding: 40
            bottomPadding: 24
            ViewerReadingText {
                objectName: "fixedSupplementFooter"
                page: fixedRow.page
                width: fixedRow.width
                font.family: "Times New Roman"
                font.bold: true
                font.letterSpacing: 0.5
                horizontalAlignment: Text.AlignHCenter
                text: fixedRow.texts.text
            }
        }
    }

    Component {
        id: bannerRow
        ViewerFocusBanner {
            page: fixedRow.page
            // Read again when the banner's node changes (a new focus keeps the row).
            banner: { fixedRow.row.nodeId; fixedRow.row.nodeNumber; fixedRow.row.nodeTitle;
                      return textSource.banner(fixedRow.row.index) }
        }
    }
}
