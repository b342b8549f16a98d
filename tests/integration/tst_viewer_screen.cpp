// The viewer screen in the application's window (offscreen): opening it with a regulation,
// scrolling to a far row of the large generated regulation, the row opened at, link taps on
// rendered text, and the page owning its state.
#include "app_window.h"
#include "application.h"
#include "models/law.h"
#include "navigator.h"
#include "providers/settings_provider.h"
#include "regulation_generator.h"
#include "screens/viewer_screen/prepared_viewer_page.h"
#include "screens/viewer_screen/viewer_screen.h"
#include "test_support.h"
#include "viewer_page_probe.h"
#include "widgets/messenger.h"

#include <QColor>
#include <QPropertyAnimation>
#include <QQmlApplicationEngine>
#include <QQmlComponent>
#include <QQuickItem>
#include <QQuickWindow>
#include <QVariantAnimation>
#include <QtTest>

using namespace Qt::StringLiterals;
using test_support::itemsBelow;

namespace {

Law loadFixture(const QString& name) {
    return Law::fromJsonText(
        test_support::readFixture(u"regulations/"_s + name + u".json"_s).toStdString());
}

QQuickItem* firstOfClass(QQuickItem* root, const QString& prefix) {
    for (QQuickItem* item : itemsBelow(root))
        if (QString::fromLatin1(item->metaObject()->className()).startsWith(prefix))
            return item;
    return nullptr;
}

// The first item below root with the object name.
QQuickItem* named(QQuickItem* root, const QString& objectName) {
    return test_support::namedItem(root, objectName);
}

const Law& largeRegulation() {
    static const Law law = Law::fromJson(fixture_gen::largeRegulation());
    return law;
}

} // namespace

class TestViewerScreen : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void cleanupTestCase();
    void init();
    void cleanup();
    void opensAboveTheCurrentScreen();
    void takesTheServicesOfItsPage();
    void scrollsToAFarRow_data();
    void scrollsToAFarRow();
    void landedRowIsHeldUntilTheReaderMoves();
    void opensAtItsRow_data();
    void opensAtItsRow();
    void fixedSectionsAreDrawn_data();
    void fixedSectionsAreDrawn();
    void disclaimerOpensAndCloses();
    void focusBannerLeadsBack_data();
    void focusBannerLeadsBack();
    void outlineDrawerFiltersAndJumps();
    void linkTapOpensTheNamedRegulation();
    void textAndFormulaAreDrawn();
    void pageMadeAheadOpensWhenPushed();
    void pageMadeAheadEndsUnpushed();

private:
    QQuickItem* rowList() const;
    // The row's item while it is built, else nullptr.
    QQuickItem* builtRow(int index) const;
    // The row's top relative to the top of the visible list.
    double topOnScreen(QQuickItem* row) const;
    void waitForPage();
    void popAll();
    // Clicks the middle of an item.
    void click(QQuickItem* item);
    QObject* drawer() const;
    // The list shows its first row at the top (below its padding).
    bool atTop() const;
    // The scroll to the focused row that follows the first frame has run.
    static bool openingScrollEnded(ViewerScreenState* state);
    // Opens the outline drawer with the app bar's menu button.
    void openDrawer();

    std::unique_ptr<test_support::TempHome> home_;
    std::unique_ptr<test_support::TestApplication> app_;
    QQmlApplicationEngine* engine_ = nullptr;
    QQuickWindow* window_ = nullptr;
};

void TestViewerScreen::initTestCase() {
    // The activity log's uploads go nowhere (a closed port on this machine).
    qputenv("KAVORIND_API_BASE_URL", "http://127.0.0.1:9/api");
    home_ = std::make_unique<test_support::TempHome>();
    app_ = std::make_unique<test_support::TestApplication>();
    engine_ = new QQmlApplicationEngine(this);
    (*app_)->provideTo(engine_);
    window_ = test_support::showApplicationWindow(engine_);
    QVERIFY(window_);
}

