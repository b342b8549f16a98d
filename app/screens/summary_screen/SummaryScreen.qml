import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import QtQuick.Layouts
import Kavorind

// The service's summary of one regulation: identity, executive summary and outline cards, the
// share sheet and the way to the full text. The state (SummaryScreenState) is made by
// SummaryScreen::open.
Page {
    id: summaryPage
    objectName: "summaryScreen"
    required property SummaryScreenState screenState

    readonly property bool dark: AppTheme.dark
    readonly property color cardColor: AppTheme.cardSurface
    readonly property color cardBorder: AppTheme.cardOutline
    readonly property color textColor: AppTheme.onSurface
    readonly property color greyText: AppTheme.secondaryText
    readonly property color teal: AppTheme.teal
    readonly property color barColor: AppTheme.bottomBarSurface

    header: AppBar {
        title: "Ringkasan Peraturan"
        ToolButton {
            FocusRing {}
            objectName: "summaryShareButton"
            Accessible.name: "Bagikan ke Media Sosial"
            enabled: summaryPage.screenState.hasSummary
            opacity: enabled ? 1 : 0.4
            contentItem: MaterialIcon { name: "share"; color: AppTheme.appBarForeground }
            ToolTip.visible: hovered
            ToolTip.text: "Bagikan ke Media Sosial"
            onClicked: shareSheet.open()
        }
    }

    BusyIndicator {
        objectName: "summaryLoading"
        anchors.centerIn: parent
        visible: summaryPage.screenState.isLoading
        running: visible
    }

    ColumnLayout {
        objectName: "summaryError"
        anchors.centerIn: parent
        width: Math.min(parent.width - 48, 480)
        visible: !summaryPage.screenState.isLoading && summaryPage.screenState.errorMessage !== ""
        spacing: 12
        MaterialIcon {
            name: "error_outline"
            size: 48
            color: AppTheme.alert
            Layout.alignment: Qt.AlignHCenter
        }
        Label {
            objectName: "summaryErrorText"
            text: summaryPage.screenState.errorMessage
            textFormat: Text.PlainText
            wrapMode: Text.Wrap
            horizontalAlignment: Text.AlignHCenter
            font.pixelSize: 14
            Layout.fillWidth: true
        }
        Button {
            objectName: "summaryRetryButton"
            text: "Coba Lagi"
            icon.source: ""
            Layout.alignment: Qt.AlignHCenter
            contentItem: RowLayout {
                spacing: 6
                MaterialIcon { name: "refresh"; size: 18; color: summaryPage.textColor }
                Label { text: "Coba Lagi"; textFormat: Text.PlainText }
            }
            onClicked: summaryPage.screenState.startLoadSummary()
        }
    }

    component Card: Rectangle {
        default property alias content: cardColumn.data
        Layout.fillWidth: true
        implicitHeight: cardColumn.implicitHeight + 32
        radius: 12
        color: summaryPage.cardColor
        border.color: summaryPage.cardBorder
        ColumnLayout {
            id: cardColumn
            anchors.fill: parent
            anchors.margins: 16
            spacing: 8
        }
    }

    component CardHeading: RowLayout {
        property string icon
        property color iconColor
        property string heading
        property string line
        spacing: 10
        Layout.fillWidth: true
        MaterialIcon { name: parent.icon; color: parent.iconColor }
        ColumnLayout {
            spacing: 2
            Layout.fillWidth: true
            Label {
                text: heading
                textFormat: Text.PlainText
                font.pixelSize: 14
                font.bold: true
                color: summaryPage.textColor
            }
            Label {
                objectName: "cardHeadingLine"
                text: line
                textFormat: Text.PlainText
                font.pixelSize: 11
                color: summaryPage.greyText
                Layout.fillWidth: true
                elide: Text.ElideRight
            }
        }
    }

    Flickable {
        id: content
        objectName: "summaryContent"
        anchors.fill: parent
        visible: summaryPage.screenState.hasSummary && !summaryPage.screenState.isLoading
        contentWidth: width
        contentHeight: cards.implicitHeight + 16 + 100
        clip: true
        ScrollBar.vertical: ScrollBar {}

        ColumnLayout {
            id: cards
            x: 16
            y: 16
            width: content.width - 32
            spacing: 16

            Card {
                objectName: "identityCard"
                Rectangle {
                    radius: 10
                    color: AppTheme.tealContainer
                    implicitWidth: chipText.implicitWidth + 16
                    implicitHeight: chipText.implicitHeight + 6
                    Label {
                        id: chipText
                        objectName: "summaryTypeChip"
                        anchors.centerIn: parent
                        text: summaryPage.screenState.typeChip
                        textFormat: Text.PlainText
                        font.pixelSize: 11
                        color: summaryPage.teal
                    }
                }
                Label {
                    objectName: "summaryTitle"
                    text: summaryPage.screenState.title
                    textFormat: Text.PlainText
                    wrapMode: Text.Wrap
                    font.pixelSize: 18
                    font.weight: Font.Black
                    lineHeight: 1.3
                    color: summaryPage.textColor
                    Layout.fillWidth: true
                }
                Label {
                    objectName: "summarySubTitle"
                    visible: text !== ""
                    text: summaryPage.screenState.subTitle
                    textFormat: Text.PlainText
                    wrapMode: Text.Wrap
                    font.pixelSize: 12
                    font.italic: true
                    color: summaryPage.greyText
                    Layout.fillWidth: true
                }
                MenuSeparator { Layout.fillWidth: true; padding: 0 }
                RowLayout {
                    Layout.fillWidth: true
                    spacing: 12
                    ColumnLayout {
                        Layout.fillWidth: true
                        Layout.preferredWidth: 1
                        spacing: 2
                        Label { text: "Nomor & Tahun"; font.pixelSize: 10; color: summaryPage.greyText }
                        Label {
                            objectName: "summaryNumberYear"
                            text: summaryPage.screenState.numberAndYear
                            textFormat: Text.PlainText
                            font.pixelSize: 12
                            font.bold: true
                            color: summaryPage.textColor
                            wrapMode: Text.Wrap
                            Layout.fillWidth: true
                        }
                    }
                    ColumnLayout {
                        Layout.fillWidth: true
                        Layout.preferredWidth: 1
                        spacing: 2
                        Label { text: "Tanggal Berlaku"; font.pixelSize: 10; color: summaryPage.greyText }
                        Label {
                            objectName: "summaryDateOfForce"
                            text: summaryPage.screenState.dateOfForce
                            textFormat: Text.PlainText
                            font.pixelSize: 12
                            font.bold: true
                            color: summaryPage.textColor
                            wrapMode: Text.Wrap
                            Layout.fillWidth: true
                        }
                    }
                }
            }

            Card {
                objectName: "summaryCard"
                CardHeading {
                    icon: "auto_awesome"
                    iconColor: AppTheme.amber
                    heading: "Ringkasan Eksekutif Peraturan"
                    line: "Latar belakang, poin pokok, dan implikasi hukum"
                }
                MenuSeparator { Layout.fillWidth: true; padding: 0 }
                Label {
                    objectName: "summaryText"
                    text: summaryPage.screenState.summaryText
                    textFormat: Text.PlainText
                    wrapMode: Text.Wrap
                    font.pixelSize: 13
                    lineHeight: 1.7
                    color: summaryPage.textColor
                    Layout.fillWidth: true
                }
            }

            Card {
                objectName: "outlineCard"
                visible: summaryPage.screenState.outlineLines.length > 0
                CardHeading {
                    icon: "menu_book"
                    iconColor: AppTheme.info
                    heading: "Daftar Isi & Struktur Bab"
                    line: summaryPage.screenState.outlineCountLine
                }
                MenuSeparator { Layout.fillWidth: true; padding: 0 }
                Repeater {
                    model: summaryPage.screenState.outlineLines
                    delegate: Label {
                        required property var modelData
                        text: modelData.text
                        textFormat: Text.PlainText
                        elide: Text.ElideRight
                        maximumLineCount: 1
                        font.pixelSize: modelData.size
                        font.weight: modelData.weight
                        color: modelData.teal ? summaryPage.teal : summaryPage.greyText
                        Layout.fillWidth: true
                        Layout.leftMargin: modelData.indent
                        Layout.topMargin: modelData.spaceAbove
                        Layout.bottomMargin: 3
                    }
                }
            }
        }
    }

    footer: Rectangle {
        objectName: "summaryBottomBar"
        visible: summaryPage.screenState.hasSummary
        implicitHeight: visible ? 72 : 0
        color: summaryPage.barColor
        Rectangle {
            anchors.left: parent.left
            anchors.right: parent.right
            anchors.top: parent.top
            height: 1
            color: summaryPage.cardBorder
        }
        Button {
            objectName: "openFullTextButton"
            Accessible.name: "Buka Naskah Lengkap"
            anchors.fill: parent
            anchors.margins: 12
            Material.background: AppTheme.tealButton
            Material.foreground: AppTheme.onAccent
            contentItem: RowLayout {
                spacing: 8
                Item { Layout.fillWidth: true }
                MaterialIcon { name: "menu_book"; size: 18; color: AppTheme.onAccent }
                Label { text: "Buka Naskah Lengkap"; color: AppTheme.onAccent; font.bold: true }
                Item { Layout.fillWidth: true }
            }
            onClicked: summaryPage.screenState.startOpenFullText()
        }
    }

    // The full text is being fetched: a spinner that a tap outside leaves open.
    Popup {
        objectName: "summaryProgress"
        parent: Overlay.overlay
        anchors.centerIn: parent
        modal: true
        Overlay.modal: ModalScrim {}
        closePolicy: Popup.NoAutoClose
        // It takes the keys, so that none reaches the page behind it; Escape leaves it open.
        focus: true
        visible: summaryPage.screenState.progressShowing
        background: null
        contentItem: BusyIndicator { running: true }
    }

    component ShareEntry: ItemDelegate {
        property string iconName
        property string heading
        property string line
        property string source
        Layout.fillWidth: true
        // Every entry starts at the sheet's left edge.
        contentItem: RowLayout {
            spacing: 16
            MaterialIcon { objectName: "shareEntryIcon"; name: iconName; color: summaryPage.teal }
            ColumnLayout {
                spacing: 2
                Layout.fillWidth: true
                Label {
                    objectName: "shareEntryHeading"
                    text: heading
                    textFormat: Text.PlainText
                    font.pixelSize: 14
                    color: summaryPage.textColor
                    elide: Text.ElideRight
                    Layout.fillWidth: true
                }
                Label {
                    visible: line !== ""
                    text: line
                    textFormat: Text.PlainText
                    font.pixelSize: 12
                    color: summaryPage.greyText
                    wrapMode: Text.Wrap
                    Layout.fillWidth: true
                }
            }
        }
        onClicked: {
            shareSheet.close()
            summaryPage.screenState.share(source)
        }
    }

    Drawer {
        id: shareSheet
        objectName: "summaryShareSheet"
        edge: Qt.BottomEdge
        width: summaryPage.width
        height: sheetColumn.implicitHeight + 24
        modal: true
        Overlay.modal: ModalScrim {}
        interactive: opened
        background: Rectangle {
            color: summaryPage.cardColor
            radius: 16
            Rectangle {
                anchors.left: parent.left
                anchors.right: parent.right
                anchors.bottom: parent.bottom
                height: 16
                color: parent.color
            }
        }
        // Escape closes the sheet; Enter on an entry reached with Tab shares through it.
        DialogEnterKey { popup: shareSheet }

        ColumnLayout {
            id: sheetColumn
            anchors.left: parent.left
            anchors.right: parent.right
            anchors.top: parent.top
            anchors.margins: 12
            spacing: 4
            RowLayout {
                Layout.fillWidth: true
                Label {
                    text: "Bagikan Ringkasan Peraturan"
                    font.pixelSize: 16
                    font.bold: true
                    color: summaryPage.textColor
                    Layout.fillWidth: true
                    Layout.leftMargin: 8
                }
                ToolButton {
                    Accessible.name: "Tutup"
                    contentItem: MaterialIcon { name: "close"; color: summaryPage.textColor }
                    onClicked: shareSheet.close()
                }
            }
            ShareEntry {
                objectName: "shareWhatsapp"
                iconName: "chat"
                heading: "WhatsApp"
                line: "Bagikan ringkasan ke kontak atau grup"
                source: "whatsapp"
            }
            ShareEntry {
                objectName: "shareTwitter"
                iconName: "campaign"
                heading: "X (Twitter)"
                line: "Tweet ringkasan peraturan ini"
                source: "twitter"
            }
            ShareEntry {
                objectName: "shareCopyLink"
                iconName: "link"
                heading: "Salin Tautan dengan Tracker"
                line: "Salin tautan resmi ke clipboard"
                source: "copy_link"
            }
            ShareEntry {
                objectName: "shareApp"
                iconName: "share"
                heading: "Aplikasi Lainnya (Universal Share)"
                source: "app_share"
            }
        }
    }

    Component.onCompleted: {
        screenState.adoptBy(summaryPage)
        screenState.startLoadSummary()
    }
}
