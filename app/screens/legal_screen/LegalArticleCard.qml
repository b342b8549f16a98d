import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import QtQuick.Layouts
import Kavorind

// One legal article: an expandable card (collapsed at first) with its title and "/legal/<slug>";
// expanded, the blocks of its content.
Rectangle {
    id: card
    property var article
    property bool expanded: false
    signal linkActivated(string url)

    // "body", "heading" and "notice" colours of the current theme.
    property var colours

    implicitHeight: column.implicitHeight
    radius: 12
    color: AppTheme.surface
    border.color: AppTheme.outlineVariant
    border.width: 1
    clip: true

    ColumnLayout {
        id: column
        width: parent.width
        spacing: 0

        ItemDelegate {
            objectName: "legalArticleHeader"
            Accessible.name: card.article.title
            Layout.fillWidth: true
            implicitHeight: Math.max(60, header.implicitHeight + 20)
            leftPadding: 16
            rightPadding: 12
            background: Item {}
            FocusRing { ringColor: AppTheme.accentText; inset: 2; radius: 10 }
            onClicked: card.expanded = !card.expanded
            contentItem: RowLayout {
                id: header
                spacing: 16
                MaterialIcon {
                    name: "description"
                    size: 24
                    color: AppTheme.primary
                }
                ColumnLayout {
                    spacing: 2
                    Layout.fillWidth: true
                    Label {
                        objectName: "legalArticleTitle"
                        text: card.article.title
                        textFormat: Text.PlainText
                        font.pixelSize: 15
                        font.bold: true
                        color: AppTheme.onSurface
                        wrapMode: Text.Wrap
                        Layout.fillWidth: true
                    }
                    Label {
                        visible: text.length > 0
                        text: card.article.subtitle
                        textFormat: Text.PlainText
                        font.pixelSize: 12
                        color: AppTheme.onSurfaceVariant
                        elide: Text.ElideRight
                        Layout.fillWidth: true
                    }
                }
                MaterialIcon {
                    name: "expand_more"
                    size: 22
                    color: AppTheme.onSurfaceVariant
                    rotation: card.expanded ? 180 : 0
                }
            }
        }

        ColumnLayout {
            objectName: "legalArticleBody"
            visible: card.expanded
            Layout.fillWidth: true
            Layout.margins: 16
            Layout.topMargin: 0
            spacing: 0

            Repeater {
                model: card.expanded ? card.article.blocks : []
                delegate: Loader {
                    id: blockLoader
                    required property var modelData
                    Layout.fillWidth: true
                    sourceComponent: modelData.kind === "item" ? itemBlock
                                   : modelData.kind === "paragraph" ? paragraphBlock
                                   : modelData.kind === "heading" ? headingBlock
                                   : plainBlock
                    Component {
                        id: headingBlock
                        Label {
                            text: blockLoader.modelData.text
                            textFormat: Text.PlainText
                            font.pointSize: blockLoader.modelData.fontSize * 72 / 96 // logical pixels
                            font.bold: true
                            lineHeight: 1.3
                            color: card.colours.heading
                            wrapMode: Text.Wrap
                            topPadding: 14
                            bottomPadding: 6
                        }
                    }
                    Component {
                        id: paragraphBlock
                        Text {
                            text: blockLoader.modelData.richText
                            textFormat: Text.RichText
                            wrapMode: Text.Wrap
                            horizontalAlignment: Text.AlignJustify
                            font.pixelSize: 13
                            lineHeight: 1.5
                            bottomPadding: 8
                            onLinkActivated: link => card.linkActivated(link)
                            HoverHandler {
                                cursorShape: parent.hoveredLink ? Qt.PointingHandCursor
                                                                : Qt.ArrowCursor
                            }
                        }
                    }
                    Component {
                        id: itemBlock
                        RowLayout {
                            spacing: 0
                            Label {
                                text: blockLoader.modelData.marker
                                textFormat: Text.PlainText
                                font.pixelSize: 13
                                font.bold: true
                                color: card.colours.heading
                                Layout.preferredWidth: blockLoader.modelData.markerWidth
                                Layout.leftMargin: 4
                                Layout.bottomMargin: 6
                                Layout.alignment: Qt.AlignTop
                            }
                            Text {
                                text: blockLoader.modelData.richText
                                textFormat: Text.RichText
                                wrapMode: Text.Wrap
                                horizontalAlignment: Text.AlignJustify
                                font.pixelSize: 13
                                lineHeight: 1.5
                                Layout.fillWidth: true
                                Layout.bottomMargin: 6
                                onLinkActivated: link => card.linkActivated(link)
                                HoverHandler {
                                    cursorShape: parent.hoveredLink ? Qt.PointingHandCursor
                                                                    : Qt.ArrowCursor
                                }
                            }
                        }
                    }
                    Component {
                        id: plainBlock
                        Label {
                            text: blockLoader.modelData.text
                            textFormat: Text.PlainText
                            font.pixelSize: 13
                            color: blockLoader.modelData.kind === "notice" ? card.colours.notice
                                                                           : card.colours.body
                            wrapMode: Text.Wrap
                        }
                    }
                }
            }
        }
    }
}
