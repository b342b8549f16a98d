import QtQuick

// The rows that are not provisions (title, metadata, preambles, decision lines, closing section,
// explanation title, "II. PASAL DEMI PASAL", supplement gazette, focus banner). Their views are
// not part of the screen yet: the row takes no room.
Item {
    property var row
    property Item page
    implicitHeight: 0
}
