import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import QtQuick.Layouts
import Kavorind

// The folder bar of a saved-item list: the header with "Folder Baru" / "Subfolder" (and the
// screen's extra buttons while a folder is selected), the chips, the breadcrumb and the subfolder
// chips.
ColumnLayout {
    id: bar
    required property SavedListState listState
    readonly property var data_: listState.folderBar
    readonly property bool folderSelected: data_.selectedId !== ""
    default property alias extraButtons: extraRow.data
    signal createFolderRequested(var parentId)

    spacing: 6

    RowLayout {
        spacing: 6
        Layout.fillWidth: true
        MaterialIcon { name: "folder"; size: 18; color: AppTheme.folderIcon }
        Label {
            text: "Kategori Folder:"
            font.bold: true
            font.pixelSize: 13
            Layout.fillWidth: true
        }
        Button {
            objectName: "newFolderButton"
            flat: true
            font.capitalization: Font.MixedCase
            font.pixelSize: 12
            text: bar.data_.buttonLabel
            icon.source: ""
            leftPadding: 8
            rightPadding: 8
            contentItem: RowLayout {
                spacing: 4
                MaterialIcon { name: "add"; size: 16; color: AppTheme.accentText }
                Label { text: bar.data_.buttonLabel; color: AppTheme.accentText; font.pixelSize: 12 }
            }
            onClicked: bar.createFolderRequested(bar.folderSelected ? bar.data_.selectedId : null)
        }
        Row {
            id: extraRow
            visible: bar.folderSelected
            spacing: 0
        }
    }

    ListView {
        id: chipList
        objectName: "folderChips"
        orientation: ListView.Horizontal
        spacing: 8
        clip: true
        implicitHeight: 36
        Layout.fillWidth: true
        model: bar.data_.chips
        // A choice draws the chips anew: the keyboard focus goes back to the chip at index, with
        // its ring when it came from the keyboard.
        function focusChipLater(index, reason) {
            Qt.callLater(() => {
                chipList.forceLayout()
                const item = chipList.itemAtIndex(index)
                if (item)
                    item.forceActiveFocus(reason)
            })
        }
        // A chip takes the keyboard focus with Tab and is chosen with Space or Enter, as a tap
        // chooses it.
        delegate: AbstractButton {
            id: chip
            required property var modelData
            required property int index
            objectName: "chip_" + modelData.value
            Accessible.name: modelData.label
            height: 32
            width: chipRow.implicitWidth + 24
            focusPolicy: Qt.StrongFocus
            onClicked: {
                const view = ListView.view
                const at = index
                const hadFocus = activeFocus
                const reason = visualFocus ? Qt.TabFocusReason : Qt.MouseFocusReason
                bar.listState.selectFolderFilter(modelData.value)
                if (hadFocus)
                    view.focusChipLater(at, reason)
            }
            Keys.onReturnPressed: clicked()
            Keys.onEnterPressed: clicked()
            onActiveFocusChanged: if (activeFocus)
                                      ListView.view.positionViewAtIndex(index, ListView.Contain)
            background: Rectangle {
                radius: 16
                color: chip.modelData.selected ? AppTheme.accentStrong : AppTheme.surface
                border.color: chip.modelData.selected ? AppTheme.accentStrong
                                                      : AppTheme.outlineVariant
                FocusRing {
                    objectName: "chipFocusRing"
                    control: chip
                    ringColor: chip.modelData.selected ? AppTheme.onAccent : AppTheme.accentText
                    inset: 2
                    radius: 14
                }
            }
            contentItem: Item {
                RowLayout {
                    id: chipRow
                    anchors.centerIn: parent
                    spacing: 4
                    MaterialIcon {
                        visible: chip.modelData.isFolder
                        name: "folder"
                        size: 16
                        color: chip.modelData.selected ? AppTheme.onAccent : AppTheme.folderIcon
                    }
                    Label {
                        text: chip.modelData.label
                        textFormat: Text.PlainText
                        font.pixelSize: 13
                        color: chip.modelData.selected ? AppTheme.onAccent : AppTheme.onSurface
                    }
                }
            }
        }
    }

    Flow {
        objectName: "breadcrumbLine"
        visible: bar.folderSelected
        spacing: 4
        Layout.fillWidth: true
        Label {
            text: "Root"
            Accessible.role: Accessible.Link
            Accessible.onPressAction: bar.listState.selectFolderFilter("ALL")
            color: AppTheme.linkText
            font.pixelSize: 13
            TapHandler { onTapped: bar.listState.selectFolderFilter("ALL") }
        }
        Repeater {
            model: bar.data_.breadcrumbs
            Row {
                required property var modelData
                spacing: 4
                MaterialIcon { name: "chevron_right"; size: 16; color: AppTheme.hintText }
                Label {
                    text: modelData.name
                    Accessible.role: Accessible.Link
                    Accessible.onPressAction: bar.listState.selectFolderFilter(modelData.id)
                    textFormat: Text.PlainText
                    font.pixelSize: 13
                    font.bold: modelData.selected
                    color: modelData.selected ? AppTheme.accentText : AppTheme.linkText
                    TapHandler { onTapped: bar.listState.selectFolderFilter(modelData.id) }
                }
            }
        }
    }

    Flow {
        objectName: "subfolderLine"
        visible: bar.data_.subfolders.length > 0
        spacing: 6
        Layout.fillWidth: true
        Label { text: "Sub: "; font.pixelSize: 13 }
        Repeater {
            model: bar.data_.subfolders
            Rectangle {
                required property var modelData
                objectName: "subfolder_" + modelData.id
                Accessible.role: Accessible.Button
                Accessible.name: modelData.label
                Accessible.onPressAction: bar.listState.selectFolderFilter(modelData.id)
                height: 28
                width: subLabel.implicitWidth + 20
                radius: 14
                color: AppTheme.amberContainer
                border.color: AppTheme.amberOutline
                Label {
                    id: subLabel
                    anchors.centerIn: parent
                    text: modelData.label
                    textFormat: Text.PlainText
                    font.pixelSize: 12
                    color: AppTheme.onAmberContainerVariant
                }
                TapHandler { onTapped: bar.listState.selectFolderFilter(modelData.id) }
            }
        }
    }
}
