import QtQuick
import Kavorind

// The four action icons of a provision, left to right: bookmark, copy, share, note. Inline (in
// a paragraph) the icons are fontSize x 0.85 held to [11, 14] with 3 of room left and right and 1
// above and below; free-standing fontSize x 0.95 held to [12, 16] with 4 and 2. The bookmark and
// the note icon are deep purple when the node is bookmarked or carries a note, else light grey.
// A tap runs the icon's action on the node; a long press on the bookmark opens the folder dialog.
Row {
    id: icons
    property bool inline: false
    property real fontSize: 14
    property bool bookmarked: false
    property bool hasNote: false
    // The viewer's ProvisionActions and the node they act on.
    property ProvisionActions actions: null
    property string nodeId

    readonly property real iconSize: inline ? Math.min(14, Math.max(11, fontSize * 0.85))
                                            : Math.min(16, Math.max(12, fontSize * 0.95))
    readonly property real boxWidth: iconSize + 2 * (inline ? 3 : 4)
    readonly property real boxHeight: iconSize + 2 * (inline ? 1 : 2)
    readonly property color idle: AppTheme.faintIcon
    readonly property color active: AppTheme.accent

    MaterialIcon {
        objectName: "bookmarkAction"
        Accessible.role: Accessible.Button
        Accessible.name: "Bookmark"
        Accessible.onPressAction: if (icons.actions) icons.actions.bookmarkTapped(icons.nodeId)
        width: icons.boxWidth
        height: icons.boxHeight
        name: icons.bookmarked ? "bookmark" : "bookmark_border"
        size: icons.iconSize
        color: icons.bookmarked ? icons.active : icons.idle
        TapHandler {
            onTapped: if (icons.actions) icons.actions.bookmarkTapped(icons.nodeId)
            onLongPressed: if (icons.actions) icons.actions.showBookmarkFolderDialog(icons.nodeId)
        }
        HoverHandler { cursorShape: Qt.PointingHandCursor }
    }
    MaterialIcon {
        objectName: "copyAction"
        Accessible.role: Accessible.Button
        Accessible.name: "Salin"
        Accessible.onPressAction: if (icons.actions) icons.actions.copyTapped(icons.nodeId)
        width: icons.boxWidth
        height: icons.boxHeight
        name: "content_copy"
        size: icons.iconSize
        color: icons.idle
        TapHandler {
            onTapped: if (icons.actions) icons.actions.copyTapped(icons.nodeId)
        }
        HoverHandler { cursorShape: Qt.PointingHandCursor }
    }
    MaterialIcon {
        objectName: "shareAction"
        Accessible.role: Accessible.Button
        Accessible.name: "Bagikan"
        Accessible.onPressAction: if (icons.actions) icons.actions.shareTapped(icons.nodeId)
        width: icons.boxWidth
        height: icons.boxHeight
        name: "share"
        size: icons.iconSize
        color: icons.idle
        TapHandler {
            onTapped: if (icons.actions) icons.actions.shareTapped(icons.nodeId)
        }
        HoverHandler { cursorShape: Qt.PointingHandCursor }
    }
    MaterialIcon {
        objectName: "noteAction"
        Accessible.role: Accessible.Button
        Accessible.name: "Catatan"
        Accessible.onPressAction: if (icons.actions) icons.actions.showAnnotationDialog(icons.nodeId)
        width: icons.boxWidth
        height: icons.boxHeight
        name: icons.hasNote ? "edit_note" : "note_add"
        size: icons.iconSize
        color: icons.hasNote ? icons.active : icons.idle
        TapHandler {
            onTapped: if (icons.actions) icons.actions.showAnnotationDialog(icons.nodeId)
        }
        HoverHandler { cursorShape: Qt.PointingHandCursor }
    }
}
