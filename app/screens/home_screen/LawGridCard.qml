import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import QtQuick.Layouts
import Kavorind

// A stored regulation as a card of the home grid: its type as a badge, its subtitle, and its
// title at the bottom.
ItemDelegate {
    id: card
    required property int index
    required property string title
    required property string subTitle
    required property string jenisPeraturan

    objectName: "homeLawCard:" + index
    Accessible.name: title
    padding: 20
    hoverEnabled: true
    clip: true

    background: Rectangle {
        radius: 16
        FocusRing { control: card; ringColor: AppTheme.accentText; inset: 1; radius: 16 }
        color: card.down ? Qt.darker(AppTheme.surface, AppTheme.dark ? 0.8 : 1.04)
                         : card.hovered ? Qt.darker(AppTheme.surface, AppTheme.dark ? 0.9 : 1.02)
                                        : AppTheme.surface
        border.color: AppTheme.outlineVariant
        border.width: 1
        // A large, faint emblem in the free corner of the card.
        MaterialIcon {
            anchors.right: parent.right
            anchors.bottom: parent.bottom
            anchors.rightMargin: 16
            anchors.bottomMargin: 12
            name: "gavel"
            size: Math.min(parent.width, parent.height) * 0.32
            color: AppTheme.primary
            opacity: AppTheme.dark ? 0.10 : 0.06
        }
    }

    contentItem: ColumnLayout {
        spacing: 10
        Rectangle {
            visible: card.jenisPeraturan.length > 0
            implicitWidth: badge.implicitWidth + 16
            implicitHeight: badge.implicitHeight + 6
            radius: 6
            color: AppTheme.primaryContainer
            Label {
                id: badge
                anchors.centerIn: parent
                text: card.jenisPeraturan
                textFormat: Text.PlainText
                font.pixelSize: 12
                font.weight: Font.DemiBold
                color: AppTheme.onPrimaryContainer
            }
        }
        Label {
            text: card.subTitle
            textFormat: Text.PlainText
            font.pixelSize: Math.max(16, Math.min(22, card.width / 24))
            lineHeight: 1.15
            font.weight: Font.Bold
            color: AppTheme.onSurface
            maximumLineCount: 3
            elide: Text.ElideRight
            wrapMode: Text.Wrap
            Layout.fillWidth: true
        }
        Item { Layout.fillHeight: true }
        Label {
            text: card.title
            textFormat: Text.PlainText
            font.pixelSize: 14
            lineHeight: 1.2
            color: AppTheme.onSurfaceVariant
            maximumLineCount: 2
            elide: Text.ElideRight
            wrapMode: Text.Wrap
            Layout.fillWidth: true
        }
    }
}
