import QtQuick
import QtQuick.Controls
import Kavorind

// The page of a route whose screen has not joined the application yet: its name, nothing more.
Page {
    property string routeName
    property string screenName
    objectName: "placeholder:" + routeName
    header: AppBar { title: screenName }
    Label {
        anchors.centerIn: parent
        text: screenName
        textFormat: Text.PlainText
        font.pixelSize: 18
        color: AppTheme.onSurfaceVariant
    }
}