void TestViewerScreen::cleanupTestCase() {
    delete engine_;
    engine_ = nullptr;
}

void TestViewerScreen::init() {
    // Any complaint of the viewer's QML is a fault.
    QTest::failOnWarning(QRegularExpression(u"screens/viewer_screen/"_s));
}

void TestViewerScreen::cleanup() {
    popAll();
}

void TestViewerScreen::popAll() {
    Navigator* n = (&(*app_)->navigator());
    while (n->depth() > 1)
        n->pop();
    QTRY_COMPARE(n->depth(), 1);
    QTRY_VERIFY(!rowList());
}

QQuickItem* TestViewerScreen::rowList() const {
    return ViewerPageProbe(window_).rowList();
}

QQuickItem* TestViewerScreen::builtRow(int index) const {
    return ViewerPageProbe(window_).builtRow(index);
}

double TestViewerScreen::topOnScreen(QQuickItem* row) const {
    return ViewerPageProbe(window_).topOnScreen(row);
}

void TestViewerScreen::waitForPage() {
    QTRY_VERIFY(ViewerPageProbe(window_).entered());
}

void TestViewerScreen::opensAboveTheCurrentScreen() {
    Navigator* n = (&(*app_)->navigator());
    const int depth = n->depth();
    QPointer<ViewerScreenState> state =
        ViewerScreen::open((*app_)->navigator(), loadFixture(u"pp_upah_minimum_flat"_s));
    QVERIFY(state);
    QTRY_COMPARE(n->depth(), depth + 1);
    waitForPage();
    QObject* page = window_->findChild<QObject*>(u"viewerScreen"_s);
    QVERIFY(page);
    QCOMPARE(state->parent(), page);
    QCOMPARE(page->property("screenState").value<ViewerScreenState*>(), state.data());
    // Leaving the screen removes its messages and ends its state.
    (*app_)->messenger().showText(u"pesan"_s, QColor(), 60000);
    n->pop();
    QTRY_VERIFY(state.isNull());
    QVERIFY(!(*app_)->messenger().visible());
}

void TestViewerScreen::takesTheServicesOfItsPage() {
    // The page gives the state the application's services of its engine: the reader's font size,
    // the marks of the bookmark store and the application's messages.
    SettingsProvider& settings = (*app_)->settings();
    QCoro::waitFor(settings.waitUntilLoaded());
    const double sizeBefore = settings.fontSize();
    const auto restore = qScopeGuard([&] { QCoro::waitFor(settings.setFontSize(sizeBefore)); });
    QCoro::waitFor(settings.setFontSize(18));
    ViewerScreenState* state =
        ViewerScreen::open((*app_)->navigator(), loadFixture(u"pp_upah_minimum_flat"_s));
    QVERIFY(state);
    waitForPage();
    QCOMPARE(state->fontSize(), 18.0);
    const QString node = u"pp36-2024-pasal-4"_s;
    const QModelIndex row = state->rows()->index(state->rows()->indexOfKey(node));
    QVERIFY(row.isValid());
    QVERIFY(!row.data(ViewerRowModel::BookmarkedRole).toBool());
    state->actions()->bookmarkTapped(node);
    QTRY_VERIFY(row.data(ViewerRowModel::BookmarkedRole).toBool());
    QCOMPARE((*app_)->messenger().text(), ProvisionActions::bookmarkAddedText());
    QCoro::waitFor(settings.removeBookmarkById(settings.bookmarks().first().id));
}

void TestViewerScreen::scrollsToAFarRow_data() {
    QTest::addColumn<QString>("key");
    QTest::newRow("a far article") << u"pasal-900"_s;
    QTest::newRow("a paragraph near the end") << u"pasal-999-ayat-3"_s;
    QTest::newRow("back near the top") << u"pasal-3"_s;
}

