import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import QtQuick.Layouts
import Kavorind

// One entry of a settings card: an icon, a title with an optional subtitle, and a trailing
// control; a thin line above it unless it is the first of its card.
ItemDelegate {
    id: tile
    property string iconName
    property string title
    property string subtitle
    property bool first: false
    default property alias trailing: trailingRow.data
    property alias subtitleItem: subtitleSlot.data
    Accessible.name: title
    Accessible.description: subtitle

    Layout.fillWidth: true
    implicitHeight: Math.max(56, row.implicitHeight + 20)
    leftPadding: 16
    rightPadding: 12
    background: Item {
        FocusRing { control: tile; ringColor: AppTheme.accentText; inset: 2; radius: 8 }
        Rectangle {
            visible: !tile.first
            width: parent.width
            height: 1
            color: AppTheme.outlineVariant
        }
    }

    contentItem: RowLayout {
        id: row
        spacing: 16
        MaterialIcon {
            name: tile.iconName
            size: 24
            color: AppTheme.primary
        }
        ColumnLayout {
            spacing: 2
            Layout.fillWidth: true
            Label {
                text: tile.title
                textFormat: Text.PlainText
                font.pixelSize: 15
                color: AppTheme.onSurface
                elide: Text.ElideRight
                Layout.fillWidth: true
            }
            Label {
                objectName: "tileSubtitle"
                visible: tile.subtitle.length > 0
                text: tile.subtitle
                textFormat: Text.PlainText
                font.pixelSize: 12
                color: AppTheme.onSurfaceVariant
                elide: Text.ElideRight
                Layout.fillWidth: true
            }
            ColumnLayout {
                id: subtitleSlot
                spacing: 2
                Layout.fillWidth: true
            }
        }
        Row {
            id: trailingRow
            spacing: 4
            Layout.alignment: Qt.AlignVCenter
        }
    }
}
