import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import QtQuick.Layouts
import Kavorind

// An app bar in the theme's colours (deep purple, or dark grey in the dark theme, with a rule
// under it), white foreground, no elevation; a back button when the page is not the first.
ToolBar {
    id: bar
    property string title
    property bool showBack: Navigator.depth > 1
    default property alias actions: actionRow.data
    Material.elevation: 0
    Material.foreground: AppTheme.appBarForeground
    background: Rectangle {
        color: AppTheme.appBarBackground
        Behavior on color { ColorAnimation { duration: AppTheme.transitionMs } }
        // On a dark page the dark grey bar is set apart from the content by a rule under it.
        Rectangle {
            objectName: "appBarRule"
            visible: AppTheme.dark
            anchors.bottom: parent.bottom
            width: parent.width
            height: 1
            color: AppTheme.outlineVariant
        }
    }
    implicitHeight: 56

    RowLayout {
        anchors.fill: parent
        anchors.leftMargin: bar.showBack ? 4 : 16
        anchors.rightMargin: 8
        spacing: 4
        ToolButton {
            FocusRing {}
            visible: bar.showBack
            objectName: "appBarBack"
            Accessible.name: "Kembali"
            contentItem: MaterialIcon { name: "arrow_back"; color: AppTheme.appBarForeground }
            onClicked: Navigator.pop()
        }
        Label {
            text: bar.title
            textFormat: Text.PlainText
            elide: Text.ElideRight
            font.pixelSize: 20
            font.weight: Font.Medium
            color: AppTheme.appBarForeground
            Layout.fillWidth: true
        }
        Row {
            id: actionRow
            spacing: 4
        }
    }
}
