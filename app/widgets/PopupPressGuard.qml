import QtQuick

// Takes every press and key while a popup closes. A popup closes once its work is done (a folder
// made, a note saved) and stays on the screen while it fades and shrinks: a second press on its
// main button must not start the work again, nor fall through the shrinking popup onto the page
// under it. So from the start of the closing to its end the guard lies over the whole window.
MouseArea {
    id: guard
    required property var popup
    // From the start of the closing to its end.
    property bool closing: false

    // The window's layer of popups, while the popup is shown in it.
    parent: closing && popup.contentItem && popup.contentItem.parent
            ? popup.contentItem.parent.parent : null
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
        function onClosed() { guard.closing = false }
        function onAboutToShow() { guard.closing = false }
    }
}
