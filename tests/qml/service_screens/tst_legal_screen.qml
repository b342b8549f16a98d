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
}
