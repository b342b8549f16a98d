import QtQuick
import Kavorind

// One inline box after a provision's text, as the row model lists it ("actions", "toggle",
// "badge"), filling the place the paragraph leaves for it.
Item {
    id: inlineBox
    property var box: parent ? parent.box : ({})
    property var row
    property Item page

    Loader {
        active: inlineBox.box.kind === "actions"
        anchors.centerIn: parent
        sourceComponent: ViewerActionIcons {
            inline: true
            fontSize: inlineBox.page.fontSize
            bookmarked: inlineBox.row.bookmarked
            hasNote: inlineBox.row.hasNote
        }
    }
    Loader {
        active: inlineBox.box.kind === "toggle"
        anchors.fill: parent
        sourceComponent: ViewerExplanationToggle {
            inline: true
            onToggled: inlineBox.page.screenState.toggleExplanation(inlineBox.row.nodeId)
        }
    }
    Loader {
        active: inlineBox.box.kind === "badge"
        anchors.fill: parent
        sourceComponent: ViewerAmendmentBadge {
            symbol: inlineBox.box.symbol
            onTapped: inlineBox.page.screenState.amendmentTapped(inlineBox.row.nodeId,
                                                                 inlineBox.box.list,
                                                                 inlineBox.box.index)
        }
    }
}
