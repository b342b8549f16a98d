import QtQuick
import QtQuick.Controls
import QtTest
import Kavorind

// The bookmark list opened on three stored bookmarks: the placeholders, then the cards newest
// first; a folder chip narrows the list and shows the folder buttons; a deletion offers "BATAL",
// which brings the card back.
Item {
    id: root
    width: 800
    height: 1600

    Component {
        id: screenComponent
        BookmarksScreen { anchors.fill: parent }
    }

    TestCase {
        name: "BookmarksScreen"
        when: windowShown

        // A card once the list has laid it out.
        function cardOf(screen, id) {
            tryVerify(() => findChild(screen, "bookmarkCard_" + id) !== null, 3000)
            return findChild(screen, "bookmarkCard_" + id)
        }

        function cardIds(screen) {
            const rows = screen.listState.rows
            const out = []
            for (let i = 0; i < rows.count; ++i)
                out.push(rows.data(rows.index(i, 0), Qt.UserRole + 1).id)
            return out
        }

        // The move sheet by keyboard: Escape closes it; Enter on a row that Tab reached moves the
        // bookmark there (and back to where it was).
        function test_keysOfTheMoveSheet() {
            tryVerify(() => SettingsProvider.bookmarks.length === 3, 10000)
            const screen = createTemporaryObject(screenComponent, root)
            verify(screen)
            tryCompare(screen.listState, "isLoading", false, 3000)
            const folderOf = () => SettingsProvider.bookmarks.find(b => b.id === "b1").folderId
            const before = folderOf()
            const sheet = findChild(screen, "moveSheet")
            screen.openMoveSheet("b1")
            tryCompare(sheet, "opened", true)
            keyClick(Qt.Key_Escape)
            tryCompare(sheet, "visible", false)
            compare(folderOf(), before)

            for (const index of [1, 0]) {
                screen.openMoveSheet("b1")
                tryCompare(sheet, "opened", true)
                const row = findChild(sheet.contentItem, "moveRow_" + index)
                row.forceActiveFocus(Qt.TabFocusReason)
                keyClick(Qt.Key_Return)
                tryCompare(sheet, "visible", false)
                compare(folderOf(), index === 0 ? before : sheet.rows[index].id)
            }
        }

        // The folder chips by keyboard: Tab from the search field reaches "Semua", with its focus
        // ring; Space on the next chip, Return on a folder's chip and Enter back on "Semua" choose
        // them, and the focus (with its ring) stays on the chosen chip when the chips are drawn
        // anew.
        function test_folderChipsByKeyboard() {
            tryVerify(() => SettingsProvider.bookmarks.length === 3, 10000)
            const screen = createTemporaryObject(screenComponent, root)
            verify(screen)
            const state = screen.listState
            tryCompare(state, "isLoading", false, 3000)
            const focused = () => screen.Window.activeFocusItem
            findChild(screen, "savedSearchField").forceActiveFocus(Qt.TabFocusReason)
            for (let i = 0; i < 10 && !String(focused().objectName).startsWith("chip_"); ++i)
                keyClick(Qt.Key_Tab)
            compare(focused().objectName, "chip_ALL")
            verify(findChild(focused(), "chipFocusRing").visible)

            keyClick(Qt.Key_Tab)
            compare(focused().objectName, "chip_UNORGANIZED")
            keyClick(Qt.Key_Space)
            compare(state.folderFilter, "UNORGANIZED")
            tryCompare(screen.Window, "activeFocusItem", findChild(screen, "chip_UNORGANIZED"))
            verify(findChild(focused(), "chipFocusRing").visible)

            keyClick(Qt.Key_Tab)
            compare(focused().objectName, "chip_fA")
            keyClick(Qt.Key_Return)
            compare(state.folderFilter, "fA")
            compare(cardIds(screen), ["b3", "b2"])
            tryCompare(screen.Window, "activeFocusItem", findChild(screen, "chip_fA"))
            verify(findChild(focused(), "chipFocusRing").visible)
            keyClick(Qt.Key_Backtab)
            keyClick(Qt.Key_Backtab)
            compare(focused().objectName, "chip_ALL")
            keyClick(Qt.Key_Enter) // the keypad's
            compare(state.folderFilter, "ALL")
            compare(cardIds(screen), ["b3", "b2", "b1"])
        }

        function test_opensWithTheStoredBookmarks() {
            // The list is a snapshot taken when the start delay ends: under load the store may
            // still be reading its list then, so the screen opens once the store holds it.
            tryVerify(() => SettingsProvider.bookmarks.length === 3, 10000)
            const screen = createTemporaryObject(screenComponent, root)
            verify(screen)
            const state = screen.listState
            verify(state.isLoading)
            verify(findChild(screen, "savedPlaceholders").visible)
            tryCompare(state, "isLoading", false, 3000)
            compare(cardIds(screen), ["b3", "b2", "b1"])
            const list = findChild(screen, "savedList")
            verify(list.visible)
            tryVerify(() => findChild(screen, "bookmarkCard_b3") !== null)
            const card = findChild(screen, "bookmarkCard_b3")
            verify(card.visible)
            verify(findChild(screen, "clearAllBookmarks").visible)

            // The "Pidana" chip holds its subfolder's bookmark too.
            const chip = findChild(screen, "chip_fA")
            verify(chip)
            mouseClick(chip)
            compare(state.folderFilter, "fA")
            compare(cardIds(screen), ["b3", "b2"])
            verify(findChild(screen, "renameFolderButton").visible)
            verify(findChild(screen, "breadcrumbLine").visible)
            verify(findChild(screen, "subfolder_fA1"))
            mouseClick(findChild(screen, "chip_ALL"))
            compare(cardIds(screen), ["b3", "b2", "b1"])

            // A tap on the card opens it: its regulation is not on this device.
            Messenger.clear()
            mouseClick(findChild(cardOf(screen, "b1"), "cardArea"), 20, 20)
            compare(Messenger.text, "Peraturan belum diunduh ke perangkat ini")
            Messenger.clear()

            // The move sheet: the root row, then every folder; a row moves the bookmark there.
            mouseClick(findChild(cardOf(screen, "b1"), "bookmarkAction_0"))
            const sheet = findChild(screen, "moveSheet")
            tryCompare(sheet, "opened", true)
            compare(sheet.rows.length, 3)
            verify(!Messenger.visible) // the button did not open the card too
            verify(sheet.rows[0].checked)
            // Its rows start at one place, the root row with a crossed-out folder, and the
            // check mark ends at the rows' right edge.
            const rowIcons = []
            for (let i = 0; i < 3; ++i) {
                const rowItem = findChild(sheet.contentItem, "moveRow_" + i)
                compare(rowItem.width, sheet.availableWidth)
                rowIcons.push(findChild(rowItem, "moveRowIcon"))
                compare(rowIcons[i].mapToItem(sheet.contentItem, 0, 0).x,
                        rowIcons[0].mapToItem(sheet.contentItem, 0, 0).x)
            }
            compare(rowIcons[0].name, "folder_off")
            compare(rowIcons[1].name, "folder")
            const rootRow = findChild(sheet.contentItem, "moveRow_0")
            const check = findChild(rootRow, "moveRowCheck")
            fuzzyCompare(check.mapToItem(rootRow, check.width, 0).x,
                         rootRow.width - rootRow.rightPadding, 1)
            state.moveItem("b1", "fA1")
            tryCompare(sheet, "visible", false)
            compare(SettingsProvider.bookmarks.find(b => b.id === "b1").folderId, "fA1")

            // The create-folder dialog under the subfolder title while a folder is selected.
            mouseClick(findChild(screen, "chip_fA"))
            mouseClick(findChild(screen, "newFolderButton"))
            const create = findChild(screen, "createFolderDialog")
            tryCompare(create, "opened", true)
            compare(create.title, "Buat Subfolder Baru")
            verify(findChild(screen, "createFolderCancel").x < findChild(screen, "createFolderSave").x)
            findChild(screen, "createFolderName").text = "Pajak"
            mouseClick(findChild(screen, "createFolderSave"))
            tryCompare(create, "visible", false)
            verify(findChild(screen, "subfolder_" + state.folderBar.subfolders[1].id))

            // Enter in a blank name keeps the dialog open; Enter in a name makes the folder;
            // Escape closes it.
            mouseClick(findChild(screen, "newFolderButton"))
            tryCompare(create, "opened", true)
            const subfolders = state.folderBar.subfolders.length
            keyClick(Qt.Key_Return)
            verify(create.visible)
            keyClick(Qt.Key_P)
            keyClick(Qt.Key_Return)
            tryCompare(create, "visible", false)
            compare(state.folderBar.subfolders.length, subfolders + 1)
            mouseClick(findChild(screen, "newFolderButton"))
            tryCompare(create, "opened", true)
            keyClick(Qt.Key_Escape)
            tryCompare(create, "visible", false)
            compare(state.folderBar.subfolders.length, subfolders + 1)

            // The rename dialog: "Batal" before "Simpan"; Enter saves the new name.
            mouseClick(findChild(screen, "renameFolderButton"))
            const rename = findChild(screen, "renameFolderDialog")
            tryCompare(rename, "opened", true)
            verify(findChild(screen, "renameFolderCancel").x < findChild(screen, "renameFolderSave").x)
            findChild(screen, "renameFolderField").selectAll()
            keyClick(Qt.Key_Q)
            keyClick(Qt.Key_Return)
            tryCompare(rename, "visible", false)
            compare(state.folderBar.selectedName, "q")
            mouseClick(findChild(screen, "chip_ALL"))

            // Delete with undo.
            state.deleteWithUndo("b2")
            compare(cardIds(screen), ["b3", "b1"])
            compare(Messenger.text, "Bookmark PASAL 2 dihapus")
            compare(Messenger.actionLabel, "BATAL")
            Messenger.triggerAction()
            tryVerify(() => cardIds(screen).length === 3, 3000)
            compare(cardIds(screen), ["b3", "b2", "b1"])

            // Deleting the selected folder: the filter returns to "Semua", its bookmarks to the root.
            mouseClick(findChild(screen, "chip_fA"))
            mouseClick(findChild(screen, "deleteFolderButton"))
            const deleteFolder = findChild(screen, "deleteFolderDialog")
            tryCompare(deleteFolder, "opened", true)
            mouseClick(findChild(screen, "deleteFolderConfirm"))
            tryCompare(deleteFolder, "visible", false)
            compare(state.folderFilter, "ALL")
            compare(state.folderBar.chips.map(c => c.label), ["Semua (3)", "Tanpa Kategori (3)"])

            // "Hapus Semua" after its question.
            mouseClick(findChild(screen, "clearAllBookmarks"))
            const clearAll = findChild(screen, "clearAllDialog")
            tryCompare(clearAll, "opened", true)
            mouseClick(findChild(screen, "clearAllConfirm"))
            tryCompare(clearAll, "visible", false)
            compare(cardIds(screen), [])
            verify(findChild(screen, "savedEmptyState").visible)
            compare(findChild(screen, "savedEmptyTitle").text, "Belum ada bookmark tersimpan")
            verify(!findChild(screen, "clearAllBookmarks").visible)
        }
    }
}
