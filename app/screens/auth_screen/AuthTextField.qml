import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import QtQuick.Layouts
import Kavorind

// A filled, outlined field of the account forms: its label, a leading icon, an optional eye
// button (password fields) and the check's message under it.
ColumnLayout {
    id: field
    property string label
    property string icon
    property string error
    property alias text: input.text
    property alias input: input
    property bool passwordField: false
    property bool obscured: true
    signal textEdited(string text)
    signal obscureToggled()
    spacing: 4

    Label {
        text: field.label
        textFormat: Text.PlainText
        font.pixelSize: 12
        font.weight: Font.Medium
        color: AppTheme.onSurfaceVariant
    }
    TextField {
        id: input
        objectName: field.objectName + "Input"
        Layout.fillWidth: true
        selectByMouse: true
        echoMode: field.passwordField && field.obscured ? TextInput.Password : TextInput.Normal
        leftPadding: 44
        rightPadding: field.passwordField ? 48 : 12
        topPadding: 12
        bottomPadding: 12
        color: AppTheme.onSurface
        Accessible.name: field.label
        onTextChanged: field.textEdited(text)
        background: Rectangle {
            implicitHeight: 48
            radius: 12
            color: AppTheme.fieldContainer
            border.width: input.activeFocus ? 2 : 1
            border.color: field.error !== "" ? AppTheme.error
                        : input.activeFocus ? AppTheme.primary : AppTheme.outlineVariant
        }
        MaterialIcon {
            name: field.icon
            size: 20
            color: AppTheme.onSurfaceVariant
            anchors.left: parent.left
            anchors.leftMargin: 12
            anchors.verticalCenter: parent.verticalCenter
        }
        ToolButton {
            objectName: field.objectName + "Eye"
            Accessible.name: field.obscured ? "Tampilkan Password" : "Sembunyikan Password"
            visible: field.passwordField
            anchors.right: parent.right
            anchors.verticalCenter: parent.verticalCenter
            implicitWidth: 44
            implicitHeight: 44
            focusPolicy: Qt.NoFocus
            contentItem: MaterialIcon {
                name: field.obscured ? "visibility_off" : "visibility"
                size: 20
                color: AppTheme.onSurfaceVariant
            }
            onClicked: field.obscureToggled()
        }
    }
    Label {
        objectName: field.objectName + "Error"
        visible: text !== ""
        text: field.error
        textFormat: Text.PlainText
        wrapMode: Text.Wrap
        font.pixelSize: 12
        color: AppTheme.error
        Layout.fillWidth: true
        Layout.leftMargin: 12
    }
}
