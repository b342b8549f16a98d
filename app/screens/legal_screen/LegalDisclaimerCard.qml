import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import QtQuick.Layouts
import Kavorind

// The disclaimer of the legal texts: a collapsed card with an amber border that opens to the
// notice of independence and the links to the official portals.
Rectangle {
    id: card
    property bool expanded: false
    property string officialPortalUrl
    property string setnegPortalUrl
    property string bpkPortalUrl
    signal linkClicked(string url)

    implicitHeight: column.implicitHeight
    radius: 12
    color: AppTheme.warningContainer
    border.color: AppTheme.amber
    border.width: 1
    clip: true

    ColumnLayout {
        id: column
        width: parent.width
        spacing: 0

        ItemDelegate {
            objectName: "legalDisclaimerHeader"
            Accessible.name: "Pernyataan Penolakan (Disclaimer)"
            Layout.fillWidth: true
            implicitHeight: 52
            leftPadding: 16
            rightPadding: 12
            background: Item {}
            FocusRing { ringColor: AppTheme.onDisclaimerContainer; inset: 2; radius: 10 }
            onClicked: card.expanded = !card.expanded
            contentItem: RowLayout {
                spacing: 12
                MaterialIcon {
                    name: "warning_amber"
                    size: 22
                    color: AppTheme.disclaimerIcon
                }
                Label {
                    text: "Pernyataan Penolakan (Disclaimer)"
                    textFormat: Text.PlainText
                    font.pixelSize: 14
                    font.bold: true
                    color: AppTheme.onDisclaimerContainer
                    wrapMode: Text.Wrap
                    Layout.fillWidth: true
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
            visible: card.expanded
            Layout.fillWidth: true
            Layout.leftMargin: 16
            Layout.rightMargin: 16
            Layout.bottomMargin: 14
            spacing: 10
            Label {
                objectName: "legalDisclaimerText"
                text: "Kavorind adalah aplikasi independen dan TIDAK mewakili, berafiliasi dengan, atau didukung oleh entitas pemerintah Indonesia mana pun. Seluruh data peraturan hukum dan informasi publik yang disajikan dalam aplikasi ini bersumber dari portal pemerintah resmi seperti Jaringan Dokumentasi dan Informasi Hukum Nasional (JDIHN)."
                textFormat: Text.PlainText
                wrapMode: Text.Wrap
                horizontalAlignment: Text.AlignJustify
                font.pixelSize: 13
                lineHeight: 1.3
                color: AppTheme.onSurface
                Layout.fillWidth: true
            }
            Flow {
                Layout.fillWidth: true
                spacing: 12
                Label {
                    text: "Sumber Resmi: "
                    textFormat: Text.PlainText
                    font.pixelSize: 13
                    color: AppTheme.onSurface
                }
                Repeater {
                    model: [
                        { label: "JDIHN", url: card.officialPortalUrl },
                        { label: "Setneg", url: card.setnegPortalUrl },
                        { label: "BPK", url: card.bpkPortalUrl }
                    ]
                    delegate: Label {
                        required property var modelData
                        objectName: "sourceLink:" + modelData.label
                        Accessible.role: Accessible.Link
                        Accessible.onPressAction: card.linkClicked(modelData.url)
                        text: modelData.label
                        textFormat: Text.PlainText
                        font.pixelSize: 13
                        font.bold: true
                        font.underline: true
                        color: AppTheme.disclaimerLink
                        MouseArea {
                            anchors.fill: parent
                            cursorShape: Qt.PointingHandCursor
                            onClicked: card.linkClicked(parent.modelData.url)
                        }
                    }
                }
            }
        }
    }
}
