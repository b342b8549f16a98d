import QtQuick
import Kavorind

// The mark of the keyboard focus on a button (its parent): a ring drawn while the button has the
// focus from the keyboard (Tab), in a colour that stands out on what the button sits on.
Rectangle {
    property color ringColor: AppTheme.appBarForeground

    anchors.fill: parent
    anchors.margins: 3
    radius: Math.min(width, height) / 2
    color: "transparent"
    border.width: 2
    border.color: ringColor
    visible: parent.visualFocus === true
}
