// The reading road through the real screens, offscreen, against the local service: from the empty
// library to the catalogue, a search, two downloads, back to the library, a search by a word of
// one article, and opening that regulation in the viewer.
#include "app_window.h"
#include "application.h"
#include "fake_service.h"
#include "navigator.h"
#include "providers/database_provider.h"
#include "screens/home_screen/home_screen.h"
#include "screens/pustaka_screen/pustaka_screen.h"
#include "test_support.h"
#include "widgets/messenger.h"

#include <QCoro/QCoroTask>
#include <QQmlApplicationEngine>
#include <QQuickItem>
#include <QQuickWindow>
#include <QTextDocument>
#include <QtTest>

namespace {

// The catalogue row name, the download check and the single search result are all keyed by this
// id.
const QString kRegulation = QStringLiteral("uu-2023-014");
const QString kRegulationTitle = QStringLiteral(
    "Undang-Undang Republik Indonesia Nomor 14 Tahun 2023 tentang Kearsipan Digital");
// A word that only one article of that regulation holds (not its titles).
const QString kArticleWord = QStringLiteral("kemandirian");

// A depth-first search by objectName through both visual children and QObject children, since a
// Quick item's visual children need not be its QObject children. The first match wins; a null root
// gives null.
QQuickItem* findItem(QObject* root, const QString& name) {
    if (!root)
        return nullptr;
    if (root->objectName() == name)
        return qobject_cast<QQuickItem*>(root);
    if (auto* item = qobject_cast<QQuickItem*>(root)) {
        for (QQuickItem* child : item->childItems())
            if (QQuickItem* found = findItem(child, name))
                return found;
    }
    for (QObject* child : root->children())
        if (QQuickItem* found = findItem(child, name))
            return found;
    return nullptr;
}

// The plain texts of the visible items under root (text elements and text editors).
void collectTexts(QQuickItem* root, QStringList& out) {
    // An invisible item is skipped with its whole subtree, so texts of hidden pages and collapsed
    // parts are not counted.
    if (!root || !root->isVisible())
        return;
    const QMetaObject* mo = root->metaObject();
    // Text editors expose a QQuickTextDocument whose own textDocument property gives the
    // QTextDocument. An item having both this and "text" adds two entries.
    if (mo->indexOfProperty("textDocument") >= 0) {
        if (auto* doc = root->property("textDocument").value<QObject*>())
            if (auto* qdoc = doc->property("textDocument").value<QTextDocument*>())
                out << qdoc->toPlainText();
    }
    if (mo->indexOfProperty("text") >= 0) {
        const QVariant t = root->property("text");
        if (t.canConvert<QString>())
            out << t.toString();
    }
    for (QQuickItem* child : root->childItems())
        collectTexts(child, out);
}

// A plain substring match against any one collected text, so the part must not span two items.
bool visibleTextContains(QQuickItem* root, const QString& part) {
    QStringList texts;
    collectTexts(root, texts);
    for (const QString& t : texts)
        if (t.contains(part))
            return true;
    return false;
}

} // namespace

// Qt Test runs the private slots in declaration order on one shared application and window.
// homeControls and seesItsFirstArticleInTheViewer rely on the two downloads made by
// fromTheCatalogueToTheLibrary.
class TestLibraryRoad : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void cleanupTestCase();
    void fromTheCatalogueToTheLibrary();
    void homeControls();
    void seesItsFirstArticleInTheViewer();

private:
    QQuickItem* topPage() const;
    void click(QQuickItem* item);
    void typeInto(const QString& fieldName, const QString& text);
    void openFoundRegulation();

    // Made in initTestCase and kept for the whole run; engine_ is parented to this test object,
    // but cleanupTestCase deletes it itself.
    std::unique_ptr<test_support::TempHome> home_;
    std::unique_ptr<test_support::TestApplication> app_;
    std::unique_ptr<fake_service::FakeService> service_;
    QQmlApplicationEngine* engine_ = nullptr;
    QQuickWindow* window_ = nullptr;
};

