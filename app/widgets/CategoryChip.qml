import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import QtQuick.Layouts
import Kavorind

// A choice chip: a rounded label, filled with a check mark while selected.
AbstractButton {
    id: chip
    property bool selected: false

    implicitHeight: 32
    implicitWidth: row.implicitWidth + 24
    hoverEnabled: true

    background: Rectangle {
        radius: 8
        color: chip.selected ? AppTheme.secondaryContainer
                             : (chip.hovered ? Qt.rgba(AppTheme.onSurface.r, AppTheme.onSurface.g,
                                                       AppTheme.onSurface.b, 0.06)
                                             : "transparent")
        border.width: chip.selected ? 0 : 1
        border.color: AppTheme.outlineVariant
        FocusRing { control: chip; ringColor: AppTheme.accentText; inset: 0; radius: 8 }
    }
    contentItem: Item {
        RowLayout {
            id: row
            anchors.centerIn: parent
            spacing: 6
            MaterialIcon {
                visible: chip.selected
                name: "check"
                size: 16
                color: AppTheme.onSecondaryContainer
            }
            Label {
                text: chip.text
                textFormat: Text.PlainText
                font.pixelSize: 13
                font.weight: Font.Medium
                color: chip.selected ? AppTheme.onSecondaryContainer : AppTheme.onSurfaceVariant
            }
        }
    }
}
