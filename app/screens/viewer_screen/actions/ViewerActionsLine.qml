import QtQuick
import Kavorind

// The free-standing line under a heading: the four action icons and, when the node has an
// explanation, 8 of space and the explanation toggle.
Row {
    id: line
    property real fontSize: 14
    property bool bookmarked: false
    property bool hasNote: false
    property bool hasExplanation: false
    property ProvisionActions actions: null
    property string nodeId
    signal toggled()

    spacing: 8

    ViewerActionIcons {
        anchors.verticalCenter: parent.verticalCenter
        fontSize: line.fontSize
        bookmarked: line.bookmarked
        hasNote: line.hasNote
        actions: line.actions
        nodeId: line.nodeId
    }
    Loader {
        active: line.hasExplanation
        visible: active
        anchors.verticalCenter: parent.verticalCenter
        sourceComponent: ViewerExplanationToggle {
            onToggled: line.toggled()
        }
    }
}
