import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Kavorind

// One structural entry of the outline drawer, drawn from a row of OutlineListModel: depth x 12 +
// 16 on the left, the expansion arrow (or an empty space of its width) and the label. A tap on
// the arrow only folds or opens the entry; a tap elsewhere on the line activates it.
ItemDelegate {
    Accessible.name: label
    id: entry
    required property int index
    required property string nodeId
    required property string label
    required property int indent
    required property bool hasArrow
    required property string arrowIcon
    required property int labelPixelSize
    required property bool labelBold
    required property color labelColor
    property color arrowColor: AppTheme.onSurface

    signal toggleRequested(int row)
    signal activateRequested(int row)

    objectName: "outlineEntry:" + nodeId
    width: ListView.view ? ListView.view.width : implicitWidth
    leftPadding: indent
    rightPadding: 16
    topPadding: 8
    bottomPadding: 8
    implicitHeight: contentItem.implicitHeight + topPadding + bottomPadding

    contentItem: RowLayout {
        spacing: 0
        Item {
            // The arrow with 4 of space after it, or an empty space as wide, so that the labels
            // line up.
            Layout.preferredWidth: 22
            Layout.preferredHeight: 18
            Layout.alignment: Qt.AlignVCenter
            MaterialIcon {
                visible: entry.hasArrow
                name: entry.arrowIcon
                size: 18
                color: entry.arrowColor
                width: 18
                height: 18
            }
            MouseArea {
                objectName: "outlineArrow:" + entry.nodeId
                Accessible.role: Accessible.Button
                Accessible.name: "Buka atau Tutup " + entry.label
                Accessible.onPressAction: if (enabled) entry.toggleRequested(entry.index)
                enabled: entry.hasArrow
                // A target a little larger than the icon.
                x: -6
                y: -8
                width: 30
                height: 34
                onClicked: entry.toggleRequested(entry.index)
            }
        }
        Label {
            text: entry.label
            textFormat: Text.PlainText
            font.pixelSize: entry.labelPixelSize
            font.bold: entry.labelBold
            color: entry.labelColor
            wrapMode: Text.Wrap
            Layout.fillWidth: true
            Layout.alignment: Qt.AlignVCenter
        }
    }

    onClicked: entry.activateRequested(entry.index)

    // The list reuses rows: one kept aside (not drawn, at its old place) takes no taps.
    ListView.onPooled: entry.enabled = false
    ListView.onReused: entry.enabled = true
}
