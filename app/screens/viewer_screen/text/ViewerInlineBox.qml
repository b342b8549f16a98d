import QtQuick
import Kavorind

// One inline box after a provision's text, as the row model lists it ("actions", "toggle",
// "badge"), filling the place the paragraph leaves for it.
Loader {
    id: inlineBox
    property var box: parent ? parent.box : ({})
    property var row
    property Item page

    sourceComponent: box.kind === "actions" ? actions
                                            : box.kind === "toggle" ? toggle : badge

    Component {
        id: actions
        ViewerActionIcons {
            inline: true
            fontSize: inlineBox.page.fontSize
            bookmarked: inlineBox.row.bookmarked
            hasNote: inlineBox.row.hasNote
            actions: inlineBox.page.screenState.actions
            nodeId: inlineBox.row.nodeId
        }
    }
    Component {
        id: toggle
        ViewerExplanationToggle {
            inline: true
            onToggled: inlineBox.page.screenState.toggleExplanation(inlineBox.row.nodeId)
        }
    }
    Component {
        id: badge
        ViewerAmendmentBadge {
            symbol: inlineBox.box.symbol
            onTapped: inlineBox.page.screenState.amendmentTapped(inlineBox.row.nodeId,
                                                                 inlineBox.box.list,
                                                                 inlineBox.box.index)
        }
    }
}
