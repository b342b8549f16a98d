import QtQuick
import QtTest
import Kavorind
import AccountTest

// The support reports screen: the guest prompt and its way to sign-in, the form's checks, a sent
// report opening the history, and the history's cards.
TestCase {
    id: testCase
    name: "ReportsScreen"
    visible: true
    width: 480
    height: 720
    when: windowShown

    Component {
        id: screenComponent
        ReportsScreen { width: 480; height: 720 }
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
        verify(findChild(screen, "reportsGuest").visible)
        verify(!findChild(screen, "reportsTabsView").visible)
        mouseClick(findChild(screen, "reportsSignIn"))
        compare(routes.count, 1)
        compare(routes.signalArguments[0][0], "/auth")
        Navigator.detach(probe)

        // Signing in while the screen is open shows the tabs at once.
        verify(AccountBench.signIn())
        verify(!findChild(screen, "reportsGuest").visible)
        verify(findChild(screen, "reportsTabsView").visible)
    }

    function test_checksThenSendOpensTheHistory() {
        verify(AccountBench.signIn())
        const screen = createTemporaryObject(screenComponent, testCase)
        const state = screen.screenState
        tryVerify(function () { return !state.isHistoryLoading })
        verify(findChild(screen, "reportsHistoryEmpty").visible)

        const send = findChild(screen, "reportsSend")
        mouseClick(send)
        compare(findChild(screen, "reportsTitleError").text, "Judul tidak boleh kosong")
        compare(findChild(screen, "reportsDescriptionError").text, "Deskripsi tidak boleh kosong")
        compare(AccountBench.requestCount("POST", "/reports"), 0)

        const title = findChild(screen, "reportsTitle")
        title.forceActiveFocus()
        keyClick(Qt.Key_A)
        keyClick(Qt.Key_B)
        compare(state.title, "ab")
        findChild(screen, "reportsDescription").forceActiveFocus()
        keyClick(Qt.Key_X)
        compare(state.description, "x")
        AccountBench.delay("POST", "/reports", 300)
        mouseClick(send)
        verify(state.isSubmitting)
        verify(!send.enabled)
        tryVerify(function () { return !state.isSubmitting })
        compare(Messenger.text, "Laporan Anda berhasil dikirim!")
        compare(findChild(screen, "reportsTabs").currentIndex, 1)
        compare(title.text, "")
        compare(findChild(screen, "reportsDescription").text, "")
        tryVerify(function () { return findChild(screen, "reportsHistory").visible })
        tryVerify(function () { return findChild(screen, "reportCard:0") !== null })
        compare(findChild(findChild(screen, "reportCard:0"), "reportStatus").text, "PENDING")
    }

    function test_historyCards() {
        verify(AccountBench.signIn())
        AccountBench.script("GET", "/reports/my-reports", 200, JSON.stringify({ success: true,
            reports: [{ category: "keluhan", title: "Lambat", description: "d", status: "selesai",
                        createdAt: "2024-03-05 10:00:00", adminReply: "Sudah" }] }))
        const screen = createTemporaryObject(screenComponent, testCase)
        tryVerify(function () { return findChild(screen, "reportCard:0") !== null })
        const card = findChild(screen, "reportCard:0")
        compare(findChild(card, "reportStatus").text, "SELESAI")
        compare(findChild(card, "reportCategory").text, "[Keluhan]")
        compare(findChild(card, "reportDate").text, "2024-03-05")
        verify(findChild(card, "reportReply").visible)
    }

    // Each category reads as written ("&" is no shortcut marker) and picking one sets it.
    function test_categoryChoicesReadAsWritten() {
        verify(AccountBench.signIn())
        const screen = createTemporaryObject(screenComponent, testCase)
        const combo = findChild(screen, "reportsCategory")
        mouseClick(combo)
        tryVerify(function () { return combo.popup.opened })
        const list = combo.popup.contentItem
        const labels = ["Masalah Aplikasi / Bug", "Keluhan / Pengaduan", "Kritik & Masukan"]
        for (let i = 0; i < labels.length; ++i) {
            const choice = list.itemAtIndex(i)
            compare(choice.contentItem.text, labels[i])
            compare(choice.contentItem.textFormat, Text.PlainText)
        }
        mouseClick(list.itemAtIndex(2))
        compare(screen.screenState.category, "masukan")
        compare(combo.displayText, "Kritik & Masukan")
    }
}
