import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import QtQuick.Layouts
import Kavorind

// The online catalogue: the service's regulations, 20 at a time, with type chips, search and the
// download into the local store.
Page {
    id: page
    objectName: "pustakaScreen"
    readonly property alias screenState: catalogue

    PustakaScreenState {
        id: catalogue
        objectName: "pustakaState"
    }

    header: GradientAppBar {
        showBack: Navigator.depth > 1

        Loader {
            active: catalogue.isSearching
            visible: active
            Layout.fillWidth: true
            Layout.rightMargin: 8
            sourceComponent: AppBarSearchField {
                objectName: "pustakaSearchField"
                hint: "Cari pustaka online..."
                onTextChanged: {
                    if (text !== catalogue.searchQuery)
                        catalogue.searchQuery = text
                }
                onCloseRequested: catalogue.toggleSearch()
            }
        }
        Label {
            visible: !catalogue.isSearching
            text: "Pustaka Regulasi"
            textFormat: Text.PlainText
            color: AppTheme.appBarForeground
            font.pixelSize: 20
            font.weight: Font.DemiBold
            elide: Text.ElideRight
            Layout.fillWidth: true
        }
        ToolButton {
            FocusRing {}
            objectName: "pustakaSearchToggle"
            Accessible.name: catalogue.isSearching ? "Tutup Pencarian" : "Cari"
            contentItem: MaterialIcon {
                name: catalogue.isSearching ? "close" : "search"
                color: AppTheme.appBarForeground
            }
            onClicked: catalogue.toggleSearch()
        }
    }

    footer: AdBannerWidget {}

    ColumnLayout {
        anchors.fill: parent
        spacing: 0

        ListView {
            objectName: "pustakaChips"
            orientation: ListView.Horizontal
            spacing: 8
            clip: true
            implicitHeight: 56
            Layout.fillWidth: true
            leftMargin: 16
            rightMargin: 16
            boundsBehavior: Flickable.StopAtBounds
            model: catalogue.categories
            delegate: CategoryChip {
                required property string modelData
                required property int index
                objectName: "pustakaChip:" + index
                anchors.verticalCenter: parent ? parent.verticalCenter : undefined
                text: modelData
                selected: modelData === catalogue.selectedJenis
                onClicked: catalogue.selectJenis(modelData)
            }
        }

        Item {
            Layout.fillWidth: true
            Layout.fillHeight: true

            // The placeholders of a first page.
            Column {
                objectName: "pustakaShimmer"
                visible: catalogue.isLoading
                anchors.fill: parent
                anchors.leftMargin: 16
                anchors.rightMargin: 16
                anchors.topMargin: 4
                spacing: 10
                clip: true
                Repeater {
                    model: 6
                    ShimmerCard { width: parent.width }
                }
            }

            // The first page got no answer: the service cannot be reached, and a way to ask again.
            ColumnLayout {
                objectName: "pustakaUnreachable"
                visible: !catalogue.isLoading && catalogue.isUnreachable
                anchors.centerIn: parent
                width: Math.min(parent.width - 48, 420)
                spacing: 12
                MaterialIcon {
                    Layout.alignment: Qt.AlignHCenter
                    name: "cloud_off"
                    size: 48
                    color: AppTheme.onSurfaceVariant
                }
                Label {
                    Layout.fillWidth: true
                    text: "Tidak dapat terhubung ke server. Periksa koneksi internet Anda."
                    textFormat: Text.PlainText
                    wrapMode: Text.Wrap
                    horizontalAlignment: Text.AlignHCenter
                    font.pixelSize: 15
                    color: AppTheme.onSurfaceVariant
                }
                Button {
                    objectName: "pustakaRetry"
                    Layout.alignment: Qt.AlignHCenter
                    text: "Coba Lagi"
                    contentItem: RowLayout {
                        spacing: 6
                        MaterialIcon { name: "refresh"; size: 18; color: AppTheme.primary }
                        Label { text: "Coba Lagi"; textFormat: Text.PlainText; color: AppTheme.primary }
                    }
                    onClicked: catalogue.retry()
                }
            }

            Label {
                objectName: "pustakaEmptyText"
                visible: !catalogue.isLoading && !catalogue.isUnreachable
                         && catalogue.catalogueEntries.count === 0
                anchors.centerIn: parent
                text: "Tidak ada peraturan tersedia di server."
                textFormat: Text.PlainText
                font.pixelSize: 15
                color: AppTheme.onSurfaceVariant
            }

            ListView {
                id: list
                objectName: "pustakaList"
                visible: !catalogue.isLoading && catalogue.catalogueEntries.count > 0
                anchors.fill: parent
                clip: true
                spacing: 10
                topMargin: 4
                bottomMargin: 16
                model: catalogue.catalogueEntries
                ScrollBar.vertical: ScrollBar {}
                // Only the list on screen scrolls (it is not there while the placeholders show).
                onContentYChanged: {
                    if (visible)
                        catalogue.onScroll(contentY - originY + topMargin,
                                           Math.max(0, contentHeight + topMargin + bottomMargin
                                                       - height))
                }
                delegate: CatalogueRow {
                    width: list.width - 44
                    x: 16
                    onDownloadClicked: catalogue.downloadRegulation(index)
                }
                footer: Item {
                    width: list.width
                    height: catalogue.hasMore ? more.height + 10 : 0
                    visible: catalogue.hasMore
                    ShimmerCard {
                        id: more
                        objectName: "pustakaMoreShimmer"
                        compact: true
                        x: 16
                        y: 10
                        width: parent.width - 32
                    }
                }
            }
        }
    }
}