void TestLibraryRoad::initTestCase() {
    home_ = std::make_unique<test_support::TempHome>();
    app_ = std::make_unique<test_support::TestApplication>();
    service_ = std::make_unique<fake_service::FakeService>(
        fake_service::ServiceOptions{{QStringLiteral(KAVORIND_SERVICE_FIXTURES_DIR),
                                      test_support::fixturePath(QStringLiteral("regulations"))},
                                     0});
    QVERIFY(service_->isListening());
    // The fake service's base URL is put in the environment before the engine and window are made.
    qputenv("KAVORIND_API_BASE_URL", service_->baseUrl().toUtf8());

    engine_ = new QQmlApplicationEngine(this);

    (*app_)->provideTo(engine_);
    window_ = test_support::showApplicationWindow(engine_);
    QVERIFY(window_);
    window_->requestActivate();
    QVERIFY(QTest::qWaitForWindowActive(window_));
    // The first test starts only once the database has no work under way.
    QCoro::waitFor((*app_)->database().waitUntilIdle());
}

void TestLibraryRoad::cleanupTestCase() {
    // Pending database work ends before the engine and its screens are deleted.
    QCoro::waitFor((*app_)->database().waitUntilIdle());
    delete engine_;
    engine_ = nullptr;
    (*app_)->messenger().clear();
}

// currentItem of the item named navigatorStack, or null when no such item is found.
QQuickItem* TestLibraryRoad::topPage() const {
    QObject* stack = findItem(window_->contentItem(), QStringLiteral("navigatorStack"));
    return stack ? qvariant_cast<QQuickItem*>(stack->property("currentItem")) : nullptr;
}

void TestLibraryRoad::click(QQuickItem* item) {
    QVERIFY(item);
    // A click needs a visible item with a width; QTRY_VERIFY polls until both hold or fails the
    // test.
    QTRY_VERIFY(item->isVisible() && item->width() > 0);
    // No page transition under way.
    QObject* stack = findItem(window_->contentItem(), QStringLiteral("navigatorStack"));
    QTRY_VERIFY(!stack->property("busy").toBool());
    // Settle animations and layouts: the item stays where it is for a while.
    QPointF centre = item->mapToScene(QPointF(item->width() / 2, item->height() / 2));
    // The centre must match on three polls in a row, 40ms apart. A move resets the count, so after
    // a move at the first poll at least four more waits follow.
    for (int stable = 0; stable < 3;) {
        QTest::qWait(40);
        const QPointF now = item->mapToScene(QPointF(item->width() / 2, item->height() / 2));
        stable = now == centre ? stable + 1 : 0;
        centre = now;
    }
    // The click lands on the window at scene coordinates, so it goes to whatever lies on top at
    // that point.
    QTest::mouseClick(window_, Qt::LeftButton, {}, centre.toPoint());
}

void TestLibraryRoad::typeInto(const QString& fieldName, const QString& text) {
    QQuickItem* field = nullptr;
    QTRY_VERIFY((field = findItem(topPage(), fieldName)) != nullptr);
    // The field takes the keyboard focus as soon as it appears.
    QTRY_VERIFY(field->hasActiveFocus());
    // One key click per character, so a search field sees every prefix; toLatin1 limits the text
    // to Latin-1 characters.
    for (QChar c : text)
        QTest::keyClick(window_, c.toLatin1());
    QCOMPARE(field->property("text").toString(), text);
}

// From the library (the first page): search by the article's word and open the one result.
void TestLibraryRoad::openFoundRegulation() {
    auto* nav = (&(*app_)->navigator());
    // Pops back to the library whatever an earlier test left on the stack.
    while (nav->depth() > 1)
        nav->pop();
    QTRY_COMPARE(nav->depth(), 1);
    QQuickItem* homePage = topPage();
    QVERIFY(homePage);
    auto* home = homePage->findChild<HomeScreenState*>(QStringLiteral("homeState"));
    QVERIFY(home);
    // A search left open is closed first, so the next toggle opens a new one.
    if (home->isSearching())
        click(findItem(homePage, QStringLiteral("homeSearchToggle")));
    QTRY_VERIFY(!home->isSearching());
    click(findItem(homePage, QStringLiteral("homeSearchToggle")));
    typeInto(QStringLiteral("homeSearchField"), kArticleWord);
    QCOMPARE(home->searchQuery(), kArticleWord);
    // Only kRegulation holds kArticleWord in an article, so exactly one row is expected.
    QTRY_COMPARE(home->filteredLaws()->count(), 1);
    QCOMPARE(home->filteredLaws()->lawAt(0).id, kRegulation);
    click(findItem(homePage, QStringLiteral("homeLawRow:0")));
    QTRY_COMPARE(nav->depth(), 2);
}

