import QtQuick
import Kavorind

// One row of the viewer in its page frame: centred, at most 800 wide, in the page colour, 20 of
// room left and right, 48 above the first row and below the last. The row's view is chosen by
// its type.
Item {
    id: rowDelegate
    required property int index
    required property var model
    property Item page

    height: frame.height

    Rectangle {
        id: frame
        anchors.horizontalCenter: parent.horizontalCenter
        width: Math.min(800, rowDelegate.width)
        height: view.height + topRoom + bottomRoom
        color: rowDelegate.page.pageColor
        readonly property real topRoom: rowDelegate.model.isFirst ? 48 : 0
        readonly property real bottomRoom: rowDelegate.model.isLast ? 48 : 0

        Loader {
            id: view
            x: 20
            y: frame.topRoom
            width: frame.width - 40
            sourceComponent: {
                switch (rowDelegate.model.typeName) {
                case "node":
                    return nodeRow
                case "nodeContinuation":
                    return continuationRow
                case "explanationUmum":
                    return explanationUmumRow
                case "explanationPasalItem":
                    return explanationPasalItemRow
                default:
                    return fixedSectionRow
                }
            }
        }
    }

    Component {
        id: nodeRow
        ViewerNodeRow { row: rowDelegate.model; page: rowDelegate.page }
    }
    Component {
        id: continuationRow
        ViewerContinuationRow { row: rowDelegate.model; page: rowDelegate.page }
    }
    Component {
        id: explanationUmumRow
        ViewerExplanationUmumRow { row: rowDelegate.model; page: rowDelegate.page }
    }
    Component {
        id: explanationPasalItemRow
        ViewerExplanationPasalItemRow { row: rowDelegate.model; page: rowDelegate.page }
    }
    // The title block, metadata, preambles, decision lines, closing section, explanation title
    // and footer, and the focus banner.
    Component {
        id: fixedSectionRow
        ViewerFixedSectionRow { row: rowDelegate.model; page: rowDelegate.page }
    }
}
