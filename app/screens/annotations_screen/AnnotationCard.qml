import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import QtQuick.Layouts
import Kavorind

// One note: the provision badge, the folder badge, the date, the regulation's title, the
// provision's content, the note, the link and the four actions. A tap on the card outside the
// link and the buttons opens the note's provision.
Rectangle {
    id: cardItem
    required property var card
    signal openRequested()
    signal moveRequested()
    signal editRequested()
    signal deleteRequested()
    signal linkRequested()

    objectName: "annotationCard_" + card.id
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
            SavedCardBadge { text: cardItem.card.badge; textColor: AppTheme.onAmberContainer; color: AppTheme.amberContainer }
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
                text: cardItem.card.date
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
            font.bold: true
            Layout.fillWidth: true
        }
        Label {
            text: cardItem.card.content
            textFormat: Text.PlainText
            font.italic: true
            wrapMode: Text.Wrap
            maximumLineCount: 2
            elide: Text.ElideRight
            color: AppTheme.excerptText
            Layout.fillWidth: true
        }
        Rectangle {
            objectName: "noteBox"
            Layout.fillWidth: true
            implicitHeight: noteColumn.implicitHeight + 16
            radius: 8
            color: "transparent"
            border.color: AppTheme.amberOutline
            ColumnLayout {
                id: noteColumn
                anchors.fill: parent
                anchors.margins: 8
                spacing: 4
                RowLayout {
                    spacing: 4
                    MaterialIcon { name: "sticky_note_2"; size: 16; color: AppTheme.amber }
                    Label { text: "Catatan Pribadi:"; font.pixelSize: 12; font.bold: true }
                }
                Label {
                    objectName: "noteText"
                    text: cardItem.card.note
                    textFormat: Text.PlainText
                    wrapMode: Text.Wrap
                    Layout.fillWidth: true
                }
            }
        }
        Rectangle {
            objectName: "linkBar"
            visible: cardItem.card.link !== ""
            Layout.fillWidth: true
            implicitHeight: linkRow.implicitHeight + 8
            radius: 6
            color: AppTheme.linkContainer
            RowLayout {
                id: linkRow
                anchors.fill: parent
                anchors.margins: 4
                spacing: 4
                MaterialIcon { name: "link"; size: 16; color: AppTheme.info }
                Label {
                    text: cardItem.card.link
                    textFormat: Text.PlainText
                    color: AppTheme.info
                    font.underline: true
                    elide: Text.ElideRight
                    maximumLineCount: 1
                    Layout.fillWidth: true
                }
            }
            MouseArea {
                anchors.fill: parent
                cursorShape: Qt.PointingHandCursor
                onClicked: cardItem.linkRequested()
                Accessible.role: Accessible.Link
                Accessible.name: cardItem.card.link
                Accessible.onPressAction: cardItem.linkRequested()
            }
        }
        Rectangle { height: 1; color: AppTheme.outlineVariant; Layout.fillWidth: true }
        RowLayout {
            spacing: 0
            Layout.alignment: Qt.AlignRight
            Repeater {
                model: [
                    { "icon": "drive_file_move", "tip": "Pindahkan ke Folder", "color": AppTheme.folderIcon },
                    { "icon": "open_in_new", "tip": "Buka Peraturan", "color": AppTheme.accentText },
                    { "icon": "edit", "tip": "Edit Catatan", "color": AppTheme.info },
                    { "icon": "delete", "tip": "Hapus Anotasi", "color": AppTheme.danger }
                ]
                ToolButton {
                    required property var modelData
                    required property int index
                    objectName: "annotationAction_" + index
                    Accessible.name: modelData.tip
                    ToolTip.text: modelData.tip
                    ToolTip.visible: hovered
                    contentItem: MaterialIcon { name: modelData.icon; size: 20; color: modelData.color }
                    onClicked: {
                        switch (index) {
                        case 0: cardItem.moveRequested(); break
                        case 1: cardItem.openRequested(); break
                        case 2: cardItem.editRequested(); break
                        default: cardItem.deleteRequested()
                        }
                    }
                }
            }
        }
    }
}
