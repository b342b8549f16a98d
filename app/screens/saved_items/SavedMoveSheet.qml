import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import QtQuick.Layouts
import Kavorind

// The move sheet of a saved-item list: the root row and every folder, with a check mark at the
// item's folder; a row moves the item and the sheet closes once the move is done.
Popup {
    id: sheet
    objectName: "moveSheet"
    required property SavedListState listState
    property string itemId
    property var rows: []

    parent: Overlay.overlay
    modal: true
    Overlay.modal: ModalScrim {}
    width: parent ? parent.width : 400
    x: 0
    y: parent ? parent.height - height : 0
    height: Math.min(column.implicitHeight + 24, parent ? parent.height * 0.7 : 480)
    padding: 12
    background: Rectangle { radius: 16; color: AppTheme.surface
        Rectangle { anchors.bottom: parent.bottom; width: parent.width; height: 16; color: parent.color }
    }

    function openFor(id) {
        itemId = id
        rows = listState.moveRows(id)
        open()
    }

    Connections {
        target: sheet.listState
        function onItemMoved() { sheet.close() }
    }

    // Escape closes the sheet; Enter on a row reached with Tab moves the item there.
    DialogEnterKey { popup: sheet }

    contentItem: Flickable {
        id: flick
        contentWidth: width
        contentHeight: column.implicitHeight
        clip: true
        ColumnLayout {
            id: column
            width: flick.width
            spacing: 2
            RowLayout {
                spacing: 8
                Layout.bottomMargin: 8
                MaterialIcon { name: "drive_file_move"; size: 22; color: AppTheme.accentText }
                Label {
                    text: sheet.listState.texts.moveTitle
                    font.bold: true
                    font.pixelSize: 16
                }
            }
            Repeater {
                model: sheet.rows
                ItemDelegate {
                    required property var modelData
                    required property int index
                    objectName: "moveRow_" + index
                    Accessible.name: modelData.name
                    Layout.fillWidth: true
                    // Every row starts at the sheet's left edge; the check mark ends at its right.
                    contentItem: RowLayout {
                        spacing: 10
                        MaterialIcon {
                            objectName: "moveRowIcon"
                            name: modelData.icon
                            size: 20
                            color: AppTheme.folderIcon
                        }
                        ColumnLayout {
                            spacing: 0
                            Layout.fillWidth: true
                            Label {
                                objectName: "moveRowName"
                                text: modelData.name
                                textFormat: Text.PlainText
                                elide: Text.ElideRight
                                Layout.fillWidth: true
                            }
                            Label {
                                visible: modelData.isSubfolder
                                text: "Subfolder"
                                font.pixelSize: 11
                                color: AppTheme.mutedText
                                Layout.fillWidth: true
                            }
                        }
                        MaterialIcon {
                            objectName: "moveRowCheck"
                            visible: modelData.checked
                            name: "check"
                            size: 20
                            color: AppTheme.successMark
                        }
                    }
                    onClicked: sheet.listState.moveItem(sheet.itemId, modelData.id)
                }
            }
        }
    }
}
