import QtQuick
import Kavorind

// One placeholder box of the note list, 140 high, under the shimmering highlight.
ShimmerBar {
    id: box
    height: 140
    radius: 12
    NumberAnimation on phase {
        from: 0
        to: 1
        duration: 1400
        loops: Animation.Infinite
        running: box.visible
    }
}
