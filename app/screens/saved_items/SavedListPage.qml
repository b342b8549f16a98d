import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import QtQuick.Layouts
import Kavorind

// The page of a saved-item list: the app bar, the search field, the folder bar and the body (the
// placeholders, the list of cards under pull-to-refresh, or the empty state), with the
// create-folder dialog and the move sheet. The screens give the cards, the placeholders and
// their own buttons.
Page {
    id: page
    required property SavedListState listState
    // A card: gets "card" (the display values) and "index".
    property Component cardDelegate
    property Component placeholder
    property Component trailingRow
    property alias appBarActions: appBar.actions
    property alias folderButtons: folderBar.extraButtons

    function openMoveSheet(itemId) { moveSheet.openFor(itemId) }

    header: AppBar {
        id: appBar
        title: page.listState.texts.title
    }

    ColumnLayout {
        anchors.fill: parent
        anchors.margins: 12
        spacing: 10

        TextField {
            id: searchField
            objectName: "savedSearchField"
            Accessible.name: placeholderText
            Layout.fillWidth: true
            placeholderText: page.listState.texts.searchHint
            leftPadding: 40
            rightPadding: 40
            selectByMouse: true
            onTextEdited: page.listState.onSearchChanged(text)
            MaterialIcon {
                name: "search"
                size: 20
                color: AppTheme.mutedText
                anchors.left: parent.left
                anchors.leftMargin: 10
                anchors.verticalCenter: parent.verticalCenter
            }
            ToolButton {
                objectName: "searchClear"
                Accessible.name: "Hapus Pencarian"
                visible: searchField.text.length > 0
                anchors.right: parent.right
                anchors.verticalCenter: parent.verticalCenter
                contentItem: MaterialIcon { name: "clear"; size: 20; color: AppTheme.mutedText }
                onClicked: {
                    searchField.clear()
                    page.listState.onSearchChanged("")
                }
            }
        }

        // The stored list could not be read: the message and a new try.
        Rectangle {
            objectName: "savedStoreProblem"
            visible: page.listState.storeProblem.length > 0
            Layout.fillWidth: true
            implicitHeight: problemRow.implicitHeight + 16
            radius: 8
            color: AppTheme.surfaceVariant
            RowLayout {
                id: problemRow
                anchors.fill: parent
                anchors.margins: 8
                spacing: 8
                MaterialIcon { name: "error_outline"; size: 20; color: AppTheme.error }
                Label {
                    objectName: "savedStoreProblemText"
                    text: page.listState.storeProblem
                    color: AppTheme.onSurfaceVariant
                    wrapMode: Text.WordWrap
                    Layout.fillWidth: true
                }
                Button {
                    objectName: "savedStoreRetry"
                    text: "Coba lagi"
                    flat: true
                    enabled: !page.listState.refreshing
                    onClicked: page.listState.refresh()
                }
            }
        }

        SavedFolderBar {
            id: folderBar
            listState: page.listState
            Layout.fillWidth: true
            onCreateFolderRequested: (parentId) => createDialog.openFor(parentId)
        }

        // While loading: four placeholders.
        Column {
            objectName: "savedPlaceholders"
            visible: page.listState.isLoading
            spacing: 12
            Layout.fillWidth: true
            Layout.fillHeight: true
            Repeater {
                model: 4
                Loader {
                    width: parent.width
                    sourceComponent: page.placeholder
                }
            }
        }

        ListView {
            id: list
            objectName: "savedList"
            visible: !page.listState.isLoading && page.listState.rows.count > 0
            clip: true
            spacing: 10
            Layout.fillWidth: true
            Layout.fillHeight: true
            model: page.listState.rows
            delegate: Loader {
                required property var card
                required property int index
                width: ListView.view.width
                sourceComponent: page.cardDelegate
            }
            footer: Loader {
                width: ListView.view.width
                active: page.listState.isLoadingMore
                height: active ? implicitHeight + 10 : 0
                sourceComponent: page.trailingRow
            }
            onContentYChanged: page.listState.scrolled(contentY - originY,
                                                       contentHeight - height)
            // Pull-to-refresh: a pull of 80 past the top.
            onDragEnded: {
                if (contentY - originY < -80 && !page.listState.refreshing)
                    page.listState.refresh()
            }
            header: Item {
                width: ListView.view.width
                height: page.listState.refreshing ? 48 : 0
                BusyIndicator {
                    anchors.centerIn: parent
                    running: page.listState.refreshing
                    visible: running
                }
            }
        }

        // The empty state, in the middle of the body.
        Item {
            objectName: "savedEmptyState"
            visible: !page.listState.isLoading && page.listState.rows.count === 0
            Layout.fillWidth: true
            Layout.fillHeight: true
            Column {
                anchors.centerIn: parent
                spacing: 8
                MaterialIcon {
                    name: page.listState.emptyState.icon
                    size: 72
                    color: AppTheme.faintIcon
                    anchors.horizontalCenter: parent.horizontalCenter
                }
                Label {
                    objectName: "savedEmptyTitle"
                    text: page.listState.emptyState.title
                    font.pixelSize: 17
                    font.bold: true
                    anchors.horizontalCenter: parent.horizontalCenter
                }
                Repeater {
                    model: page.listState.emptyState.lines
                    Label {
                        required property string modelData
                        text: modelData
                        color: AppTheme.mutedText
                        anchors.horizontalCenter: parent.horizontalCenter
                    }
                }
            }
        }
    }

    SavedCreateFolderDialog {
        id: createDialog
        listState: page.listState
    }

    SavedMoveSheet {
        id: moveSheet
        listState: page.listState
    }
}
