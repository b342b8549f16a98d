import QtQuick
import Kavorind

// A stack of pages for the navigator that only records what it is asked to push; it starts two
// pages deep and reports its depth back as the root's stack does.
QtObject {
    id: probe
    property var pushed: []
    property int depth: 2

    onDepthChanged: Navigator.setDepth(depth)
    Component.onCompleted: Navigator.setDepth(depth)

    property Connections requests: Connections {
        target: Navigator
        function onPushRequested(page, properties) { probe.pushed = probe.pushed.concat([String(page)]) }
        function onPushAboveFirstRequested(page, properties) { probe.pushed = probe.pushed.concat([String(page)]) }
        function onPopRequested() { probe.depth = Math.max(1, probe.depth - 1) }
    }
}
