import QtQuick
import QtQuick.Layouts
import Kavorind

// A loading placeholder in the shape of a catalogue entry, under a shimmering highlight. The full
// card has two text bars (full width and 250 wide, 12 high), a row of two small bars (60 by 16,
// 100 by 12) and the 48 by 36 block where the button sits; the compact one a full-width bar, a
// 200-wide bar and the block.
Rectangle {
    id: card
    property bool compact: false
    property real phase: 0

    implicitHeight: content.implicitHeight + 32
    radius: 12
    color: AppTheme.surface
    border.color: AppTheme.outlineVariant
    border.width: 1

    NumberAnimation on phase {
        from: 0
        to: 1
        duration: 1400
        loops: Animation.Infinite
        running: card.visible
    }

    RowLayout {
        id: content
        anchors.fill: parent
        anchors.margins: 16
        spacing: 16
        ColumnLayout {
            Layout.fillWidth: true
            spacing: 8
            ShimmerBar { phase: card.phase; Layout.fillWidth: true; Layout.preferredHeight: 12 }
            ShimmerBar {
                phase: card.phase
                Layout.preferredWidth: Math.min(card.compact ? 200 : 250, parent.width)
                Layout.preferredHeight: 12
            }
            RowLayout {
                visible: !card.compact
                spacing: 8
                Layout.topMargin: 4
                ShimmerBar { phase: card.phase; Layout.preferredWidth: 60; Layout.preferredHeight: 16 }
                ShimmerBar { phase: card.phase; Layout.preferredWidth: 100; Layout.preferredHeight: 12 }
            }
        }
        ShimmerBar {
            phase: card.phase
            radius: 8
            Layout.preferredWidth: 48
            Layout.preferredHeight: 36
        }
    }
}
