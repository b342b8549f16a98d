import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import QtQuick.Layouts
import Kavorind

// The app bar of the library screens: white foreground on the diagonal gradient from deep indigo
// violet (top left) to indigo (bottom right); an optional back button, then the bar's content.
ToolBar {
    id: bar
    property bool showBack: false
    default property alias content: row.data

    implicitHeight: 60
    Material.elevation: 4
    Material.foreground: AppTheme.appBarForeground
    background: Item {
        DiagonalGradient {
            anchors.fill: parent
            startColor: AppTheme.gradientStart
            endColor: AppTheme.gradientEnd
        }
        // A soft shadow under the bar.
        Rectangle {
            anchors.top: parent.bottom
            width: parent.width
            height: 4
            gradient: Gradient {
                GradientStop { position: 0; color: AppTheme.barShadow }
                GradientStop { position: 1; color: "transparent" }
            }
        }
    }

    RowLayout {
        id: row
        anchors.fill: parent
        anchors.leftMargin: bar.showBack ? 4 : 16
        anchors.rightMargin: 12
        spacing: 4

        ToolButton {
            FocusRing {}
            visible: bar.showBack
            objectName: "appBarBack"
            Accessible.name: "Kembali"
            contentItem: MaterialIcon { name: "arrow_back"; color: AppTheme.appBarForeground }
            onClicked: Navigator.pop()
        }
    }
}
