import QtQuick
import QtQuick.Controls
import QtTest
import Kavorind
import AuthTest

// The sign-in screen as the navigator opens it: typing into the form and pressing "MASUK" signs
// in against the local service and closes the screen; an account active elsewhere asks first.
Item {
    id: root
    width: 800
    height: 700

    StackView {
        id: stack
        anchors.fill: parent
        initialItem: Item { objectName: "firstPage" }

        onDepthChanged: Navigator.setDepth(depth)
    }

    // The navigator's requests, carried out at once as the root does.
    Connections {
        target: Navigator
        function onPushRequested(page, properties) {
            stack.push(page, properties, StackView.Immediate)
        }
        function onPushAboveFirstRequested(page, properties) {
            if (stack.depth > 1)
                stack.pop(stack.get(0), StackView.Immediate)
            stack.push(page, properties, StackView.Immediate)
        }
        function onPopRequested() {
            if (stack.depth > 1)
                stack.pop(StackView.Immediate)
        }
    }

    TestCase {
        id: testCase
        name: "AuthScreen"
        when: windowShown

        function initTestCase() {
            Navigator.attach(stack)
            Navigator.setDepth(stack.depth)
        }
        function cleanupTestCase() {
            Navigator.detach(stack)
        }
        function cleanup() {
            AuthBench.signOutHere()
            while (stack.depth > 1)
                stack.pop(StackView.Immediate)
        }

        function openScreen(route) {
            verify(Navigator.pushNamed(route))
            tryCompare(stack, "depth", 2)
            const screen = stack.currentItem
            compare(screen.objectName, "authScreen")
            return screen
        }

        function typeInto(screen, fieldName, text) {
            const input = findChild(screen, fieldName + "Input")
            verify(input)
            mouseClick(input)
            verify(input.activeFocus)
            for (let i = 0; i < text.length; ++i)
                keyClick(text[i])
        }

        function signIn(screen) {
            typeInto(screen, "identifierField", "budi")
            typeInto(screen, "passwordField", "rahasia123")
            mouseClick(findChild(screen, "submitButton"))
        }

        function test_signInThroughTheForm() {
            const screen = openScreen("/login")
            const state = screen.screenState
            // "/login" and "/register" both open in sign-in mode.
            compare(findChild(screen, "authHeading").text, "Login Kavorind")
            verify(!findChild(screen, "fullNameField").visible)

            // An empty form shows the messages under its fields and sends nothing.
            const before = AuthBench.loginCount()
            mouseClick(findChild(screen, "submitButton"))
            compare(findChild(screen, "identifierFieldError").text,
                    "Username/Email tidak boleh kosong")
            compare(findChild(screen, "passwordFieldError").text, "Password minimal 6 karakter")
            compare(AuthBench.loginCount(), before)

            // The typed password stays hidden until the eye button is pressed.
            const password = findChild(screen, "passwordFieldInput")
            compare(password.echoMode, TextInput.Password)
            mouseClick(findChild(screen, "passwordFieldEye"))
            compare(password.echoMode, TextInput.Normal)
            mouseClick(findChild(screen, "passwordFieldEye"))

            signIn(screen)
            compare(state.identifier, "budi")
            tryVerify(() => AuthProvider.signedIn, 5000)
            tryCompare(stack, "depth", 1, 5000)
            compare(Messenger.text, "Login Berhasil!")
            compare(AuthBench.loginCount(), before + 1)
            verify(!AuthBench.lastLoginForced())
        }

        function test_registerRouteAndModeLink() {
            const screen = openScreen("/register")
            compare(findChild(screen, "authHeading").text, "Login Kavorind")
            mouseClick(findChild(screen, "submitButton"))
            verify(findChild(screen, "passwordFieldError").visible)
            mouseClick(findChild(screen, "modeLink"))
            compare(findChild(screen, "authHeading").text, "Daftar Kavorind")
            verify(findChild(screen, "fullNameField").visible)
            verify(!findChild(screen, "passwordFieldError").visible)
            compare(findChild(screen, "submitButton").contentItem.children[0].text, "DAFTAR")
        }

        // "Ya, Masuk" tapped, or Enter while the question is open.
        function test_accountActiveElsewhereAsksFirst_data() {
            return [{ tag: "tap", byKey: false }, { tag: "enter", byKey: true }]
        }

        function test_accountActiveElsewhereAsksFirst(data) {
            AuthBench.signInElsewhere()
            const screen = openScreen("/auth")
            const before = AuthBench.loginCount()
            signIn(screen)
            const dialog = findChild(screen, "forcedLoginDialog")
            verify(dialog)
            tryVerify(() => dialog.opened, 5000)
            verify(findChild(dialog, "forcedLoginText").text.endsWith(
                       "Apakah Anda ingin keluar dari perangkat tersebut dan masuk di perangkat ini?"))
            verify(!AuthProvider.signedIn)
            if (data.byKey)
                keyClick(Qt.Key_Return)
            else
                mouseClick(findChild(dialog, "forcedLoginConfirm"))
            tryVerify(() => AuthProvider.signedIn, 5000)
            tryCompare(stack, "depth", 1, 5000)
            compare(AuthBench.loginCount(), before + 2)
            verify(AuthBench.lastLoginForced())
        }

        // Enter in the e-mail field sends the reset (here: its check); Escape closes the dialog.
        function test_forgottenPasswordKeys() {
            const screen = openScreen("/auth")
            mouseClick(findChild(screen, "forgotPasswordLink"))
            const dialog = findChild(screen, "forgotPasswordDialog")
            tryVerify(() => dialog.opened)
            findChild(dialog, "resetEmailInput").forceActiveFocus()
            keyClick(Qt.Key_Return)
            compare(findChild(dialog, "resetEmailError").text, "Email tidak boleh kosong")
            keyClick(Qt.Key_Escape)
            tryVerify(() => !findChild(screen, "forgotPasswordDialog"))
        }

        function test_forgottenPasswordShowsTheTemporaryOne() {
            const screen = openScreen("/auth")
            mouseClick(findChild(screen, "forgotPasswordLink"))
            const dialog = findChild(screen, "forgotPasswordDialog")
            verify(dialog)
            tryVerify(() => dialog.opened)
            // Its own check: the e-mail form, no example.
            mouseClick(findChild(dialog, "resetSubmit"))
            compare(findChild(dialog, "resetEmailError").text, "Email tidak boleh kosong")
            typeInto(dialog, "resetEmail", "budi@example.com")
            mouseClick(findChild(dialog, "resetSubmit"))
            tryVerify(() => {
                const shown = findChild(screen, "tempPasswordDialog")
                return shown && shown.opened
            }, 5000)
            const shown = findChild(screen, "tempPasswordDialog")
            compare(findChild(shown, "tempPasswordText").text.length, 10)
            mouseClick(findChild(shown, "tempPasswordOk"))
            tryVerify(() => !findChild(screen, "tempPasswordDialog"))
            // The screen stays, in its mode.
            compare(stack.depth, 2)
            AuthBench.restorePassword()
        }
    }
}