void TestLibraryRoad::fromTheCatalogueToTheLibrary() {
    auto* nav = (&(*app_)->navigator());
    QTRY_COMPARE(nav->depth(), 1);
    QQuickItem* homePage = topPage();
    QCOMPARE(homePage->objectName(), QStringLiteral("homeScreen"));
    auto* home = homePage->findChild<HomeScreenState*>(QStringLiteral("homeState"));
    QVERIFY(home);
    // The request-notice check started after the first frame.
    QTRY_VERIFY(home->notificationTimerActive());

    // The empty library leads to the catalogue.
    QTRY_VERIFY(findItem(homePage, QStringLiteral("emptyState"))->isVisible());
    QCOMPARE(findItem(homePage, QStringLiteral("emptyStateHeading"))->property("text").toString(),
             QStringLiteral("Belum Ada Peraturan Terunduh"));
    click(findItem(homePage, QStringLiteral("emptyStateButton")));
    QTRY_COMPARE(nav->depth(), 2);
    QQuickItem* pustakaPage = topPage();
    QCOMPARE(pustakaPage->objectName(), QStringLiteral("pustakaScreen"));
    auto* catalogue = pustakaPage->findChild<PustakaScreenState*>(QStringLiteral("pustakaState"));
    QVERIFY(catalogue);
    QTRY_VERIFY(!catalogue->isLoading());
    // Six entries is the unfiltered catalogue served from the fixtures.
    QTRY_COMPARE(catalogue->catalogueEntries()->count(), 6);

    // A search, one request per keystroke.
    service_->clearRequests();
    click(findItem(pustakaPage, QStringLiteral("pustakaSearchToggle")));
    typeInto(QStringLiteral("pustakaSearchField"), QStringLiteral("Kearsipan"));
    QTRY_VERIFY(!catalogue->isLoading());
    QTRY_COMPARE(catalogue->catalogueEntries()->count(), 1);
    // (The requests run side by side, so they may reach the service in another order.)
    QStringList searches;
    for (const auto& r : service_->requests("GET", QStringLiteral("/regulations")))
        searches << r.queryValue(QStringLiteral("search")).value_or(QString());
    searches.sort();
    // Nine keystrokes give the nine prefixes of "Kearsipan"; sorting makes the check independent
    // of the order they arrived in.
    QCOMPARE(searches, QStringList({"K", "Ke", "Kea", "Kear", "Kears", "Kearsi", "Kearsip",
                                    "Kearsipa", "Kearsipan"}));

    // The download.
    QQuickItem* row = nullptr;
    QTRY_VERIFY((row = findItem(pustakaPage, QStringLiteral("catalogueRow:") + kRegulation)));
    QQuickItem* action = findItem(row, QStringLiteral("catalogueAction"));
    // The row's action is "download" before the download and turns to "stored" once the database
    // holds it.
    QCOMPARE(action->property("kind").toString(), QStringLiteral("download"));
    click(action);
    QTRY_VERIFY((*app_)->database().isDownloaded(kRegulation));
    QTRY_COMPARE((*app_)->messenger().text(),
                 QStringLiteral("Berhasil diunduh untuk dibaca offline!"));
    QTRY_COMPARE(action->property("kind").toString(), QStringLiteral("stored"));

    // Closing the search brings every entry back; a second download.
    click(findItem(pustakaPage, QStringLiteral("pustakaSearchToggle")));
    QTRY_COMPARE(catalogue->catalogueEntries()->count(), 6);
    QTRY_VERIFY((row = findItem(pustakaPage, QStringLiteral("catalogueRow:uu-contoh-1-2024"))));
    click(findItem(row, QStringLiteral("catalogueAction")));
    QTRY_VERIFY((*app_)->database().isDownloaded(QStringLiteral("uu-contoh-1-2024")));

    // Back in the library: both listed, the article's word finds one, and it opens.
    click(findItem(pustakaPage, QStringLiteral("appBarBack")));
    QTRY_COMPARE(nav->depth(), 1);
    // Both downloaded regulations are listed once back in the library.
    QTRY_COMPARE(home->filteredLaws()->count(), 2);
    QTRY_VERIFY(findItem(homePage, QStringLiteral("homeLawList"))->isVisible());
    openFoundRegulation();
    QCOMPARE(topPage()->objectName(), QStringLiteral("viewerScreen"));
}

