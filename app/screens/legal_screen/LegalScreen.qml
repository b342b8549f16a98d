import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import QtQuick.Layouts
import Kavorind

// The service's legal texts as expandable cards under the disclaimer with the official portals.
Page {
    id: page
    objectName: "legalScreen"
    readonly property alias screenState: legal

    LegalScreenState {
        id: legal
        objectName: "legalState"
        dark: AppTheme.dark
    }

    header: GradientAppBar {
        showBack: Navigator.depth > 1
        Label {
            text: "Ketentuan & Legalitas"
            textFormat: Text.PlainText
            color: AppTheme.appBarForeground
            font.pixelSize: 20
            font.weight: Font.DemiBold
            elide: Text.ElideRight
            Layout.fillWidth: true
        }
    }

    ColumnLayout {
        anchors.fill: parent
        anchors.margins: 16
        spacing: 16

        LegalDisclaimerCard {
            objectName: "legalDisclaimer"
            Layout.fillWidth: true
            officialPortalUrl: legal.officialPortalUrl
            setnegPortalUrl: legal.setnegPortalUrl
            bpkPortalUrl: legal.bpkPortalUrl
            onLinkClicked: url => legal.openSourceLink(url)
        }

        Item {
            Layout.fillWidth: true
            Layout.fillHeight: true

            Column {
                objectName: "legalShimmer"
                visible: legal.isLoading
                width: parent.width
                spacing: 12
                Repeater {
                    model: 3
                    ShimmerBar {
                        width: parent.width
                        height: 60
                        radius: 12
                        NumberAnimation on phase {
                            from: 0
                            to: 1
                            duration: 1400
                            loops: Animation.Infinite
                            running: legal.isLoading
                        }
                    }
                }
            }

            ColumnLayout {
                objectName: "legalEmpty"
                visible: !legal.isLoading && legal.articleCount === 0
                anchors.centerIn: parent
                spacing: 12
                MaterialIcon {
                    name: "gavel"
                    size: 64
                    color: AppTheme.hintText
                    Layout.alignment: Qt.AlignHCenter
                }
                Label {
                    text: "Ketentuan hukum belum tersedia"
                    textFormat: Text.PlainText
                    font.pixelSize: 15
                    color: AppTheme.hintText
                    Layout.alignment: Qt.AlignHCenter
                }
            }

            ListView {
                id: list
                objectName: "legalArticles"
                visible: !legal.isLoading && legal.articleCount > 0
                anchors.fill: parent
                clip: true
                spacing: 12
                model: legal.articles
                ScrollBar.vertical: ScrollBar {}
                delegate: LegalArticleCard {
                    required property var modelData
                    required property int index
                    objectName: "legalArticle:" + index
                    width: list.width
                    article: modelData
                    colours: legal.colours
                    onLinkActivated: url => legal.openContentLink(url)
                }
            }
        }
    }
}
