import QtQuick

// Takes every press and key on a popup from the moment it starts to close until it opens again.
// A popup closes once its work is done (a folder made, a note saved), and it stays on the screen
// while it fades out: a second press on its main button then must not start the work again.
MouseArea {
    id: guard
    required property var popup
    // From the start of the closing to the next opening.
    property bool closing: false

    // Over the popup's content, header and footer.
    parent: popup.contentItem ? popup.contentItem.parent : null
    anchors.fill: parent
    z: 1000000
    enabled: closing
    visible: closing
    hoverEnabled: true
    acceptedButtons: Qt.AllButtons
    preventStealing: true
    onWheel: (wheel) => wheel.accepted = true
    Keys.onPressed: (event) => event.accepted = true

    Connections {
        target: guard.popup
        function onAboutToHide() {
            guard.closing = true
            guard.forceActiveFocus()
        }
        function onAboutToShow() { guard.closing = false }
    }
}
