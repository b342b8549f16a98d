import QtQuick

// The keys of a dialog or sheet (its popup). At each opening it takes the popup's keyboard focus,
// or hands it to initialFocus (the field to type in), so that Escape reaches the popup and closes
// it as its close policy allows; Tab moves on to the fields and buttons. Enter (the main key or
// the keypad's) presses the main button while it is shown and enabled (a field's own Enter calls
// press() for the same); on a button or row of the popup that has the keyboard focus, Enter
// presses that one, as Space does. Once the popup starts to close, neither keys nor presses
// reach its buttons (PopupPressGuard).
Item {
    id: key
    required property var popup
    // None in a sheet of rows without a main action.
    property Item mainButton: null
    property Item initialFocus: key

    // The button or row of this popup that has the keyboard focus (none while the focus is
    // elsewhere: in a field, on this item, in another dialog).
    readonly property Item focusedButton: {
        const item = key.Window.activeFocusItem
        return item && item !== key && isButton(item) && inPopup(item) ? item : null
    }

    // Beside the popup's content, header and footer rather than in one of their layouts, where
    // even an empty item takes a spacing.
    parent: popup.contentItem ? popup.contentItem.parent : null
    width: 0
    height: 0
    focus: true
    Keys.onReturnPressed: press()
    Keys.onEnterPressed: press()

    function press() {
        if (!guard.closing && mainButton && mainButton.enabled && mainButton.visible)
            mainButton.clicked()
    }

    // A button, row or other control that clicks (what "instanceof AbstractButton" does not tell
    // of a style's own types).
    function isButton(item) {
        return item.hasOwnProperty("autoRepeat") && typeof item.clicked === "function"
    }

    function inPopup(item) {
        const parts = [popup.contentItem, popup.header, popup.footer]
        for (let at = item; at; at = at.parent)
            if (parts.indexOf(at) >= 0)
                return true
        return false
    }

    // Before the focused button sees the key (a button takes only Space itself).
    Shortcut {
        sequences: ["Return", "Enter"]
        enabled: key.popup.opened && !guard.closing && key.focusedButton !== null
        onActivated: key.focusedButton.clicked()
    }

    PopupPressGuard {
        id: guard
        popup: key.popup
    }

    Connections {
        target: key.popup
        // The popup gives the focus back to what had it when it last closed: not that, but
        // the item of this opening.
        function onAboutToShow() { key.initialFocus.forceActiveFocus() }
        // Unless the user already put the focus in the popup (a click in a field while it
        // was still sliding in): that stays where it is.
        function onOpened() {
            const item = key.Window.activeFocusItem
            if (!item || item === key || !key.inPopup(item))
                key.initialFocus.forceActiveFocus()
        }
    }
}
