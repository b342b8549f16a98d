import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import QtQuick.Layouts
import Kavorind

// The rounded search field that takes the place of an app bar's title: 40 high, a search icon,
// the hint, and the keyboard focus as soon as it appears. Escape asks to close the search.
TextField {
    id: field
    property string hint
    signal closeRequested()
    
    Accessible.name: hint

    implicitHeight: 40
    leftPadding: 44
    rightPadding: 16
    topPadding: 0
    bottomPadding: 0
    verticalAlignment: TextInput.AlignVCenter
    placeholderText: hint
    placeholderTextColor: AppTheme.mutedText
    color: AppTheme.onSearchField
    selectionColor: AppTheme.accentMedium
    selectedTextColor: AppTheme.onAccent
    font.pixelSize: 15
    Material.accent: AppTheme.accentStrong
    selectByMouse: true
    background: Rectangle {
        radius: height / 2
        color: AppTheme.searchField
        border.width: field.activeFocus ? 2 : 0
        border.color: AppTheme.accentLight
        MaterialIcon {
            name: "search"
            size: 22
            color: AppTheme.accentStrong
            anchors.left: parent.left
            anchors.leftMargin: 12
            anchors.verticalCenter: parent.verticalCenter
        }
    }
    Keys.onEscapePressed: closeRequested()
    Component.onCompleted: forceActiveFocus()
}
