import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import QtQuick.Layouts
import Kavorind

// An entry of the catalogue: subtitle, title, the download count and update marks, how far a
// download of known size is, and the download, update or stored button.
Rectangle {
    id: row
    required property int index
    required property string entryId
    required property string title
    required property string subTitle
    required property string downloadCountText
    required property bool downloaded
    required property bool updateAvailable
    // 0..100 while a download of known size runs, -1 otherwise.
    required property int downloadPercent
    signal downloadClicked()

    objectName: "catalogueRow:" + entryId
    implicitHeight: Math.max(72, content.implicitHeight + 28)
    radius: 12
    color: AppTheme.surface
    border.color: AppTheme.outlineVariant
    border.width: 1

    RowLayout {
        id: content
        anchors.fill: parent
        anchors.leftMargin: 16
        anchors.rightMargin: 8
        anchors.topMargin: 14
        anchors.bottomMargin: 14
        spacing: 12

        ColumnLayout {
            spacing: 4
            Layout.fillWidth: true
            Label {
                visible: row.subTitle.length > 0
                text: row.subTitle
                textFormat: Text.PlainText
                font.pixelSize: 15
                font.weight: Font.Bold
                color: AppTheme.onSurface
                maximumLineCount: 2
                elide: Text.ElideRight
                wrapMode: Text.Wrap
                Layout.fillWidth: true
            }
            Label {
                text: row.title
                textFormat: Text.PlainText
                font.pixelSize: 13
                color: AppTheme.onSurfaceVariant
                maximumLineCount: 2
                elide: Text.ElideRight
                wrapMode: Text.Wrap
                Layout.fillWidth: true
            }
            RowLayout {
                visible: row.downloadCountText.length > 0 || row.updateAvailable
                spacing: 10
                Layout.topMargin: 2
                Label {
                    objectName: "downloadCount"
                    visible: row.downloadCountText.length > 0
                    text: row.downloadCountText
                    textFormat: Text.PlainText
                    font.pixelSize: 12
                    color: AppTheme.hintText
                }
                Rectangle {
                    objectName: "updateMark"
                    visible: row.updateAvailable
                    implicitWidth: mark.implicitWidth + 12
                    implicitHeight: mark.implicitHeight + 4
                    radius: 6
                    color: AppTheme.infoContainer
                    RowLayout {
                        id: mark
                        anchors.centerIn: parent
                        spacing: 4
                        MaterialIcon { name: "sync"; size: 14; color: AppTheme.info }
                        Label {
                            text: "Update Tersedia"
                            textFormat: Text.PlainText
                            font.pixelSize: 12
                            font.weight: Font.Medium
                            color: AppTheme.info
                        }
                    }
                }
            }
            RowLayout {
                objectName: "downloadProgress"
                visible: row.downloadPercent >= 0
                spacing: 8
                Layout.fillWidth: true
                Layout.topMargin: 4
                ProgressBar {
                    from: 0
                    to: 100
                    value: Math.max(row.downloadPercent, 0)
                    Layout.fillWidth: true
                }
                Label {
                    text: "Mengunduh " + Math.max(row.downloadPercent, 0) + "%"
                    textFormat: Text.PlainText
                    font.pixelSize: 12
                    color: AppTheme.hintText
                }
            }
        }

        ToolButton {
            id: action
            objectName: "catalogueAction"
            Accessible.name: kind === "update" ? "Pembaruan Tersedia. Klik untuk Perbarui."
                            : kind === "stored" ? "Sudah Terpasang Offline" : "Unduh"
            // "download", "update" or "stored".
            readonly property string kind: row.downloaded ? (row.updateAvailable ? "update" : "stored")
                                                          : "download"
            implicitWidth: 48
            implicitHeight: 48
            hoverEnabled: true
            contentItem: MaterialIcon {
                name: action.kind === "update" ? "sync"
                      : action.kind === "stored" ? "check_circle" : "download"
                size: 26
                color: action.kind === "stored" ? AppTheme.successMark : AppTheme.focusAccent
            }
            ToolTip.visible: hovered && action.kind !== "download"
            ToolTip.delay: 400
            ToolTip.text: action.kind === "update" ? "Pembaruan Tersedia. Klik untuk Perbarui."
                                                   : "Sudah Terpasang Offline"
            onClicked: {
                if (kind !== "stored")
                    row.downloadClicked()
            }
        }
    }
}
