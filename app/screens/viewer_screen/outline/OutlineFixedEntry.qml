import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Kavorind

// One fixed entry of the outline drawer ("Awal Dokumen (Tampilkan Semua)", "PENUTUP",
// "PENJELASAN"): an icon and a bold text on one tappable line.
ItemDelegate {
    Accessible.name: label
    id: entry
    property string iconName
    property string label
    property int labelPixelSize: 13

    width: ListView.view ? ListView.view.width : implicitWidth
    leftPadding: 16
    rightPadding: 16
    topPadding: 10
    bottomPadding: 10
    implicitHeight: Math.max(44, contentItem.implicitHeight + topPadding + bottomPadding)

    contentItem: RowLayout {
        spacing: 12
        MaterialIcon {
            name: entry.iconName
            size: 20
            color: AppTheme.onSurfaceVariant
        }
        Label {
            text: entry.label
            textFormat: Text.PlainText
            font.pixelSize: entry.labelPixelSize
            font.bold: true
            color: AppTheme.onSurface
            wrapMode: Text.Wrap
            Layout.fillWidth: true
        }
    }
}
