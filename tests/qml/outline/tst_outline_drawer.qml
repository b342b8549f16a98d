import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import QtQuick.Layouts
import QtTest
import Kavorind
import OutlineTest

// The outline drawer over a stand-in for the viewer's page: typing in the filter field, the
// arrows, the two buttons, the fixed entries and a tap on an entry; on X (the entry
// qml_tst_outline_drawer_screenshots), pictures of the open drawer in both themes compared with
// their references.
Item {
    id: root
    width: 1000
    height: 720
    Material.theme: AppTheme.dark ? Material.Dark : Material.Light

    Rectangle {
        anchors.fill: parent
        color: AppTheme.dark ? "#121218" : "#ECEBF0"

        OutlineGradient {
            id: appBar
            anchors.left: parent.left
            anchors.right: parent.right
            height: 56
            RowLayout {
                anchors.fill: parent
                anchors.leftMargin: 16
                anchors.rightMargin: 16
                spacing: 16
                MaterialIcon { name: "arrow_back"; color: "white" }
                Label {
                    text: "UU 14/2023 tentang Kearsipan Digital"
                    color: "white"
                    font.pixelSize: 16
                    Layout.fillWidth: true
                }
                MaterialIcon { name: "menu"; color: "white" }
            }
        }

        Rectangle {
            anchors.top: appBar.bottom
            anchors.topMargin: 24
            anchors.horizontalCenter: parent.horizontalCenter
            width: Math.min(800, parent.width - 24)
            anchors.bottom: parent.bottom
            color: AppTheme.dark ? "#1E1E26" : "white"
            Column {
                anchors.fill: parent
                anchors.margins: 48
                spacing: 12
                Repeater {
                    model: ["UNDANG-UNDANG REPUBLIK INDONESIA", "NOMOR 14 TAHUN 2023",
                        "TENTANG", "KEARSIPAN DIGITAL"]
                    Label {
                        width: parent.width
                        horizontalAlignment: Text.AlignHCenter
                        text: modelData
                        font.bold: true
                        font.pixelSize: 16
                        color: AppTheme.onSurface
                    }
                }
            }
        }
    }

    OutlineDrawer {
        id: drawer
        outline: OutlineBench.outlineFor("uu_kearsipan_digital.json")
    }

    Component {
        id: longDrawer
        OutlineDrawer {
            outline: OutlineBench.longOutline(60)
        }
    }

    SignalSpy { id: activatedSpy; target: drawer; signalName: "entryActivated" }
    SignalSpy { id: showAllSpy; target: drawer; signalName: "showAllRequested" }
    SignalSpy { id: closingSpy; target: drawer; signalName: "closingRequested" }
    SignalSpy { id: explanationSpy; target: drawer; signalName: "explanationRequested" }

    TestCase {
        id: test
        name: "OutlineDrawer"
        when: windowShown

        function child(name) {
            const item = findChild(drawer.contentItem, name)
            verify(item, "no item " + name)
            return item
        }

        // The row of an entry that the list shows (not one kept aside for reuse).
        function shownRow(nodeId) {
            const view = list()
            for (let i = 0; i < view.count; ++i) {
                const row = view.itemAtIndex(i)
                if (row && row.nodeId === nodeId)
                    return row
            }
            return null
        }

        // An entry's row, once the list has laid out its rows.
        function entry(nodeId) {
            tryVerify(() => shownRow(nodeId) !== null, 3000, "no row " + nodeId)
            return shownRow(nodeId)
        }

        function arrow(nodeId) {
            const item = findChild(entry(nodeId), "outlineArrow:" + nodeId)
            verify(item, "no arrow " + nodeId)
            return item
        }

        function list() {
            return child("outlineList")
        }

        function typeText(text) {
            for (let i = 0; i < text.length; ++i)
                keyClick(text[i])
        }

        function openDrawer() {
            drawer.open()
            tryCompare(drawer, "position", 1.0)
            tryCompare(drawer, "opened", true)
        }

        function init() {
            drawer.outline.clearQuery()
            drawer.outline.collapseAll()
            drawer.focusNodeId = ""
            OutlineBench.clearLogged()
            activatedSpy.clear()
            showAllSpy.clear()
            closingSpy.clear()
            explanationSpy.clear()
            openDrawer()
        }

        function cleanup() {
            drawer.close()
            tryCompare(drawer, "position", 0.0)
        }

        function test_layout() {
            const field = child("outlineFilterField")
            compare(field.placeholderText, "Cari Pasal, Bab, Buku...")
            compare(field.font.pixelSize, 13)
            verify(!child("outlineClearButton").visible)
            compare(child("outlineExpandAll").text, "Buka Semua")
            compare(child("outlineCollapseAll").text, "Tutup Semua")
            compare(list().count, 4)
            const first = entry("uu14-2023-bab-1")
            compare(first.leftPadding, 16)
            compare(first.label, "I - KETENTUAN UMUM")
            compare(first.labelPixelSize, 12)
            verify(first.labelBold)
            verify(child("outlineClosing").visible)
            verify(child("outlineExplanation").visible)
        }

        function test_typeAndTapAnEntry() {
            mouseClick(child("outlineFilterField"))
            typeText("penyusutan")
            compare(drawer.outline.query, "penyusutan")
            verify(child("outlineClearButton").visible)
            compare(list().count, 6)
            // Nothing of the closing section holds the word.
            verify(!child("outlineClosing").visible)
            verify(child("outlineExplanation").visible)

            const row = entry("uu14-2023-pasal-5")
            compare(row.leftPadding, 3 * 12 + 16)
            mouseClick(row)
            compare(activatedSpy.count, 1)
            compare(activatedSpy.signalArguments[0][0], "uu14-2023-pasal-5")
            compare(OutlineBench.logged(), ["VIEW_SECTION uu14-2023-pasal-5"])
            tryCompare(drawer, "position", 0.0)

            // Opened again: the same filter text and rows.
            openDrawer()
            compare(child("outlineFilterField").text, "penyusutan")
            compare(list().count, 6)
        }

        // A field the user reaches while the drawer still slides in keeps the focus.
        function test_focusTakenWhileOpening() {
            drawer.close()
            tryCompare(drawer, "position", 0.0)
            drawer.open()
            const field = child("outlineFilterField")
            field.forceActiveFocus()
            tryCompare(drawer, "opened", true)
            verify(field.activeFocus)
        }

        function test_clearButton() {
            mouseClick(child("outlineFilterField"))
            typeText("pasal")
            const clear = child("outlineClearButton")
            verify(clear.visible)
            mouseClick(clear)
            compare(drawer.outline.query, "")
            compare(child("outlineFilterField").text, "")
            verify(!clear.visible)
            // What the filter opened stays open.
            verify(list().count > 4)
            // The field still follows the query after it was cleared.
            mouseClick(child("outlineFilterField"))
            typeText("ayat")
            compare(drawer.outline.query, "ayat")
        }

        function test_arrowFoldsAndOpens() {
            mouseClick(arrow("uu14-2023-bab-3"))
            compare(list().count, 6)
            compare(entry("uu14-2023-bab-3").arrowIcon, "expand_more")
            compare(activatedSpy.count, 0)
            compare(OutlineBench.logged(), [])
            compare(drawer.position, 1.0)
            mouseClick(arrow("uu14-2023-bab-3"))
            compare(list().count, 4)
            compare(entry("uu14-2023-bab-3").arrowIcon, "chevron_right")
        }

        function test_expandAndCollapseAll() {
            mouseClick(child("outlineExpandAll"))
            compare(list().count, 15)
            mouseClick(child("outlineCollapseAll"))
            compare(list().count, 4)
            compare(activatedSpy.count, 0)
        }

        function test_noMatch() {
            mouseClick(child("outlineFilterField"))
            typeText("kuantum")
            compare(list().count, 0)
            verify(!child("outlineClosing").visible)
            verify(child("outlineShowAll").visible)
            verify(child("outlineExplanation").visible)
        }

        function test_fixedEntries_data() {
            return [
                { tag: "Awal Dokumen", name: "outlineShowAll", spy: showAllSpy },
                { tag: "PENUTUP", name: "outlineClosing", spy: closingSpy },
                { tag: "PENJELASAN", name: "outlineExplanation", spy: explanationSpy },
            ]
        }

        function test_fixedEntries(data) {
            mouseClick(child(data.name))
            compare(data.spy.count, 1)
            compare(activatedSpy.count, 0)
            compare(OutlineBench.logged(), [])
            tryCompare(drawer, "position", 0.0)
        }

        function test_longOutlineOpensAtItsTop() {
            // "Awal Dokumen (Tampilkan Semua)" stands at the top of a list longer than the
            // drawer, in view.
            const tall = createTemporaryObject(longDrawer, root)
            tall.open()
            tryCompare(tall, "position", 1.0)
            const view = findChild(tall.contentItem, "outlineList")
            tryCompare(view, "count", 60)
            verify(view.contentHeight > 2 * view.height)
            compare(view.contentY, view.originY)
            const showAll = findChild(tall.contentItem, "outlineShowAll")
            compare(showAll.mapToItem(view, 0, 0).y, 0)
            tall.close()
            tryCompare(tall, "position", 0.0)
        }

        function test_focusedEntry() {
            drawer.focusNodeId = "uu14-2023-bab-2"
            const row = entry("uu14-2023-bab-2")
            verify(Qt.colorEqual(row.labelColor, "#448AFF"))
            verify(row.labelBold)
            drawer.focusNodeId = ""
            verify(Qt.colorEqual(row.labelColor, AppTheme.onSurface))
        }

        // The window's picture, the pointer out of the way (no hover highlight), once it has
        // settled, against its reference.
        function shoot(file) {
            mouseMove(root, 20, root.height - 20)
            const failure = OutlineBench.compareWithReference(root, file)
            verify(failure === "", failure)
        }

        function test_screenshots() {
            // Offscreen, the software renderer draws other pixels than a user's GL.
            if (Qt.platform.pluginName !== "xcb")
                skip("pictures are compared on X (qml_tst_outline_drawer_screenshots)")
            drawer.outline.collapseAll()
            mouseClick(arrow("uu14-2023-bab-1"))
            mouseClick(arrow("uu14-2023-bab-3"))
            mouseClick(arrow("uu14-2023-bab-3-bagian-2"))
            mouseClick(arrow("uu14-2023-bab-3-bagian-2-paragraf-1"))
            drawer.focusNodeId = "uu14-2023-pasal-5"
            shoot("outline_drawer_light.png")

            SettingsProvider.changeThemeMode("dark")
            tryCompare(AppTheme, "dark", true)
            shoot("outline_drawer_dark.png")

            mouseClick(child("outlineFilterField"))
            typeText("arsip digital")
            shoot("outline_drawer_filtered_dark.png")

            SettingsProvider.changeThemeMode("light")
            tryCompare(AppTheme, "dark", false)
            shoot("outline_drawer_filtered_light.png")
        }
    }
}