void TestViewerScreen::scrollsToAFarRow() {
    QFETCH(QString, key);
    ViewerScreenState* state = ViewerScreen::open((*app_)->navigator(), largeRegulation());
    QVERIFY(state);
    waitForPage();
    if (key == u"pasal-3") {
        // From far down.
        QVERIFY(state->scrollToKey(u"pasal-800"_s));
        // After the animation.
        QTRY_VERIFY_WITH_TIMEOUT(
            ViewerPageProbe(window_).rowAtTop(state->rows()->indexOfKey(u"pasal-800"_s)), 5000);
    }
    const int index = state->rows()->indexOfKey(key);
    QVERIFY(index > 0);
    QVERIFY(state->scrollToKey(key));
    // The row is built, and after the animation its top is at the top of the list.
    QTRY_VERIFY_WITH_TIMEOUT(builtRow(index) && qAbs(topOnScreen(builtRow(index))) < 1.0, 5000);
    QQuickItem* row = builtRow(index);
    QVERIFY(row->isVisible() && row->height() > 0);
    QCOMPARE(row->property("index").toInt(), index);
}

// The list rounds its offset to a whole pixel when it lays its rows out again: a row that a
// scroll took to the top is put back there, until the reader moves the list.
void TestViewerScreen::landedRowIsHeldUntilTheReaderMoves() {
    ViewerScreenState* state = ViewerScreen::open((*app_)->navigator(), largeRegulation());
    QVERIFY(state);
    waitForPage();
    const int index = state->rows()->indexOfKey(u"pasal-500"_s);
    QVERIFY(state->scrollToKey(u"pasal-500"_s));
    const ViewerPageProbe probe(window_);
    QTRY_VERIFY_WITH_TIMEOUT(probe.rowAtTop(index), 5000);
    // The animation's last frames.
    QTest::qWait(600);
    QQuickItem* list = probe.rowList();
    const double landed = list->property("contentY").toDouble();
    // Moves of less than a pixel, as the rounding makes, either way.
    for (double by : {0.4, -0.3}) {
        list->setProperty("contentY", landed + by);
        QTRY_COMPARE(list->property("contentY").toDouble(), landed);
    }
    // The reader's move (which the list may round itself), and no hold after it.
    list->setProperty("contentY", landed + 200);
    QTest::qWait(100);
    QVERIFY(qAbs(list->property("contentY").toDouble() - (landed + 200)) < 1.0);
    list->setProperty("contentY", landed + 200.4);
    QTest::qWait(100);
    QVERIFY(qAbs(list->property("contentY").toDouble() - (landed + 200.4)) < 1.0);
}

void TestViewerScreen::opensAtItsRow_data() {
    QTest::addColumn<QString>("focus");
    QTest::addColumn<QString>("mode");
    QTest::addColumn<QString>("rowAtTop");
    QTest::newRow("closing section")
        << u"closing_section"_s << u"document"_s << u"closing_section"_s;
    QTest::newRow("explanation") << u"explanation_header"_s << u"explanation"_s
                                 << u"explanation_header"_s;
    QTest::newRow("a node") << u"pasal-700"_s << u"node"_s << u"pasal-700"_s;
}

void TestViewerScreen::opensAtItsRow() {
    QFETCH(QString, focus);
    QFETCH(QString, mode);
    QFETCH(QString, rowAtTop);
    ViewerScreenState* state = ViewerScreen::open((*app_)->navigator(), largeRegulation(), focus);
    QVERIFY(state);
    QCOMPARE(state->mode(), mode);
    waitForPage();
    const int index = state->rows()->indexOfKey(rowAtTop);
    QVERIFY(index >= 0);
    // At the top of the list, or as close as the end of the list allows.
    QTRY_VERIFY_WITH_TIMEOUT(builtRow(index) != nullptr, 5000);
    QTRY_VERIFY_WITH_TIMEOUT(
        qAbs(topOnScreen(builtRow(index))) < 1.0 || rowList()->property("atYEnd").toBool(), 5000);
}

