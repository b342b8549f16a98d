import QtQuick
import Kavorind

// A stack host for the navigator that only records what it is asked to push.
QtObject {
    id: probe
    property var pushed: []
    property int depth: 2

    function pushPage(url, properties) { pushed = pushed.concat([String(url)]); return true }
    function pushPageAboveFirst(url, properties) { return pushPage(url, properties) }
    function popPage() { depth = Math.max(1, depth - 1); Navigator.notifyDepthChanged(); return true }
    function pageDepth() { return depth }
}
