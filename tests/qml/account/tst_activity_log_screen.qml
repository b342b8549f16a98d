import QtQuick
import QtTest
import Kavorind
import AccountTest

// The activity log screen: spinner while fetching, the cards of the service's entries (expanded
// by a tap), the empty view of a failed fetch, and the refresh button.
TestCase {
    id: testCase
    name: "ActivityLogScreen"
    visible: true
    width: 480
    height: 720
    when: windowShown

    Component {
        id: screenComponent
        ActivityLogScreen { width: 480; height: 720 }
    }

    function cleanup() { Messenger.clear(); AccountBench.clearScripts(); AccountBench.signOut() }

    function test_cardsOfTheEntries() {
        verify(AccountBench.signIn())
        AccountBench.script("GET", "/logs/my-logs", 200, JSON.stringify({ success: true, data: [
            { action: "ADD_BOOKMARK", deviceInfo: "windows 10", timestamp: "2024-03-05T01:07:00Z",
              details: { nodeType: "Pasal", nodeNumber: "5", regulationId: "uu-1" } },
            { action: "SOMETHING_ELSE", timestamp: "x" }] }), 300)
        const screen = createTemporaryObject(screenComponent, testCase)
        verify(screen.screenState.isLoading)
        verify(findChild(screen, "activityLogSpinner").visible)
        tryVerify(function () { return !screen.screenState.isLoading })
        const list = findChild(screen, "activityLogList")
        verify(list.visible)
        verify(!findChild(screen, "activityLogEmpty").visible)
        compare(list.count, 2)
        tryVerify(function () { return findChild(list, "activityLogCard:0") !== null })
        const card = findChild(list, "activityLogCard:0")
        compare(findChild(card, "cardTitle").text, "Simpan Bookmark")
        compare(findChild(card, "cardIcon").name, "bookmark_add")
        const details = findChild(card, "cardDetails")
        verify(!details.visible)
        mouseClick(card)
        verify(details.visible)
        compare(findChild(card, "cardSentence").text, "Menyimpan Pasal 5 ke daftar bookmark.")
        compare(findChild(list, "activityLogCard:1").card.title, "SOMETHING_ELSE")
    }

    function test_failedFetchShowsTheEmptyViewAndRefreshRetries() {
        verify(AccountBench.signIn())
        AccountBench.script("GET", "/logs/my-logs", 500, '{"success":false,"message":"x"}')
        const screen = createTemporaryObject(screenComponent, testCase)
        tryVerify(function () { return !screen.screenState.isLoading })
        verify(findChild(screen, "activityLogEmpty").visible)
        verify(!findChild(screen, "activityLogList").visible)

        AccountBench.clearScripts()
        const before = AccountBench.requestCount("GET", "/logs/my-logs")
        mouseClick(findChild(screen, "activityLogRefresh"))
        tryVerify(function () { return AccountBench.requestCount("GET", "/logs/my-logs") === before + 1 })
        tryVerify(function () { return findChild(screen, "activityLogList").visible })
    }

    function test_guestSeesTheEmptyView() {
        const screen = createTemporaryObject(screenComponent, testCase)
        tryVerify(function () { return !screen.screenState.isLoading })
        verify(findChild(screen, "activityLogEmpty").visible)
    }
}