void TestViewerScreen::fixedSectionsAreDrawn_data() {
    QTest::addColumn<QString>("rowKey");
    QTest::addColumn<QString>("objectName");
    QTest::addColumn<QString>("text");
    QTest::newRow("title") << u"top_title"_s << u"fixedTitle"_s
                           << u"UNDANG-UNDANG REPUBLIK INDONESIA NOMOR 14 TAHUN 2023"_s;
    QTest::newRow("metadata") << u"metadata"_s << u"fixedMetadata"_s
                              << u"DENGAN RAHMAT TUHAN YANG MAHA ESA\n\nPRESIDEN REPUBLIK "
                                 u"INDONESIA,"_s;
    QTest::newRow("promulgation") << u"closing_section"_s << u"closingPromulgation"_s
                                  << u"Agar setiap orang mengetahuinya, memerintahkan "
                                     u"pengundangan Undang-Undang ini dengan penempatannya "
                                     u"dalam LEMBARAN NEGARA REPUBLIK INDONESIA."_s;
    QTest::newRow("gazette") << u"closing_section"_s << u"closingGazette"_s
                             << u"LEMBARAN NEGARA REPUBLIK INDONESIA TAHUN 2023 NOMOR 118"_s;
    QTest::newRow("explanation title")
        << u"explanation_header"_s << u"fixedExplanationTitle"_s
        << u"PENJELASAN\n\nATAS\n\nUNDANG-UNDANG REPUBLIK INDONESIA\nNOMOR 14 TAHUN "
           u"2023\n\nTENTANG\n\nTENTANG KEARSIPAN DIGITAL"_s;
    QTest::newRow("footer") << u"explanation_footer"_s << u"fixedSupplementFooter"_s
                            << u"TAMBAHAN LEMBARAN NEGARA REPUBLIK INDONESIA NOMOR 6902"_s;
}

void TestViewerScreen::fixedSectionsAreDrawn() {
    QFETCH(QString, rowKey);
    QFETCH(QString, objectName);
    QFETCH(QString, text);
    ViewerScreenState* state =
        ViewerScreen::open((*app_)->navigator(), loadFixture(u"uu_kearsipan_digital"_s));
    waitForPage();
    const int index = state->rows()->indexOfKey(rowKey);
    QVERIFY(index >= 0);
    state->scrollToIndex(index);
    QTRY_VERIFY_WITH_TIMEOUT(builtRow(index) != nullptr, 5000);
    QQuickItem* item = named(builtRow(index), objectName);
    QVERIFY(item);
    QCOMPARE(item->property("text").toString(), text);
    QVERIFY(item->isVisible() && item->height() > 0 && item->width() > 0);
}

void TestViewerScreen::disclaimerOpensAndCloses() {
    ViewerScreenState* state =
        ViewerScreen::open((*app_)->navigator(), loadFixture(u"uu_kearsipan_digital"_s));
    QVERIFY(state);
    waitForPage();
    QTRY_VERIFY(builtRow(1));
    QQuickItem* head = named(builtRow(1), u"disclaimerHead"_s);
    QQuickItem* link = named(builtRow(1), u"disclaimerLink"_s);
    QVERIFY(head && link);
    QVERIFY(!link->isVisible());
    const double collapsed = builtRow(1)->height();
    QTest::mouseClick(window_, Qt::LeftButton, {}, head->mapToScene(QPointF(20, 10)).toPoint());
    QTRY_VERIFY(link->isVisible());
    QCOMPARE(link->property("text").toString(), u"Sumber Dokumen Resmi: https://jdihn.go.id/"_s);
    QTRY_VERIFY(builtRow(1)->height() > collapsed);
    QTest::mouseClick(window_, Qt::LeftButton, {}, head->mapToScene(QPointF(20, 10)).toPoint());
    QTRY_VERIFY(!link->isVisible());
}

