import QtQuick
import Kavorind

// The four action icons of a provision, left to right: bookmark, copy, share, note. Inline (in
// a paragraph) the icons are fontSize x 0.85 held to [11, 14] with 3 of room left and right and 1
// above and below; free-standing fontSize x 0.95 held to [12, 16] with 4 and 2. The bookmark and
// the note icon are deep purple when the node is bookmarked or carries a note, else light grey.
Row {
    id: icons
    property bool inline: false
    property real fontSize: 14
    property bool bookmarked: false
    property bool hasNote: false

    readonly property real iconSize: inline ? Math.min(14, Math.max(11, fontSize * 0.85))
                                            : Math.min(16, Math.max(12, fontSize * 0.95))
    readonly property real across: inline ? 3 : 4
    readonly property real down: inline ? 1 : 2
    readonly property color idle: "#BDBDBD"
    readonly property color active: "#7C4DFF"

    Repeater {
        model: [
            { name: icons.bookmarked ? "bookmark" : "bookmark_border", on: icons.bookmarked },
            { name: "content_copy", on: false },
            { name: "share", on: false },
            { name: icons.hasNote ? "edit_note" : "note_add", on: icons.hasNote }
        ]
        delegate: Item {
            required property var modelData
            width: icons.iconSize + 2 * icons.across
            height: icons.iconSize + 2 * icons.down
            MaterialIcon {
                anchors.centerIn: parent
                name: parent.modelData.name
                size: icons.iconSize
                color: parent.modelData.on ? icons.active : icons.idle
            }
        }
    }
}
