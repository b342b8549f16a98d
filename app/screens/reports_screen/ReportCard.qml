import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import QtQuick.Layouts
import Kavorind

// One report of the history: status chip, category, date, title, description and the
// operator's reply when there is one.
Rectangle {
    id: root
    property var card: ({})

    implicitHeight: content.implicitHeight + 32
    radius: 12
    color: AppTheme.surface
    border.color: AppTheme.outlineVariant
    border.width: 1

    ColumnLayout {
        id: content
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.top: parent.top
        anchors.margins: 16
        spacing: 8

        RowLayout {
            spacing: 8
            Layout.fillWidth: true
            Rectangle {
                implicitWidth: chip.implicitWidth + 16
                implicitHeight: chip.implicitHeight + 6
                radius: 6
                color: Qt.rgba(root.card.statusColor.r, root.card.statusColor.g,
                               root.card.statusColor.b, 0.15)
                Label {
                    id: chip
                    objectName: "reportStatus"
                    anchors.centerIn: parent
                    text: root.card.statusText
                    textFormat: Text.PlainText
                    font.pixelSize: 10
                    font.bold: true
                    color: root.card.statusColor
                }
            }
            Label {
                objectName: "reportCategory"
                text: "[" + root.card.category + "]"
                textFormat: Text.PlainText
                font.pixelSize: 11
                font.bold: true
                color: AppTheme.mutedText
            }
            Item { Layout.fillWidth: true }
            Label {
                objectName: "reportDate"
                text: root.card.date
                textFormat: Text.PlainText
                font.pixelSize: 11
                color: AppTheme.hintText
            }
        }
        Label {
            objectName: "reportTitle"
            text: root.card.title
            textFormat: Text.PlainText
            font.pixelSize: 15
            font.bold: true
            wrapMode: Text.Wrap
            Layout.fillWidth: true
        }
        Label {
            text: root.card.description
            textFormat: Text.PlainText
            font.pixelSize: 13
            lineHeight: 1.4
            wrapMode: Text.Wrap
            Layout.fillWidth: true
        }
        Rectangle {
            objectName: "reportReply"
            visible: root.card.hasReply
            radius: 8
            color: AppTheme.successContainer
            implicitHeight: reply.implicitHeight + 20
            Layout.fillWidth: true
            ColumnLayout {
                id: reply
                anchors.left: parent.left
                anchors.right: parent.right
                anchors.top: parent.top
                anchors.margins: 10
                spacing: 4
                RowLayout {
                    spacing: 6
                    MaterialIcon { name: "rate_review"; size: 16; color: AppTheme.successText }
                    Label {
                        text: "Tanggapan Admin:"
                        textFormat: Text.PlainText
                        font.pixelSize: 12
                        font.bold: true
                        color: AppTheme.successText
                    }
                }
                Label {
                    text: root.card.reply
                    textFormat: Text.PlainText
                    color: AppTheme.onSurface
                    wrapMode: Text.Wrap
                    Layout.fillWidth: true
                }
            }
        }
    }
}