void TestViewerScreen::focusBannerLeadsBack_data() {
    QTest::addColumn<QString>("focus");
    QTest::addColumn<QString>("line");
    QTest::newRow("a chapter") << u"uu14-2023-bab-1"_s << u"I KETENTUAN UMUM"_s;
    QTest::newRow("explanation") << u"explanation_header"_s
                                 << u"PENJELASAN UU 14/2023 tentang Kearsipan Digital"_s;
    QTest::newRow("no such node") << u"nowhere"_s << QString();
}

void TestViewerScreen::focusBannerLeadsBack() {
    QFETCH(QString, focus);
    QFETCH(QString, line);
    ViewerScreenState* state =
        ViewerScreen::open((*app_)->navigator(), loadFixture(u"uu_kearsipan_digital"_s), focus);
    QVERIFY(state);
    waitForPage();
    QTRY_VERIFY(builtRow(0));
    QCOMPARE(state->rows()->rows().first().type, ViewerRowType::focusHeader);
    QQuickItem* banner = named(builtRow(0), u"focusBanner"_s);
    QVERIFY(banner);
    if (line.isEmpty()) {
        // A focus that matched nothing: the banner draws nothing (the frame's 48 above and below).
        QVERIFY(!banner->isVisible());
        QCOMPARE(builtRow(0)->height(), 96.0);
        return;
    }
    QVERIFY(banner->isVisible());
    QCOMPARE(named(banner, u"focusBannerLine"_s)->property("text").toString(), line);
    QQuickItem* button = named(banner, u"focusBannerShowAll"_s);
    QVERIFY(button);
    // After its first frame the screen scrolls up to the focused row, past the banner: once that
    // scroll has ended the banner is brought back, so the click lands on it at any pace.
    QTRY_VERIFY_WITH_TIMEOUT(openingScrollEnded(state), 5000);
    state->jumpToTop();
    QTRY_VERIFY(atTop());
    QTest::mouseClick(
        window_, Qt::LeftButton, {},
        button->mapToScene(QPointF(button->width() / 2, button->height() / 2)).toPoint());
    QTRY_COMPARE(state->mode(), u"document"_s);
    QCOMPARE(state->rows()->rows().first().type, ViewerRowType::title);
}

void TestViewerScreen::click(QQuickItem* item) {
    QVERIFY(item);
    QTest::mouseClick(window_, Qt::LeftButton, {},
                      item->mapToScene(QPointF(item->width() / 2, item->height() / 2)).toPoint());
}

bool TestViewerScreen::openingScrollEnded(ViewerScreenState* state) {
    const auto* animation = state->findChild<QVariantAnimation*>();
    return animation && animation->state() == QAbstractAnimation::Stopped;
}

bool TestViewerScreen::atTop() const {
    return ViewerPageProbe(window_).atTop();
}

QObject* TestViewerScreen::drawer() const {
    return window_->findChild<QObject*>(u"outlineDrawer"_s);
}

void TestViewerScreen::openDrawer() {
    QVERIFY(drawer());
    // Closed, with its exit transition over.
    QTRY_VERIFY_WITH_TIMEOUT(!drawer()->property("visible").toBool(), 3000);
    click(named(window_->contentItem(), u"viewerOutlineButton"_s));
    QTRY_COMPARE_WITH_TIMEOUT(drawer()->property("position").toDouble(), 1.0, 3000);
}

