import QtQuick
import QtQuick.Controls
import QtTest
import Kavorind
import SummaryTest

// The summary screen over its state: the spinner, the cards, the share sheet, the failure with
// "Coba Lagi", and the way to the full text.
TestCase {
    id: testCase
    name: "SummaryScreen"
    visible: true
    width: 800
    height: 700
    when: windowShown

    Component {
        id: screenComponent
        SummaryScreen { anchors.fill: parent }
    }

    function make(id) {
        const page = createTemporaryObject(screenComponent, testCase,
                                           { screenState: SummaryBench.makeState(id) })
        verify(page)
        return page
    }

    function child(item, name) {
        const found = findChild(item, name)
        verify(found, name)
        return found
    }

    function test_summaryShowsAndOpensTheFullText() {
        const page = make("uu-11-2020")
        // Loading: the spinner, sharing unavailable.
        verify(child(page, "summaryLoading").visible)
        verify(!child(page, "summaryShareButton").enabled)

        tryVerify(() => page.screenState.hasSummary, 5000)
        verify(!child(page, "summaryLoading").visible)
        verify(child(page, "summaryShareButton").enabled)
        compare(child(page, "summaryTitle").text, "Cipta Kerja")
        compare(child(page, "summaryTypeChip").text, "Undang-Undang")
        compare(child(page, "summaryNumberYear").text, "No. 11 Th. 2020")
        compare(child(page, "summaryText").text, "Latar belakang.")
        verify(child(page, "outlineCard").visible)
        verify(child(page, "summaryBottomBar").visible)

        // The share sheet: an entry closes it and acts.
        const sheet = child(page, "summaryShareSheet")
        mouseClick(child(page, "summaryShareButton"))
        tryVerify(() => sheet.opened)
        // Its entries are as wide as the sheet's list and start at one place.
        const entries = ["shareWhatsapp", "shareTwitter", "shareCopyLink", "shareApp"]
        const first = child(page, entries[0])
        for (const name of entries) {
            const entry = child(page, name)
            compare(entry.width, first.parent.width)
            compare(child(entry, "shareEntryIcon").mapToItem(sheet.contentItem, 0, 0).x,
                    child(first, "shareEntryIcon").mapToItem(sheet.contentItem, 0, 0).x)
            compare(child(entry, "shareEntryHeading").mapToItem(sheet.contentItem, 0, 0).x,
                    child(first, "shareEntryHeading").mapToItem(sheet.contentItem, 0, 0).x)
        }
        const copy = child(page, "shareCopyLink")
        mouseClick(copy)
        tryVerify(() => !sheet.visible)
        compare(Messenger.text, "Tautan berhasil disalin ke clipboard!")
        Messenger.clear()

        // By keyboard: Escape closes the sheet; Enter on an entry reached with Tab acts.
        mouseClick(child(page, "summaryShareButton"))
        tryVerify(() => sheet.opened)
        keyClick(Qt.Key_Escape)
        tryVerify(() => !sheet.visible)
        verify(!Messenger.visible)
        mouseClick(child(page, "summaryShareButton"))
        tryVerify(() => sheet.opened)
        copy.forceActiveFocus(Qt.TabFocusReason)
        keyClick(Qt.Key_Return)
        tryVerify(() => !sheet.visible)
        compare(Messenger.text, "Tautan berhasil disalin ke clipboard!")
        Messenger.clear()

        mouseClick(child(page, "openFullTextButton"))
        tryVerify(() => SummaryBench.replaced().indexOf("uu-11-2020") >= 0, 5000)
        verify(!page.screenState.progressShowing)
    }

    function test_failureOffersRetry() {
        const page = make("uu-missing")
        tryVerify(() => !page.screenState.isLoading, 5000)
        verify(child(page, "summaryError").visible)
        compare(child(page, "summaryErrorText").text,
                "Gagal memuat ringkasan peraturan (Kode: 404)")
        verify(child(page, "summaryRetryButton").visible)
        verify(!child(page, "summaryShareButton").enabled)
        verify(!child(page, "summaryBottomBar").visible)
        verify(!child(page, "summaryContent").visible)

        mouseClick(child(page, "summaryRetryButton"))
        tryVerify(() => !page.screenState.isLoading, 5000)
        verify(child(page, "summaryError").visible)
    }
}