// The home screen's own controls on the library of the road: the views, the chips, the disclaimer
// with its link, and the guest's avatar.
void TestLibraryRoad::homeControls() {
    auto* nav = (&(*app_)->navigator());
    // Starts from the library with no search open, so both downloads are listed.
    while (nav->depth() > 1)
        nav->pop();
    QTRY_COMPARE(nav->depth(), 1);
    QQuickItem* homePage = topPage();
    auto* home = homePage->findChild<HomeScreenState*>(QStringLiteral("homeState"));
    if (home->isSearching())
        click(findItem(homePage, QStringLiteral("homeSearchToggle")));
    QTRY_COMPARE(home->filteredLaws()->count(), 2);

    click(findItem(homePage, QStringLiteral("gridViewButton")));
    QTRY_VERIFY(home->isGridView());
    QTRY_VERIFY(findItem(homePage, QStringLiteral("homeLawGrid"))->isVisible());
    QVERIFY(!findItem(homePage, QStringLiteral("homeLawList"))->isVisible());
    // A second card exists because two regulations are downloaded.
    QTRY_VERIFY(findItem(homePage, QStringLiteral("homeLawCard:1")));
    click(findItem(homePage, QStringLiteral("listViewButton")));
    QTRY_VERIFY(!home->isGridView());

    QCOMPARE(home->chipLabels().first(), QStringLiteral("All"));
    QVERIFY(home->chipLabels().contains(QStringLiteral("Undang-Undang")));
    QQuickItem* chip = nullptr;
    QTRY_VERIFY((chip = findItem(homePage, QStringLiteral("homeChip:Undang-Undang"))));
    click(chip);
    QTRY_COMPARE(home->selectedCategory(), QStringLiteral("Undang-Undang"));
    QVERIFY(chip->property("selected").toBool());
    click(findItem(homePage, QStringLiteral("homeChip:All")));
    QTRY_COMPARE(home->selectedCategory(), QStringLiteral("All"));

    QQuickItem* text = findItem(homePage, QStringLiteral("disclaimerText"));
    QVERIFY(!text->isVisible());
    click(findItem(homePage, QStringLiteral("disclaimerHeader")));
    QTRY_VERIFY(text->isVisible());
    QCOMPARE(findItem(homePage, QStringLiteral("portalLink"))->property("text").toString(),
             QStringLiteral("Portal Resmi (JDIHN): https://jdihn.go.id"));
    // The capture starts before the click; the failed launch is checked through its log line.
    test_support::LogCapture log;
    click(findItem(homePage, QStringLiteral("portalLinkArea")));
    QTRY_VERIFY(log.contains(QStringLiteral(
        "Could not launch https://jdihn.go.id: the system could not open the address")));
    // A second click on the header collapses the disclaimer again.
    click(findItem(homePage, QStringLiteral("disclaimerHeader")));

    // A guest's avatar leads to the sign-in screen.
    click(findItem(homePage, QStringLiteral("homeAvatar")));
    QTRY_COMPARE(nav->depth(), 2);
    QCOMPARE(topPage()->objectName(), QStringLiteral("authScreen"));
}

void TestLibraryRoad::seesItsFirstArticleInTheViewer() {
    // Relies on the download made in fromTheCatalogueToTheLibrary.
    QVERIFY((*app_)->database().isDownloaded(kRegulation));
    openFoundRegulation();
    QQuickItem* viewer = topPage();
    QVERIFY(viewer);
    // Pasal 1 of the regulation opens with this sentence.
    const QString firstArticle = QStringLiteral("Dalam Undang-Undang ini yang dimaksud dengan:");
    // The longer timeout leaves room for the viewer to load and lay out the regulation's text.
    QTRY_VERIFY_WITH_TIMEOUT(visibleTextContains(viewer, firstArticle), 10000);
}

QTEST_MAIN(TestLibraryRoad)
#include "tst_library_road.moc"