void TestViewerScreen::outlineDrawerFiltersAndJumps() {
    const Law law = loadFixture(u"uu_kearsipan_digital"_s);
    ViewerScreenState* state = ViewerScreen::open((*app_)->navigator(), law);
    QVERIFY(state);
    waitForPage();
    QCOMPARE(named(window_->contentItem(), u"viewerTitle"_s)->property("text").toString(),
             law.shortTitle);
    // The drawer lies in the window's overlay, beside the content.
    QQuickItem* root = window_->contentItem()->parentItem() ? window_->contentItem()->parentItem()
                                                            : window_->contentItem();

    // Filter: the path to the matching article opens, the other chapters go.
    openDrawer();
    if (QTest::currentTestFailed())
        return;
    click(named(root, u"outlineFilterField"_s));
    for (char c : QByteArrayLiteral("5A"))
        if (c)
            QTest::keyClick(window_, c);
    QTRY_COMPARE(state->outline()->query(), u"5A"_s);
    QTRY_VERIFY(named(root, u"outlineEntry:uu14-2023-pasal-5a"_s));
    QTRY_COMPARE(state->outline()->rows().nodeIds(),
                 (QStringList{u"uu14-2023-bab-3"_s, u"uu14-2023-bab-3-bagian-2"_s,
                              u"uu14-2023-bab-3-bagian-2-paragraf-1"_s, u"uu14-2023-pasal-5a"_s}));

    // An entry: node focus on it, the banner at the top; the drawer closes, the filter stays.
    QQuickItem* entry = named(root, u"outlineEntry:uu14-2023-pasal-5a"_s);
    QTest::mouseClick(
        window_, Qt::LeftButton, {},
        entry->mapToScene(QPointF(entry->width() - 40, entry->height() / 2)).toPoint());
    QTRY_COMPARE(state->mode(), u"node"_s);
    QCOMPARE(state->focusNodeIdText(), u"uu14-2023-pasal-5a"_s);
    QCOMPARE(state->rows()->rows().first().type, ViewerRowType::focusHeader);
    QTRY_VERIFY(builtRow(0) && atTop());
    QVERIFY(state->rows()->indexOfKey(u"uu14-2023-pasal-5a"_s) > 0);
    QVERIFY(state->rows()->indexOfKey(u"uu14-2023-pasal-1"_s) < 0);

    // Opened again: the same filter, the focused entry marked.
    openDrawer();
    if (QTest::currentTestFailed())
        return;
    QCOMPARE(state->outline()->query(), u"5A"_s);
    entry = named(root, u"outlineEntry:uu14-2023-pasal-5a"_s);
    QVERIFY(entry);
    QVERIFY(entry->property("labelBold").toBool());
    QCOMPARE(entry->property("labelColor").value<QColor>(), QColor(u"#448AFF"_s));

    // "PENUTUP" is not listed while the filter matches nothing of the closing section; the clear
    // button lists it again.
    QVERIFY(!named(root, u"outlineClosing"_s)->isVisible());
    click(named(root, u"outlineClearButton"_s));
    QTRY_COMPARE(state->outline()->query(), QString());
    QTRY_VERIFY(named(root, u"outlineClosing"_s)->isVisible());
    // Laid out below each other again, at the end of the list.
    QTRY_VERIFY(named(root, u"outlineExplanation"_s)->y() > named(root, u"outlineClosing"_s)->y());
    QMetaObject::invokeMethod(named(root, u"outlineList"_s), "positionViewAtEnd");
    QTRY_VERIFY(named(root, u"outlineList"_s)->property("atYEnd").toBool());

    // "PENUTUP": the whole document with the closing section at the top (or the end).
    click(named(root, u"outlineClosing"_s));
    QTRY_COMPARE(state->mode(), u"document"_s);
    const int closing = state->rows()->indexOfKey(u"closing_section"_s);
    QVERIFY(closing > 0);
    QTRY_VERIFY_WITH_TIMEOUT(builtRow(closing) && (qAbs(topOnScreen(builtRow(closing))) < 1.0 ||
                                                   rowList()->property("atYEnd").toBool()),
                             5000);

    // "PENJELASAN": the explanation focus from its banner.
    openDrawer();
    if (QTest::currentTestFailed())
        return;
    click(named(root, u"outlineExplanation"_s));
    QTRY_COMPARE(state->mode(), u"explanation"_s);
    QCOMPARE(state->rows()->rows().at(1).key(), u"explanation_header"_s);
    QTRY_VERIFY(builtRow(0) && atTop());

    // "Awal Dokumen (Tampilkan Semua)": the whole document from its title.
    openDrawer();
    if (QTest::currentTestFailed())
        return;
    click(named(root, u"outlineShowAll"_s));
    QTRY_COMPARE(state->mode(), u"document"_s);
    QCOMPARE(state->rows()->rows().first().type, ViewerRowType::title);
    QTRY_VERIFY_WITH_TIMEOUT(builtRow(0) && atTop(), 3000);
    QTRY_COMPARE_WITH_TIMEOUT(drawer()->property("position").toDouble(), 0.0, 3000);
}

