import QtQuick
import Kavorind

// The viewer's diagonal gradient, from deep purple at the top left to indigo at the bottom right.
// A rectangle with a vertical gradient, turned so that its axis runs along the item's diagonal
// and sized so that it covers the item, which clips it.
Item {
    id: area
    property color startColor: AppTheme.gradientStart
    property color endColor: AppTheme.gradientEnd
    clip: true

    Rectangle {
        readonly property real diagonal: Math.sqrt(area.width * area.width + area.height * area.height)
        anchors.centerIn: parent
        width: diagonal
        height: diagonal
        // The rectangle's downward axis turned onto (width, height).
        rotation: -Math.atan2(area.width, area.height) * 180 / Math.PI
        gradient: Gradient {
            GradientStop { position: 0; color: area.startColor }
            GradientStop { position: 1; color: area.endColor }
        }
    }
}
