import QtQuick
import QtQuick.Controls
import QtTest
import Kavorind

// The legal texts screen without a service: the built-in articles as cards under the disclaimer.
TestCase {
    id: testCase
    name: "LegalScreen"
    visible: true
    width: 800
    height: 1000
    when: windowShown

    Component {
        id: screenComponent
        LegalScreen {
            width: testCase.width
            height: testCase.height
        }
    }

    function child(item, name) {
        const c = findChild(item, name)
        verify(c, name)
        return c
    }

    function test_builtInArticlesAndDisclaimer() {
        const page = createTemporaryObject(screenComponent, testCase)
        verify(page)
        const list = child(page, "legalArticles")
        tryVerify(() => !page.screenState.isLoading, 10000)
        tryCompare(list, "count", 4)
        verify(list.visible)
        verify(!child(page, "legalShimmer").visible)
        verify(!child(page, "legalEmpty").visible)
        waitForRendering(page)

        const first = child(page, "legalArticle:0")
        compare(first.article.title, "Syarat dan Ketentuan Penggunaan Layanan")
        compare(first.article.subtitle, "/legal/syarat-ketentuan")
        const body = child(first, "legalArticleBody")
        verify(!body.visible)
        mouseClick(child(first, "legalArticleHeader"))
        tryVerify(() => body.visible)
        verify(body.children.length > 1)

        const disclaimerText = child(page, "legalDisclaimerText")
        verify(!disclaimerText.visible)
        mouseClick(child(page, "legalDisclaimerHeader"))
        tryVerify(() => disclaimerText.visible)
        verify(disclaimerText.text.startsWith("Kavorind adalah aplikasi independen"))
        for (const label of ["JDIHN", "Setneg", "BPK"])
            compare(child(page, "sourceLink:" + label).text, label)
    }

    // The ring of the focus among a control's children or in its background.
    function ringOf(control) {
        const places = [control, control.background]
        for (const place of places)
            for (let i = 0; i < place.children.length; ++i)
                if (place.children[i].hasOwnProperty("ringColor"))
                    return place.children[i]
        return null
    }

    // The disclaimer's and an article's headers draw the keyboard focus in the theme's colours;
    // Space on a header opens its card.
    function test_headersShowTheKeyboardFocus() {
        const page = createTemporaryObject(screenComponent, testCase)
        verify(page)
        tryVerify(() => !page.screenState.isLoading, 10000)
        tryCompare(child(page, "legalArticles"), "count", 4)
        const header = child(page, "legalDisclaimerHeader")
        const ring = ringOf(header)
        verify(ring)
        verify(!ring.visible)
        header.forceActiveFocus(Qt.TabFocusReason)
        verify(ring.visible)
        compare(ring.ringColor, AppTheme.onDisclaimerContainer)
        keyClick(Qt.Key_Space)
        tryVerify(() => child(page, "legalDisclaimerText").visible)

        const article = child(child(page, "legalArticle:0"), "legalArticleHeader")
        const articleRing = ringOf(article)
        verify(articleRing)
        article.forceActiveFocus(Qt.TabFocusReason)
        verify(articleRing.visible)
        verify(!ring.visible)
        compare(articleRing.ringColor, AppTheme.accentText)
    }
}