void TestViewerScreen::linkTapOpensTheNamedRegulation() {
    // The page made directly, with a state whose navigation the test sees.
    QStringList opened;
    ViewerScreenDependencies deps;
    deps.navigateToTargetRegulation = [&opened](QString id, std::optional<QString> node) {
        opened << id + (node ? u'#' + *node : QString());
    };
    auto* state =
        new ViewerScreenState(ViewerScreen(loadFixture(u"perda_retribusi_sampah"_s)), deps);
    QJSEngine::setObjectOwnership(state, QJSEngine::CppOwnership);
    QQmlComponent component(engine_, ViewerScreen::pageUrl());
    std::unique_ptr<QObject> page(
        component.createWithInitialProperties({{u"screenState"_s, QVariant::fromValue(state)}}));
    QVERIFY2(page, qPrintable(component.errorString()));
    auto* item = qobject_cast<QQuickItem*>(page.get());
    item->setParentItem(window_->contentItem());
    item->setSize(window_->contentItem()->size());
    item->setZ(1000);
    QCOMPARE(state->parent(), page.get());

    const int index = state->rows()->indexOfKey(u"perda-2024-007-pasal-2-ayat-3"_s);
    state->scrollToIndex(index);
    QTRY_VERIFY_WITH_TIMEOUT(builtRow(index) && qAbs(topOnScreen(builtRow(index))) < 1.0, 5000);
    // The link is on the row's paragraph: find its text and click it.
    QQuickItem* edit = firstOfClass(builtRow(index), u"QQuickTextEdit"_s);
    QVERIFY(edit);
    QPointF linkAt;
    for (double y = 2; y < edit->height() && linkAt.isNull(); y += 4) {
        for (double x = 2; x < edit->width(); x += 6) {
            QString link;
            QMetaObject::invokeMethod(edit, "linkAt", Q_RETURN_ARG(QString, link), Q_ARG(qreal, x),
                                      Q_ARG(qreal, y));
            if (!link.isEmpty()) {
                linkAt = QPointF(x, y);
                break;
            }
        }
    }
    QVERIFY(!linkAt.isNull());
    QTest::mouseClick(window_, Qt::LeftButton, {}, edit->mapToScene(linkAt).toPoint());
    QTRY_COMPARE(opened, QStringList{u"uu-2023-014"_s});
    // Plain text opens nothing.
    QTest::mouseClick(window_, Qt::LeftButton, {}, edit->mapToScene(QPointF(4, 4)).toPoint());
    QTest::qWait(100);
    QCOMPARE(opened.size(), 1);
}

void TestViewerScreen::textAndFormulaAreDrawn() {
    ViewerScreenState* state =
        ViewerScreen::open((*app_)->navigator(), loadFixture(u"perda_retribusi_sampah"_s));
    waitForPage();
    const int index = state->rows()->indexOfKey(u"perda-2024-007-pasal-2-ayat-2"_s);
    state->scrollToIndex(index);
    QTRY_VERIFY_WITH_TIMEOUT(builtRow(index) != nullptr, 5000);
    QQuickItem* row = builtRow(index);
    // The formula item sits over its place in the text, and it could be set.
    QQuickItem* formula = firstOfClass(row, u"TexFormula"_s);
    QVERIFY(formula);
    QVERIFY(formula->property("valid").toBool());
    QVERIFY(formula->isVisible());
    QVERIFY(formula->width() > 20);
}

