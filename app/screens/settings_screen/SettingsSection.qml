import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import QtQuick.Layouts
import Kavorind

// One section of the settings: a small grey bold caption above a card whose entries are
// separated by thin lines.
ColumnLayout {
    id: section
    property string caption
    default property alias entries: card.data

    spacing: 8

    Label {
        text: section.caption
        textFormat: Text.PlainText
        font.pixelSize: 12
        font.bold: true
        font.letterSpacing: 1
        color: AppTheme.onSurfaceVariant
        Layout.leftMargin: 4
    }

    Rectangle {
        Layout.fillWidth: true
        implicitHeight: card.implicitHeight
        radius: 12
        color: AppTheme.surface
        border.color: AppTheme.outlineVariant
        border.width: 1
        clip: true

        ColumnLayout {
            id: card
            width: parent.width
            spacing: 0
        }
    }
}
