import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import QtQuick.Layouts
import Kavorind

// One entry of the activity log: icon, title and time; a tap expands it to the sentence and the
// rows of device, action code and details.
Rectangle {
    id: root
    property var card: ({})
    property bool expanded: false
    
    Accessible.role: Accessible.Button
    Accessible.name: root.card.title || ""
    Accessible.onPressAction: root.expanded = !root.expanded

    implicitHeight: content.implicitHeight + 24
    radius: 12
    color: AppTheme.surface
    border.color: AppTheme.outlineVariant
    border.width: 1

    TapHandler {
        onTapped: root.expanded = !root.expanded
    }

    ColumnLayout {
        id: content
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.top: parent.top
        anchors.margins: 12
        spacing: 8

        RowLayout {
            spacing: 12
            Layout.fillWidth: true
            Rectangle {
                implicitWidth: 40
                implicitHeight: 40
                radius: 20
                color: Qt.rgba(root.card.color.r, root.card.color.g, root.card.color.b, 0.1)
                MaterialIcon {
                    objectName: "cardIcon"
                    anchors.centerIn: parent
                    name: root.card.icon
                    size: 20
                    color: root.card.color
                }
            }
            ColumnLayout {
                spacing: 2
                Layout.fillWidth: true
                Label {
                    objectName: "cardTitle"
                    text: root.card.title
                    textFormat: Text.PlainText
                    font.pixelSize: 14
                    font.bold: true
                    elide: Text.ElideRight
                    Layout.fillWidth: true
                }
                Label {
                    objectName: "cardDate"
                    text: root.card.date
                    textFormat: Text.PlainText
                    font.pixelSize: 11
                    color: AppTheme.hintText
                }
            }
            MaterialIcon {
                name: root.expanded ? "expand_less" : "expand_more"
                color: AppTheme.onSurfaceVariant
            }
        }

        ColumnLayout {
            objectName: "cardDetails"
            visible: root.expanded
            spacing: 6
            Layout.fillWidth: true
            Label {
                objectName: "cardSentence"
                text: root.card.sentence
                textFormat: Text.PlainText
                font.pixelSize: 13
                lineHeight: 1.4
                wrapMode: Text.Wrap
                Layout.fillWidth: true
            }
            Rectangle {
                implicitHeight: 1
                color: AppTheme.outlineVariant
                Layout.fillWidth: true
            }
            Repeater {
                model: root.card.rows
                RowLayout {
                    required property var modelData
                    spacing: 8
                    Layout.fillWidth: true
                    Label {
                        text: modelData.label
                        textFormat: Text.PlainText
                        font.pixelSize: 11
                        color: AppTheme.hintText
                        wrapMode: Text.Wrap
                        Layout.preferredWidth: 100
                        Layout.alignment: Qt.AlignTop
                    }
                    Label {
                        text: modelData.value
                        textFormat: Text.PlainText
                        font.pixelSize: 11
                        font.weight: Font.Medium
                        wrapMode: Text.Wrap
                        Layout.fillWidth: true
                    }
                }
            }
        }
    }
}
