import QtQuick
import Kavorind

// One shape of a loading placeholder in the theme's placeholder grey, with its highlight of phase
// (0 to 1) sweeping over it from left to right.
Rectangle {
    id: bar
    property real phase: 0
    readonly property real centre: -0.4 + phase * 1.8
    radius: 4
    gradient: Gradient {
        orientation: Gradient.Horizontal
        GradientStop { position: 0; color: AppTheme.shimmerBase }
        GradientStop { position: Math.max(0.001, Math.min(0.997, bar.centre - 0.3)); color: AppTheme.shimmerBase }
        GradientStop { position: Math.max(0.002, Math.min(0.998, bar.centre)); color: AppTheme.shimmerHighlight }
        GradientStop { position: Math.max(0.003, Math.min(0.999, bar.centre + 0.3)); color: AppTheme.shimmerBase }
        GradientStop { position: 1; color: AppTheme.shimmerBase }
    }
}
