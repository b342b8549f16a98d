import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import QtQuick.Layouts
import Kavorind

// One bookmark: the provision badge, the folder badge, the time, the regulation's title, the
// provision's title and content, and the five actions. A tap on the card opens the bookmark.
Rectangle {
    id: cardItem
    required property var card
    signal openRequested()
    signal moveRequested()
    signal copyRequested()
    signal shareRequested()
    signal deleteRequested()

    objectName: "bookmarkCard_" + card.id
    implicitHeight: column.implicitHeight + 24
    radius: 12
    color: AppTheme.surface
    border.color: AppTheme.outlineVariant

    // Under the content: the buttons and the link take their own clicks.
    MouseArea {
        objectName: "cardArea"
        Accessible.role: Accessible.Button
        Accessible.name: "Buka Peraturan"
        Accessible.onPressAction: cardItem.openRequested()
        anchors.fill: parent
        onClicked: cardItem.openRequested()
    }

    ColumnLayout {
        id: column
        anchors.fill: parent
        anchors.margins: 12
        spacing: 6
        RowLayout {
            spacing: 6
            Layout.fillWidth: true
            SavedCardBadge { text: cardItem.card.badge; textColor: AppTheme.accentText; color: AppTheme.accentBadge }
            SavedCardBadge {
                visible: cardItem.card.folderName !== ""
                text: cardItem.card.folderName
                iconName: "folder"
                textColor: AppTheme.onAmberContainer
                color: AppTheme.amberContainer
            }
            Item { Layout.fillWidth: true }
            Label {
                objectName: "savedCardTime"
                text: cardItem.card.time
                font.pixelSize: 11
                color: AppTheme.hintText
            }
        }
        Label {
            text: cardItem.card.lawTitle
            textFormat: Text.PlainText
            elide: Text.ElideRight
            maximumLineCount: 1
            font.pixelSize: 13
            color: AppTheme.mutedText
            Layout.fillWidth: true
        }
        Label {
            visible: cardItem.card.nodeTitle !== ""
            text: cardItem.card.nodeTitle
            textFormat: Text.PlainText
            font.bold: true
            wrapMode: Text.Wrap
            Layout.fillWidth: true
        }
        Label {
            text: cardItem.card.content
            textFormat: Text.PlainText
            wrapMode: Text.Wrap
            maximumLineCount: 3
            elide: Text.ElideRight
            horizontalAlignment: Text.AlignJustify
            Layout.fillWidth: true
        }
        Rectangle { height: 1; color: AppTheme.outlineVariant; Layout.fillWidth: true }
        RowLayout {
            spacing: 0
            Layout.alignment: Qt.AlignRight
            Repeater {
                model: [
                    { "icon": "drive_file_move", "tip": "Pindahkan ke Folder", "color": AppTheme.accentText },
                    { "icon": "open_in_new", "tip": "Buka Peraturan", "color": AppTheme.accentText },
                    { "icon": "content_copy", "tip": "Salin Isi", "color": AppTheme.accentText },
                    { "icon": "share", "tip": "Bagikan", "color": AppTheme.accentText },
                    { "icon": "delete", "tip": "Hapus Bookmark", "color": AppTheme.danger }
                ]
                ToolButton {
                    required property var modelData
                    required property int index
                    objectName: "bookmarkAction_" + index
                    Accessible.name: modelData.tip
                    ToolTip.text: modelData.tip
                    ToolTip.visible: hovered
                    contentItem: MaterialIcon { name: modelData.icon; size: 20; color: modelData.color }
                    onClicked: {
                        switch (index) {
                        case 0: cardItem.moveRequested(); break
                        case 1: cardItem.openRequested(); break
                        case 2: cardItem.copyRequested(); break
                        case 3: cardItem.shareRequested(); break
                        default: cardItem.deleteRequested()
                        }
                    }
                }
            }
        }
    }
}
