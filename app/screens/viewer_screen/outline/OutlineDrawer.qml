import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import QtQuick.Layouts
import Kavorind

// The viewer's outline drawer, sliding in from the right-hand edge: a header, the filter field
// with "Buka Semua" and "Tutup Semua", and one scrolling list with "Awal Dokumen (Tampilkan
// Semua)", the structural entries of the regulation (a virtualised list over the visible
// entries), "PENUTUP" and "PENJELASAN". Its state (filter text, expansion) lives in `outline`,
// which the viewer owns, so it survives closing and reopening the drawer.
//
// A tap on an entry closes the drawer; for a structural entry the section view is logged before
// entryActivated is emitted. The viewer switches its mode on the signals.
Drawer {
    id: drawer
    objectName: "outlineDrawer"

    // The outline of the regulation shown.
    property OutlineState outline
    // The viewer's focused node id ("" for none): its entry is drawn in blue accent, bold.
    property string focusNodeId

    // A structural entry was tapped: node focus on nodeId.
    signal entryActivated(string nodeId)
    // "Awal Dokumen (Tampilkan Semua)": the whole document from the top.
    signal showAllRequested()
    // "PENUTUP": the whole document, scrolled to the closing section.
    signal closingRequested()
    // "PENJELASAN": explanation focus.
    signal explanationRequested()

    edge: Qt.RightEdge
    width: Math.min(320, (parent ? parent.width : 360) * 0.85)
    height: parent ? parent.height : implicitHeight
    padding: 0
    Material.theme: AppTheme.dark ? Material.Dark : Material.Light
    Material.accent: AppTheme.primary
    Material.foreground: AppTheme.onSurface

    // The page behind is dimmed with black in both themes.
    Overlay.modal: Rectangle {
        color: AppTheme.scrim
    }

    background: Rectangle {
        color: AppTheme.surface
        Behavior on color { ColorAnimation { duration: AppTheme.transitionMs } }
    }

    // Escape closes the drawer; Enter on a button reached with Tab presses it.
    DialogEnterKey { popup: drawer }

    Binding {
        target: drawer.outline
        property: "focusNodeId"
        value: drawer.focusNodeId
        when: drawer.outline !== null
    }
    Binding {
        target: drawer.outline
        property: "dark"
        value: AppTheme.dark
        when: drawer.outline !== null
    }
    Binding {
        target: drawer.outline
        property: "textColor"
        value: AppTheme.onSurface
        when: drawer.outline !== null
    }

    // The rows are there when the drawer shows (the outline is built on a worker meanwhile).
    onAboutToShow: if (drawer.outline) drawer.outline.prepare()

    function activateRow(row) {
        drawer.close()
        const nodeId = drawer.outline.activate(row)
        if (nodeId !== "")
            drawer.entryActivated(nodeId)
    }

    component Divider: Rectangle {
        Layout.fillWidth: true
        width: parent ? parent.width : 0
        implicitHeight: 1
        color: AppTheme.outlineVariant
    }

    component SmallButton: Button {
        id: smallButton
        property string iconName
        flat: true
        leftPadding: 8
        rightPadding: 10
        topPadding: 4
        bottomPadding: 4
        implicitHeight: 32
        topInset: 0
        bottomInset: 0
        Material.foreground: AppTheme.primary
        contentItem: Row {
            spacing: 4
            MaterialIcon {
                name: smallButton.iconName
                size: 16
                color: AppTheme.primary
                anchors.verticalCenter: parent.verticalCenter
            }
            Label {
                text: smallButton.text
                textFormat: Text.PlainText
                font.pixelSize: 11
                font.weight: Font.Medium
                font.capitalization: Font.MixedCase
                color: AppTheme.primary
                anchors.verticalCenter: parent.verticalCenter
            }
        }
    }

    contentItem: ColumnLayout {
        spacing: 0

        // Header.
        Item {
            Layout.fillWidth: true
            implicitHeight: 48 + headerRow.implicitHeight + 16
            OutlineGradient {
                anchors.fill: parent
            }
            RowLayout {
                id: headerRow
                anchors.left: parent.left
                anchors.right: parent.right
                anchors.bottom: parent.bottom
                anchors.leftMargin: 16
                anchors.rightMargin: 16
                anchors.bottomMargin: 16
                spacing: 8
                MaterialIcon {
                    name: "list"
                    size: 24
                    color: AppTheme.appBarForeground
                }
                Label {
                    text: "Daftar Isi / Outline"
                    textFormat: Text.PlainText
                    color: AppTheme.appBarForeground
                    font.pixelSize: 18
                    font.bold: true
                    elide: Text.ElideRight
                    Layout.fillWidth: true
                }
            }
        }

        // Filter area.
        ColumnLayout {
            Layout.fillWidth: true
            Layout.topMargin: 12
            Layout.leftMargin: 12
            Layout.rightMargin: 12
            Layout.bottomMargin: 4
            spacing: 0

            TextField {
                id: filterField
                objectName: "outlineFilterField"
                Layout.fillWidth: true
                text: drawer.outline ? drawer.outline.query : ""
                placeholderText: "Cari Pasal, Bab, Buku..."
                font.pixelSize: 13
                color: AppTheme.onSurface
                placeholderTextColor: AppTheme.onSurfaceVariant
                selectByMouse: true
                leftPadding: 40
                rightPadding: clearButton.visible ? 40 : 12
                topPadding: 12
                bottomPadding: 12
                topInset: 0
                bottomInset: 0
                implicitHeight: 44
                background: Rectangle {
                    radius: 8
                    color: "transparent"
                    border.width: filterField.activeFocus ? 2 : 1
                    border.color: filterField.activeFocus ? AppTheme.primary : AppTheme.outline
                }
                onTextEdited: drawer.outline.setQuery(text)

                MaterialIcon {
                    name: "search"
                    size: 20
                    color: AppTheme.onSurfaceVariant
                    anchors.left: parent.left
                    anchors.leftMargin: 12
                    anchors.verticalCenter: parent.verticalCenter
                }
                ToolButton {
                    id: clearButton
                    objectName: "outlineClearButton"
                    Accessible.name: "Hapus Filter"
                    visible: drawer.outline !== null && drawer.outline.query !== ""
                    anchors.right: parent.right
                    anchors.rightMargin: 2
                    anchors.verticalCenter: parent.verticalCenter
                    implicitWidth: 36
                    implicitHeight: 36
                    padding: 0
                    topInset: 0
                    bottomInset: 0
                    contentItem: MaterialIcon {
                        name: "close"
                        size: 18
                        color: AppTheme.onSurfaceVariant
                    }
                    // The field's text follows the query.
                    onClicked: drawer.outline.clearQuery()
                }
            }

            Item {
                implicitHeight: 8
            }

            RowLayout {
                Layout.fillWidth: true
                spacing: 0
                SmallButton {
                    objectName: "outlineExpandAll"
                    text: "Buka Semua"
                    iconName: "unfold_more"
                    onClicked: drawer.outline.expandAll()
                }
                Item {
                    Layout.fillWidth: true
                }
                SmallButton {
                    objectName: "outlineCollapseAll"
                    text: "Tutup Semua"
                    iconName: "unfold_less"
                    onClicked: drawer.outline.collapseAll()
                }
            }
        }

        Divider {}

        ListView {
            id: list
            objectName: "outlineList"
            Layout.fillWidth: true
            Layout.fillHeight: true
            clip: true
            boundsBehavior: Flickable.StopAtBounds
            reuseItems: true
            model: drawer.outline ? drawer.outline.model : null
            ScrollIndicator.vertical: ScrollIndicator {}

            // The header is measured after the first rows are placed, which moves the list's
            // origin above its top: until the reader scrolls, the list keeps its start (the
            // header) in view.
            property bool scrolledByReader: false
            onMovementStarted: scrolledByReader = true
            onModelChanged: scrolledByReader = false
            onOriginYChanged: {
                if (!scrolledByReader)
                    positionViewAtBeginning()
            }

            header: Column {
                width: ListView.view.width
                OutlineFixedEntry {
                    objectName: "outlineShowAll"
                    width: parent.width
                    iconName: "arrow_upward"
                    label: "Awal Dokumen (Tampilkan Semua)"
                    labelPixelSize: 13
                    onClicked: {
                        drawer.close()
                        drawer.showAllRequested()
                    }
                }
                Divider {}
            }

            delegate: OutlineEntry {
                arrowColor: drawer.outline ? drawer.outline.arrowColor : AppTheme.onSurface
                onToggleRequested: row => drawer.outline.toggle(row)
                onActivateRequested: row => drawer.activateRow(row)
            }

            footer: Column {
                width: ListView.view.width
                Divider {
                    visible: closingEntry.visible
                }
                OutlineFixedEntry {
                    id: closingEntry
                    objectName: "outlineClosing"
                    width: parent.width
                    visible: drawer.outline !== null && drawer.outline.closingVisible
                    iconName: "description"
                    label: "PENUTUP"
                    onClicked: {
                        drawer.close()
                        drawer.closingRequested()
                    }
                }
                Divider {
                    visible: explanationEntry.visible
                }
                OutlineFixedEntry {
                    id: explanationEntry
                    objectName: "outlineExplanation"
                    width: parent.width
                    visible: drawer.outline !== null && drawer.outline.explanationVisible
                    iconName: "info"
                    label: "PENJELASAN"
                    onClicked: {
                        drawer.close()
                        drawer.explanationRequested()
                    }
                }
                Item {
                    width: 1
                    height: 8
                }
            }
        }
    }
}
