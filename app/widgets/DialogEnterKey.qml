import QtQuick

// Enter (the main key or the keypad's) in a dialog: its main button. It takes the dialog's
// keyboard focus at each opening, so that Escape reaches the dialog too; Tab moves on to the
// buttons.
Item {
    id: key
    required property var popup
    required property Item mainButton

    width: 0
    height: 0
    focus: true
    Keys.onReturnPressed: press()
    Keys.onEnterPressed: press()

    function press() {
        if (mainButton.enabled && mainButton.visible)
            mainButton.clicked()
    }

    Connections {
        target: key.popup
        function onOpened() { key.forceActiveFocus() }
    }
}
