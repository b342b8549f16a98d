import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import QtQuick.Layouts
import Kavorind

// The disclaimer of the home screen: a collapsed card in amber tones that opens to the notice of
// independence and the link to the official portal.
Rectangle {
    id: card
    property string portalUrl
    property bool expanded: false
    signal portalClicked()

    implicitHeight: column.implicitHeight
    radius: 12
    color: AppTheme.disclaimerContainer
    border.color: AppTheme.disclaimerOutline
    border.width: 1
    clip: true
    Behavior on implicitHeight { NumberAnimation { duration: 150; easing.type: Easing.OutCubic } }

    ColumnLayout {
        id: column
        width: parent.width
        spacing: 0

        ItemDelegate {
            objectName: "disclaimerHeader"
            Accessible.name: "Disclaimer & Sumber Resmi"
            Layout.fillWidth: true
            implicitHeight: 48
            leftPadding: 16
            rightPadding: 12
            background: Item {}
            FocusRing { ringColor: AppTheme.onDisclaimerContainer; inset: 2; radius: 10 }
            onClicked: card.expanded = !card.expanded
            contentItem: RowLayout {
                spacing: 12
                MaterialIcon {
                    name: "info_outline"
                    size: 22
                    color: AppTheme.disclaimerIcon
                }
                Label {
                    text: "Disclaimer & Sumber Resmi"
                    textFormat: Text.PlainText
                    font.pixelSize: 14
                    font.weight: Font.DemiBold
                    color: AppTheme.onDisclaimerContainer
                    Layout.fillWidth: true
                }
                MaterialIcon {
                    name: "expand_more"
                    size: 22
                    color: AppTheme.onSurfaceVariant
                    rotation: card.expanded ? 180 : 0
                    Behavior on rotation { NumberAnimation { duration: 150 } }
                }
            }
        }

        ColumnLayout {
            visible: card.expanded
            Layout.fillWidth: true
            Layout.leftMargin: 50
            Layout.rightMargin: 16
            Layout.bottomMargin: 14
            spacing: 8
            Label {
                objectName: "disclaimerText"
                text: "Kavorind adalah aplikasi independen dan TIDAK mewakili pemerintah Indonesia. Peraturan hukum diperoleh dari portal resmi pemerintah seperti JDIHN."
                textFormat: Text.PlainText
                wrapMode: Text.Wrap
                font.pixelSize: 13
                lineHeight: 1.2
                color: AppTheme.onSurface
                Layout.fillWidth: true
            }
            Label {
                id: link
                objectName: "portalLink"
                text: "Portal Resmi (JDIHN): " + card.portalUrl
                textFormat: Text.PlainText
                font.pixelSize: 13
                font.underline: true
                color: AppTheme.disclaimerLink
                wrapMode: Text.WrapAnywhere
                Layout.fillWidth: true
                MouseArea {
                    objectName: "portalLinkArea"
                    Accessible.role: Accessible.Link
                    Accessible.name: link.text
                    Accessible.onPressAction: card.portalClicked()
                    width: link.contentWidth
                    height: parent.height
                    cursorShape: Qt.PointingHandCursor
                    onClicked: card.portalClicked()
                }
            }
        }
    }
}
