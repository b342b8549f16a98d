import QtQuick
import Kavorind

// The mark of the keyboard focus on a button, row or other focusable item: a ring drawn while
// the control (its parent, or the control whose background it is drawn in) has the focus from the
// keyboard (Tab), in a colour that stands out on what the ring is drawn on. Round by default (a
// tool button); a card, row or filled button gives its own corner radius and a colour of the theme
// that reads on its fill.
Rectangle {
    property color ringColor: AppTheme.appBarForeground
    property real inset: 3
    property Item control: parent

    anchors.fill: parent
    anchors.margins: inset
    radius: Math.min(width, height) / 2
    color: "transparent"
    border.width: 2
    border.color: ringColor
    // A control knows whether its focus came from the keyboard; any other item shows its focus.
    visible: !!control && (control.visualFocus !== undefined ? control.visualFocus === true
                                                             : control.activeFocus === true)
}
