import QtQuick
import QtTest
import Kavorind
import AccountTest

// The regulation request screen: the guest prompt, the title check, the dialog of a sent request
// (OK closes the screen, a tap outside only the dialog) and the red message of a refused one.
TestCase {
    id: testCase
    name: "RequestScreen"
    visible: true
    width: 480
    height: 720
    when: windowShown

    Component {
        id: screenComponent
        RequestScreen { width: 480; height: 720 }
    }
    Component {
        id: probeComponent
        NavigatorProbe {}
    }
    SignalSpy {
        id: routes
        target: Navigator
        signalName: "routePushed"
    }

    function cleanup() { Messenger.clear(); AccountBench.clearScripts(); AccountBench.signOut(); routes.clear() }

    function test_guestPromptPushesSignIn() {
        const probe = createTemporaryObject(probeComponent, testCase)
        Navigator.attach(probe)
        const screen = createTemporaryObject(screenComponent, testCase)
        verify(findChild(screen, "requestGuest").visible)
        verify(!findChild(screen, "requestForm").visible)
        mouseClick(findChild(screen, "requestSignIn"))
        compare(routes.count, 1)
        compare(routes.signalArguments[0][0], "/auth")
        Navigator.detach(probe)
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

    function test_checkAndSentDialog() {
        verify(AccountBench.signIn())
        const probe = createTemporaryObject(probeComponent, testCase)
        Navigator.attach(probe)
        const screen = createTemporaryObject(screenComponent, testCase)
        verify(findChild(screen, "requestForm").visible)
        verifyOutlined(findChild(screen, "requestTitle"))
        verifyOutlined(findChild(screen, "requestDetails"))
        const send = findChild(screen, "requestSend")
        mouseClick(send)
        compare(findChild(screen, "requestTitleError").text, "Judul peraturan wajib diisi")
        compare(AccountBench.requestCount("POST", "/regulations/request"), 0)

        findChild(screen, "requestTitle").forceActiveFocus()
        keyClick(Qt.Key_U)
        keyClick(Qt.Key_U)
        mouseClick(send)
        const dialog = screen.sentDialog
        tryVerify(function () { return dialog.opened })
        compare(JSON.parse(AccountBench.lastBody("POST", "/regulations/request")).title, "uu")

        // A tap outside closes only the dialog; the fields stay filled.
        mouseClick(screen, 5, screen.height - 5)
        tryVerify(function () { return !dialog.visible })
        compare(probe.depth, 2)
        compare(screen.screenState.title, "uu")

        // A second request; its OK closes the screen.
        mouseClick(send)
        tryVerify(function () { return dialog.opened })
        mouseClick(findChild(dialog.footer, "requestSentOk"))
        tryVerify(function () { return probe.depth === 1 })
        Navigator.detach(probe)
    }

    function test_refusedRequestShowsTheMessage() {
        verify(AccountBench.signIn())
        AccountBench.script("POST", "/regulations/request", 409,
                            '{"success":false,"message":"Permintaan sudah ada"}')
        const screen = createTemporaryObject(screenComponent, testCase)
        findChild(screen, "requestTitle").forceActiveFocus()
        keyClick(Qt.Key_P)
        mouseClick(findChild(screen, "requestSend"))
        tryVerify(function () { return Messenger.text === "Permintaan sudah ada" })
        verify(!screen.sentDialog.visible)
        compare(screen.screenState.title, "p")
        verify(findChild(screen, "requestSend").enabled)
    }
}
