import QtQuick
import QtQuick.Controls
import QtTest
import Kavorind

// The settings screen as the user meets it: the values of the reader settings, the controls that
// change them, the storage-folder dialogs and where the secure store keeps its key.
TestCase {
    id: testCase
    name: "SettingsScreen"
    visible: true
    width: 800
    height: 1000
    when: windowShown

    Component {
        id: screenComponent
        SettingsScreen {
            width: testCase.width
            height: testCase.height
        }
    }

    function open() {
        const page = createTemporaryObject(screenComponent, testCase)
        verify(page)
        waitForRendering(page)
        return page
    }

    function child(page, name) {
        const c = findChild(page, name)
        verify(c, name)
        return c
    }

    function test_controlsChangeTheReaderSettings() {
        const page = open()
        child(page, "themeChoice").activated(2)
        compare(SettingsProvider.themeModeName, "dark")
        compare(child(page, "themeTile").subtitle, "DARK")
        compare(child(page, "themeChoice").currentIndex, 2)
        child(page, "themeChoice").activated(0)
        compare(child(page, "themeTile").subtitle, "SYSTEM")

        child(page, "fontChoice").activated(1)
        compare(SettingsProvider.fontName, "Roboto")
        compare(child(page, "fontTile").subtitle, "Roboto")
        compare(child(page, "fontChoice").displayText, "Roboto (Sans)")

        const slider = child(page, "fontSizeSlider")
        compare(slider.from, 10)
        compare(slider.to, 24)
        compare(slider.stepSize, 2)
        slider.value = 18
        slider.moved()
        compare(SettingsProvider.fontSize, 18)
        compare(child(page, "fontSizeTile").subtitle, "18 pt")

        const push = child(page, "pushSwitch")
        const before = SettingsProvider.pushNotifications
        mouseClick(push)
        compare(SettingsProvider.pushNotifications, !before)
        compare(push.checked, !before)
    }

    function test_pushSwitchSaysTheDesktopHasNoPushMessages() {
        const page = open()
        const note = child(child(page, "pushTile"), "tileSubtitle")
        compare(note.text, "Notifikasi push tidak tersedia di versi desktop")
        verify(note.visible)
        // Whichever way the switch stands.
        mouseClick(child(page, "pushSwitch"))
        compare(note.text, "Notifikasi push tidak tersedia di versi desktop")
        verify(note.visible)
    }

    function test_saysWhereTheKeyIsKept() {
        const page = open()
        // Once the store has needed its key (the first folder scan makes the pass phrase).
        tryVerify(() => child(page, "keyPlaceTile").visible)
        const text = child(page, "keyPlaceText").text
        verify(text === "Di layanan kunci sistem (keyring) komputer ini."
               || (text.startsWith("Di berkas ")
                   && text.endsWith("secure_store.key, yang hanya dapat dibuka oleh akun Anda di komputer ini.")),
               text)
    }

    function test_storageFolderDialogWithoutCustomFolder() {
        const page = open()
        compare(child(page, "storageTitle").text, "Default: Aktif (Multi-folder)")
        verify(child(page, "defaultFolderText").text.endsWith("/regulations"))
        mouseClick(child(page, "storageTile"))
        const dialog = child(page, "storagePathDialog")
        tryVerify(() => dialog.opened)
        verify(page.screenState.pathDialogOpen)
        verify(!child(page, "pathReset").visible)
        verify(child(page, "pathChoose").visible)
        mouseClick(child(page, "pathCancel"))
        tryVerify(() => !dialog.visible)
        verify(!page.screenState.pathDialogOpen)
        // Escape closes it; Enter is its "Pilih Folder".
        mouseClick(child(page, "storageTile"))
        tryVerify(() => dialog.opened)
        keyClick(Qt.Key_Escape)
        tryVerify(() => !dialog.visible)
        mouseClick(child(page, "storageTile"))
        tryVerify(() => dialog.opened)
        keyClick(Qt.Key_Return)
        tryVerify(() => !dialog.visible)
        const chooser = child(page, "folderChooser")
        tryVerify(() => chooser.visible)
        chooser.close()
    }

    function test_refusedFolderShowsItsDialog() {
        const page = open()
        const refused = child(page, "folderRefusedDialog")
        // A folder that no one can create.
        page.screenState.folderChosen("file:///proc/kavorind/tidak-bisa")
        tryVerify(() => refused.opened)
        verify(!page.screenState.applying)
        verify(child(page, "folderRefusedText").text.startsWith(
                   "Aplikasi gagal menulis data ke folder \"/proc/kavorind/tidak-bisa\"."))
        compare(child(page, "storageTitle").text, "Default: Aktif (Multi-folder)")
        mouseClick(child(page, "folderRefusedOk"))
        tryVerify(() => !refused.visible)
        // Again: Enter is its "OK".
        page.screenState.folderChosen("file:///proc/kavorind/tidak-bisa")
        tryVerify(() => refused.opened)
        keyClick(Qt.Key_Return)
        tryVerify(() => !refused.visible)
    }
}
