import QtQuick
import QtQuick.Controls
import QtTest
import Kavorind
import HomeDialogsTest

// The home screen's side drawer and the account dialog behind the avatar, tapped as a user
// would: the drawer's header and a route entry; the account dialog's rows, each closing it before
// the next dialog or screen opens; the notice list; and the sign-out.
TestCase {
    id: testCase
    name: "HomeDialogs"
    visible: true
    width: 1000
    height: 720
    when: windowShown

    property var routes: []

    // Stands in for the root's stack of pages (it stays one page deep).
    QtObject {
        id: stackHost
    }
    Connections {
        target: Navigator
        function onRoutePushed(route) { testCase.routes.push(route) }
    }

    Component {
        id: homeComponent
        HomeScreen {
            width: testCase.width
            height: testCase.height
        }
    }

    Component {
        id: accountComponent
        AccountDialog {}
    }
    Component {
        id: changePasswordComponent
        ChangePasswordDialog {}
    }
    Component {
        id: forgotPasswordComponent
        ForgotPasswordDialog {}
    }
    Component {
        id: loginHistoryComponent
        LoginHistoryDialog {}
    }

    Component {
        id: editProfileComponent
        EditProfileScreen {
            width: testCase.width
            height: testCase.height
        }
    }

    function initTestCase() {
        Navigator.attach(stackHost)
        Navigator.setDepth(1)
    }
    function cleanupTestCase() {
        Navigator.detach(stackHost)
    }
    function init() {
        routes = []
    }

    function makeHome() {
        const home = createTemporaryObject(homeComponent, testCase)
        verify(home)
        return home
    }
    function overlayChild(name) {
        return findChild(testCase.Overlay.overlay, name)
    }
    // The open dialog with that object name (a closed one goes at the next turn of the event
    // loop).
    function openDialog(name) {
        let found = null
        tryVerify(() => {
            found = overlayChild(name)
            return found !== null && found.opened
        }, 8000, name + " opens")
        return found
    }
    // The dialog closed and went.
    function gone(name) {
        tryVerify(() => overlayChild(name) === null, 8000, name + " closes")
    }
    // A text field drawn as an outlined box: a rounded border around the whole field (not a line
    // under it).
    function verifyOutlined(field) {
        verify(field, "field")
        const box = field.background
        verify(box.height >= field.height - 1, field.objectName + ": box " + box.height + " of " + field.height)
        verify(box.border.width >= 1, field.objectName + ": border")
        verify(box.radius > 0, field.objectName + ": radius")
    }
    function tap(root, name) {
        const item = findChild(root, name)
        verify(item, name)
        mouseClick(item)
    }

    function test_1_guestDrawerAndARouteEntry() {
        HomeBench.signOut()
        const home = makeHome()
        const drawer = home.drawer
        verify(drawer)
        tap(home, "homeMenuButton")
        tryCompare(drawer, "position", 1.0)
        compare(findChild(drawer.contentItem, "drawerTitle").text, "Tamu (Offline)")
        compare(findChild(drawer.contentItem, "drawerSubtitle").text,
                "Silakan login untuk sinkronisasi")
        verify(findChild(drawer.contentItem, "drawerGuestAvatar").visible)
        compare(findChild(drawer.contentItem, "drawerFooter").text,
                "Kavorind v1.0.8 \u2022 Offline First")
        tap(drawer.contentItem, "drawerEntry:Bookmark Peraturan")
        compare(routes, ["/bookmarks"])
        tryCompare(drawer, "opened", false)
        tryCompare(drawer, "visible", false)

        // The footer's legal link.
        tap(home, "homeMenuButton")
        tryCompare(drawer, "position", 1.0)
        tap(drawer.contentItem, "drawerLegalLink")
        compare(routes, ["/bookmarks", "/legal-terms"])
        tryCompare(drawer, "visible", false)

        // A guest's avatar opens the sign-in screen, not the account dialog.
        tap(home, "homeAvatar")
        compare(routes, ["/bookmarks", "/legal-terms", "/auth"])
        wait(100)
        compare(overlayChild("accountDialog"), null)
    }

    function test_2_accountDialogRows() {
        verify(HomeBench.signIn())
        const home = makeHome()

        tap(home, "homeMenuButton")
        tryCompare(home.drawer, "position", 1.0)
        compare(findChild(home.drawer.contentItem, "drawerTitle").text, "budi")
        compare(findChild(home.drawer.contentItem, "drawerSubtitle").text, "budi@example.com")
        verify(findChild(home.drawer.contentItem, "drawerUserAvatar").visible)
        home.drawer.close()
        tryCompare(home.drawer, "visible", false)

        // The account dialog, then the password change.
        tap(home, "homeAvatar")
        let account = openDialog("accountDialog")
        compare(findChild(account.contentItem, "accountUsername").text, "budi")
        compare(findChild(account.contentItem, "accountEmail").text, "budi@example.com")
        tap(account.contentItem, "accountRow:password")
        const password = openDialog("changePasswordDialog")
        gone("accountDialog")
        verifyOutlined(findChild(password.contentItem, "currentPasswordField:input"))
        verifyOutlined(findChild(password.contentItem, "newPasswordField:input"))
        // Checked only when "Simpan" is pressed.
        tap(password.footer, "changePasswordSave")
        compare(password.dialogState.currentPasswordError, "Password saat ini tidak boleh kosong")
        compare(password.dialogState.newPasswordError, "Password baru minimal 6 karakter")
        tap(password.footer, "changePasswordCancel")
        gone("changePasswordDialog")
        // Enter in a field is "Simpan"; Escape closes the dialog.
        tap(home, "homeAvatar")
        account = openDialog("accountDialog")
        tap(account.contentItem, "accountRow:password")
        const again = openDialog("changePasswordDialog")
        gone("accountDialog")
        findChild(again.contentItem, "newPasswordField:input").forceActiveFocus()
        keyClick(Qt.Key_Return)
        compare(again.dialogState.currentPasswordError, "Password saat ini tidak boleh kosong")
        keyClick(Qt.Key_Escape)
        gone("changePasswordDialog")

        // The login history lists this sign-in.
        tap(home, "homeAvatar")
        account = openDialog("accountDialog")
        tap(account.contentItem, "accountRow:history")
        const history = openDialog("loginHistoryDialog")
        gone("accountDialog")
        tryCompare(history.dialogState, "status", LoginHistoryState.Loaded)
        compare(history.dialogState.entries.length, 1)
        compare(findChild(history.header, "loginHistoryTitle").text, "Riwayat Login Anda")
        // Escape closes it.
        keyClick(Qt.Key_Escape)
        gone("loginHistoryDialog")

        // "Edit Profil" closes the dialog and opens the profile screen.
        tap(home, "homeAvatar")
        account = openDialog("accountDialog")
        tap(account.contentItem, "accountRow:edit")
        compare(routes, ["/edit-profile"])
        gone("accountDialog")

        // The bell without notices.
        tap(home, "homeBell")
        const notices = openDialog("noticeListDialog")
        verify(findChild(notices.contentItem, "noticeListEmpty").visible)
        compare(findChild(notices.contentItem, "noticeListEmpty").text,
                "Tidak ada notifikasi baru.")
        // Enter is its "Tutup".
        keyClick(Qt.Key_Return)
        gone("noticeListDialog")

        // Sign-out: the guest at once, and the service is told.
        tap(home, "homeAvatar")
        account = openDialog("accountDialog")
        tap(account.contentItem, "accountRow:logout")
        verify(!AuthProvider.signedIn)
        compare(home.drawer.drawerState.headerTitle, "Tamu (Offline)")
        gone("accountDialog")
        tryVerify(() => HomeBench.logoutCalls() === 1, 3000)
    }

    function test_3_profileScreenShowsTheRecordAndItsChecks() {
        verify(HomeBench.signIn())
        const screen = createTemporaryObject(editProfileComponent, testCase)
        verify(screen)
        compare(findChild(screen, "fullnameField:input").text, "Budi Santoso")
        compare(findChild(screen, "usernameField:input").text, "budi")
        compare(findChild(screen, "emailField:input").text, "budi@example.com")
        for (const name of ["fullnameField", "usernameField", "emailField"])
            verifyOutlined(findChild(screen, name + ":input"))
        verify(!findChild(screen, "removePhotoButton").visible)
        const username = findChild(screen, "usernameField:input")
        username.selectAll()
        mouseClick(username)
        username.selectAll()
        keyClick(Qt.Key_Delete)
        keyClick(Qt.Key_B)
        compare(screen.screenState.username, "b")
        tap(screen, "saveProfileButton")
        compare(screen.screenState.usernameError, "Username minimal 3 karakter")
        verify(!screen.screenState.isSaving)
        HomeBench.signOut()
    }

    // The keyboard: Tab's focus on an app-bar button is drawn; Space opens the search, whose
    // field takes the focus, and Escape closes it.
    function test_4_searchByKeyboard() {
        HomeBench.signOut()
        const home = makeHome()
        const toggle = findChild(home, "homeSearchToggle")
        let ring = null
        for (let i = 0; i < toggle.children.length; ++i)
            if (toggle.children[i].hasOwnProperty("ringColor"))
                ring = toggle.children[i]
        verify(ring)
        verify(!ring.visible)
        toggle.forceActiveFocus(Qt.TabFocusReason)
        verify(toggle.visualFocus)
        verify(ring.visible)
        keyClick(Qt.Key_Space)
        verify(home.screenState.isSearching)
        tryVerify(() => findChild(home, "homeSearchField") !== null
                        && findChild(home, "homeSearchField").activeFocus)
        keyClick(Qt.Key_K)
        compare(home.screenState.searchQuery, "k")
        keyClick(Qt.Key_Escape)
        verify(!home.screenState.isSearching)
        compare(home.screenState.searchQuery, "")
    }

    // A dialog made and opened on its own.
    function openMade(component) {
        const dialog = createTemporaryObject(component, testCase)
        verify(dialog)
        dialog.open()
        tryCompare(dialog, "opened", true)
        return dialog
    }
    function typeKeys(text) {
        for (let i = 0; i < text.length; ++i)
            keyClick(text[i])
    }

    // Enter takes the dialog's main button, Escape closes it: "Tutup" closes, a form's main button
    // checks the empty form and the dialog stays.
    function test_5_dialogKeys_data() {
        const currentError = d => d.dialogState.currentPasswordError
        const emailError = d => d.dialogState.emailError
        return [
            { tag: "account: Enter is Tutup", dialog: accountComponent, key: Qt.Key_Return },
            { tag: "account: keypad Enter", dialog: accountComponent, key: Qt.Key_Enter },
            { tag: "account: Escape", dialog: accountComponent, key: Qt.Key_Escape },
            { tag: "login history: Enter is Tutup", dialog: loginHistoryComponent, key: Qt.Key_Return },
            { tag: "password change: Enter is Simpan", dialog: changePasswordComponent,
              key: Qt.Key_Return, error: currentError,
              expected: "Password saat ini tidak boleh kosong" },
            { tag: "password change: Escape", dialog: changePasswordComponent, key: Qt.Key_Escape },
            { tag: "forgotten password: Enter is Reset", dialog: forgotPasswordComponent,
              key: Qt.Key_Return, error: emailError, expected: "Email tidak boleh kosong" },
            { tag: "forgotten password: Escape", dialog: forgotPasswordComponent, key: Qt.Key_Escape },
        ]
    }
    function test_5_dialogKeys(data) {
        verify(HomeBench.signIn())
        const dialog = openMade(data.dialog)
        keyClick(data.key)
        if (data.error) {
            compare(data.error(dialog), data.expected)
            verify(dialog.opened)
            dialog.close()
        }
        // A dialog that destroys itself once closed reads as not visible.
        tryVerify(() => !dialog.visible, 3000, "closes")
    }

    // Enter on a button or row that Tab reached presses that one, not the main button.
    function test_6_enterPressesTheFocusedButton() {
        verify(HomeBench.signIn())
        const password = openMade(changePasswordComponent)
        const cancel = findChild(password.footer, "changePasswordCancel")
        // From the first field, which has the focus at the opening, past the second to "Batal".
        verify(findChild(password.contentItem, "currentPasswordField:input").activeFocus)
        for (let i = 0; i < 2; ++i)
            keyClick(Qt.Key_Tab)
        verify(cancel.activeFocus)
        verify(cancel.visualFocus)
        keyClick(Qt.Key_Return)
        tryVerify(() => !password.visible, 3000, "Batal closes")
        compare(password.dialogState.currentPasswordError, "")

        const account = openMade(accountComponent)
        const asked = signalSpy.createObject(testCase, { target: account,
                                                         signalName: "changePasswordRequested" })
        findChild(account.contentItem, "accountRow:password").forceActiveFocus(Qt.TabFocusReason)
        keyClick(Qt.Key_Return)
        compare(asked.count, 1)
        tryVerify(() => !account.visible, 3000, "the row closes the dialog")
        asked.destroy()
    }
    Component {
        id: signalSpy
        SignalSpy {}
    }

    // While the password change is under way its "Simpan" is disabled: Enter sends nothing more.
    function test_7_enterDoesNothingWhileTheMainButtonIsDisabled() {
        verify(HomeBench.signIn())
        const calls = HomeBench.passwordChangeCalls()
        HomeBench.delayPasswordChange(1500)
        const password = openMade(changePasswordComponent)
        findChild(password.contentItem, "currentPasswordField:input").forceActiveFocus()
        typeKeys("salah1")
        findChild(password.contentItem, "newPasswordField:input").forceActiveFocus()
        typeKeys("baru123")
        keyClick(Qt.Key_Return)
        verify(password.dialogState.isChangingPassword)
        verify(!findChild(password.footer, "changePasswordSave").enabled)
        tryVerify(() => HomeBench.passwordChangeCalls() === calls + 1, 3000)
        keyClick(Qt.Key_Return)
        keyClick(Qt.Key_Enter)
        tryCompare(password.dialogState, "isChangingPassword", false, 5000)
        // The refusal keeps the dialog open; only the one change was sent.
        verify(password.opened)
        compare(HomeBench.passwordChangeCalls(), calls + 1)
    }
}