void TestViewerScreen::pageMadeAheadOpensWhenPushed() {
    Navigator* n = (&(*app_)->navigator());
    const int depth = n->depth();
    std::unique_ptr<QQmlComponent> component = ViewerScreen::warm(engine_, QString(), 16);
    auto prepared = std::make_unique<PreparedViewerPage>(
        *n, component.get(), ViewerScreen(largeRegulation(), u"closing_section"_s));
    test_support::LogCapture log;
    const QString opening = u"Logged activity locally: VIEW_REGULATION"_s;
    prepared->start();
    // Made and laid out hidden: its first rows exist, nothing is on the stack, nothing shows,
    // and the opening (its activity entry, its scroll to the row it opens at) waits.
    QTRY_VERIFY_WITH_TIMEOUT(builtRow(0) != nullptr, 5000);
    QQuickItem* list = rowList();
    auto* page = qobject_cast<QQuickItem*>(window_->findChild<QObject*>(u"viewerScreen"_s));
    QVERIFY(page);
    QPointer<QQuickItem> pagePointer(page);
    QCOMPARE(page->opacity(), 0.0);
    QCOMPARE(n->depth(), depth);
    QVERIFY(list->height() > 0);
    auto* state = page->property("screenState").value<ViewerScreenState*>();
    QPointer<ViewerScreenState> statePointer(state);
    QCOMPARE(state->parent(), page);
    QTest::qWait(200);
    const int focused = state->rows()->indexOfKey(u"closing_section"_s);
    QVERIFY(focused > 0);
    QVERIFY(!builtRow(focused));
    QVERIFY(!log.contains(opening));

    QVERIFY(prepared->push());
    QTRY_COMPARE(n->depth(), depth + 1);
    QTRY_COMPARE(page->opacity(), 1.0);
    waitForPage();
    QTRY_VERIFY_WITH_TIMEOUT(ViewerPageProbe(window_).rowAtTop(focused), 5000);
    QVERIFY(log.contains(opening));
    // It follows the window's size as a page the stack made does.
    const QSize size = window_->size();
    window_->resize(size.width() - 100, size.height() - 50);
    QTRY_COMPARE(page->width(), window_->contentItem()->width());
    QTRY_COMPARE(page->height(), window_->contentItem()->height());
    window_->resize(size);
    QTRY_COMPARE(page->width(), window_->contentItem()->width());
    // Pushed once: the prepared object no longer holds it.
    prepared.reset();
    QVERIFY(pagePointer);

    // Leaving the screen ends the page and its state, as a page the stack made.
    n->pop();
    QTRY_VERIFY(pagePointer.isNull());
    QVERIFY(statePointer.isNull());
}

void TestViewerScreen::pageMadeAheadEndsUnpushed() {
    Navigator* n = (&(*app_)->navigator());
    const int depth = n->depth();
    std::unique_ptr<QQmlComponent> component = ViewerScreen::warm(engine_, QString(), 16);
    auto prepared = std::make_unique<PreparedViewerPage>(
        *n, component.get(), ViewerScreen(loadFixture(u"pp_upah_minimum_flat"_s)));
    test_support::LogCapture log;
    prepared->start();
    QTRY_VERIFY(window_->findChild<QObject*>(u"viewerScreen"_s));
    QPointer<QObject> page = window_->findChild<QObject*>(u"viewerScreen"_s);
    prepared.reset();
    QVERIFY(page.isNull());
    QCOMPARE(n->depth(), depth);

    // Dropped while still being made: nothing of it is left.
    prepared =
        std::make_unique<PreparedViewerPage>(*n, component.get(), ViewerScreen(largeRegulation()));
    prepared->start();
    prepared.reset();
    QTest::qWait(100);
    QVERIFY(!window_->findChild<QObject*>(u"viewerScreen"_s));
    // Never shown, never opened.
    QVERIFY(!log.contains(u"Logged activity locally: VIEW_REGULATION"_s));
}

QTEST_MAIN(TestViewerScreen)
#include "tst_viewer_screen.moc"
