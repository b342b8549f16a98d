// Links in the running application: the helper of the application on the root's navigator, the
// summary page it pushes, the full text replacing the summary with the viewer, the waiting
// indicator of a fetched viewer link, and the start-up registration.
#include "fake_service.h"

#include "app_window.h"
#include "application.h"
#include "links/deep_link_helper.h"
#include "navigator.h"
#include "platform/url_scheme_registration.h"
#include "providers/auth_provider.h"
#include "providers/database_provider.h"
#include "screens/summary_screen/summary_screen.h"
#include "screens/viewer_screen/viewer_screen.h"
#include "service/service_client.h"
#include "test_support.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QQmlApplicationEngine>
#include <QQuickItem>
#include <QQuickWindow>
#include <QtTest>

#include <memory>

using namespace std::chrono_literals;

namespace {

// Builds the JSON of a regulation the fake service can serve. It has one article node, and its
// short title equals its title.
boost::json::object regulation(const char* id, const char* title) {
    boost::json::object r;
    r["id"] = id;
    r["title"] = title;
    r["short_title"] = title;
    r["jenis_peraturan"] = "Undang-Undang";
    r["tahun"] = "2020";
    r["nodes_flat"] = boost::json::array{boost::json::object{
        {"id", "p1"}, {"type", "PASAL"}, {"number", "Pasal 1"}, {"content", "Isi."}, {"order", 1}}};
    return r;
}

} // namespace

// Runs every test function against one shared application window that talks to the fake service.
// Each test starts from the root page, and `cleanupTestCase` tears things down in a set order.
class TestDeepLinkRoot : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void cleanupTestCase();
    void init();
    void startupRegistersAndRoutesTheArgument();
    void previewLinkThenFullText();
    void viewerLinkWaitsBehindTheSpinner();

private:
    QObject* stack() const;
    QObject* topPage() const;
    QObject* waitingPopup() const;

    // These are made once in `initTestCase` and live until the test object is destroyed, after
    // `cleanupTestCase` has deleted the engine.
    std::unique_ptr<test_support::TempHome> home_;
    std::unique_ptr<test_support::TestApplication> app_;
    std::unique_ptr<fake_service::FakeService> service_;
    QQmlApplicationEngine* engine_ = nullptr;
    QQuickWindow* window_ = nullptr;
};

void TestDeepLinkRoot::initTestCase() {
    home_ = std::make_unique<test_support::TempHome>();
    app_ = std::make_unique<test_support::TestApplication>();
    service_ = std::make_unique<fake_service::FakeService>();
    service_->addRegulation(regulation("uu-11-2020", "Cipta Kerja"));
    service_->addRegulation(regulation("uu-2-2021", "Otonomi Khusus"));
    // Points the API base address at the fake service's URL before the engine and window are made.
    qputenv("KAVORIND_API_BASE_URL", service_->baseUrl().toUtf8());
    engine_ = new QQmlApplicationEngine(this);
    (*app_)->provideTo(engine_);
    window_ = test_support::showApplicationWindow(engine_);
    QVERIFY(window_);
    // Lets the database settle before any test function runs, so the first test does not race
    // start-up work.
    QCoro::waitFor((*app_)->database().waitUntilIdle());
}

void TestDeepLinkRoot::cleanupTestCase() {
    // The viewers logged their opening: let the uploads of those entries end before the service
    // goes (an upload still under way at exit would leave its work unfinished).
    auto* auth = (&(*app_)->auth());
    // Each retry of the comma expression first waits for the pending logs to sync, then checks
    // that no client call is still under way. It keeps retrying for up to 10 seconds.
    QTRY_VERIFY_WITH_TIMEOUT((QCoro::waitFor(auth->syncPendingLogs()),
                              !test_support::hasCallsUnderWay((*app_)->client())),
                             10000);
    QCoro::waitFor((*app_)->database().waitUntilIdle());
    // The engine is a child of this object, so it would otherwise go only in `~QObject`, after the
    // application and service members. Deleting it here makes it go first.
    delete engine_;
    engine_ = nullptr;
}

// Pops back to the root page so each test starts at depth 1. `QTRY_COMPARE` waits until the depth
// settles there.
void TestDeepLinkRoot::init() {
    auto* n = (&(*app_)->navigator());
    while (n->depth() > 1)
        n->pop();
    QTRY_COMPARE(n->depth(), 1);
}

// Finds the stack by its object name. `topPage` dereferences the result without a null check.
QObject* TestDeepLinkRoot::stack() const {
    return window_->findChild<QObject*>(QStringLiteral("navigatorStack"));
}

QObject* TestDeepLinkRoot::topPage() const {
    return stack()->property("currentItem").value<QObject*>();
}

// Finds the waiting popup by its object name. The viewer-link test reads its `visible` property.
QObject* TestDeepLinkRoot::waitingPopup() const {
    return window_->findChild<QObject*>(QStringLiteral("deepLinkWaiting"));
}

// The platform arguments come before the link, and only the link leads to a route. Depth 2 means
// exactly one page was pushed above the root.
void TestDeepLinkRoot::startupRegistersAndRoutesTheArgument() {
    DeepLinkHelper* helper = (&(*app_)->links());
    QCoro::waitFor(helper->initialize({QStringLiteral("-platform"), QStringLiteral("xcb"),
                                       QStringLiteral("kavorind://settings")}));
    // The desktop entry names this program; a test writes it into its own data folder.
    QFile entry(QDir(home_->dataDir())
                    .filePath(QStringLiteral("applications/") +
                              url_scheme_registration::desktopEntryFileName()));
    QVERIFY(entry.open(QIODevice::ReadOnly));
    QCOMPARE(QString::fromUtf8(entry.readAll()),
             url_scheme_registration::desktopEntryText(QCoreApplication::applicationFilePath()));
    // Waited for with `QTRY_COMPARE` because the link is routed after a delay, not during
    // `initialize`.
    QTRY_COMPARE((*app_)->navigator().depth(), 2);
}

// A preview link pushes the summary screen. Opening the full text then swaps in the viewer at the
// same depth and stores the regulation.
void TestDeepLinkRoot::previewLinkThenFullText() {
    auto* n = (&(*app_)->navigator());
    (*app_)->links().handleUri(QUrl(QStringLiteral("kavorind://preview/uu-11-2020")));
    QTRY_COMPARE(n->depth(), 2);
    QObject* page = topPage();
    QCOMPARE(page->objectName(), QStringLiteral("summaryScreen"));
    auto* state = page->property("screenState").value<SummaryScreenState*>();
    QVERIFY(state);
    QCOMPARE(state->regulationId(), QStringLiteral("uu-11-2020"));
    QTRY_VERIFY(state->hasSummary());
    QCOMPARE(state->title(), QStringLiteral("Cipta Kerja"));

    state->startOpenFullText();
    // The viewer takes the summary's place; going back returns to the first route.
    QTRY_COMPARE(topPage()->objectName(), QStringLiteral("viewerScreen"));
    QCOMPARE(n->depth(), 2);
    auto* viewer = topPage()->property("screenState").value<ViewerScreenState*>();
    QVERIFY(viewer);
    QCOMPARE(viewer->lawId(), QStringLiteral("uu-11-2020"));
    // Opening through the summary stores the regulation, unlike the fetched viewer link in the
    // next test.
    QVERIFY((*app_)->database().isDownloaded(QStringLiteral("uu-11-2020")));
}

void TestDeepLinkRoot::viewerLinkWaitsBehindTheSpinner() {
    // Only the first GET of this regulation is delayed by 400 ms, which keeps the waiting popup up
    // long enough to be observed.
    service_->script("GET", QStringLiteral("/regulations/uu-2-2021"),
                     fake_service::Reply::delayed(400ms).once());
    (*app_)->links().handleUri(
        QUrl(QStringLiteral("kavorind://viewer/uu-2-2021?focus=closing_section")));
    // The popup shows while the fetch runs. The viewer appears and the popup hides in that order.
    QTRY_VERIFY(waitingPopup()->property("visible").toBool());
    QTRY_COMPARE(topPage()->objectName(), QStringLiteral("viewerScreen"));
    QTRY_VERIFY(!waitingPopup()->property("visible").toBool());
    auto* viewer = topPage()->property("screenState").value<ViewerScreenState*>();
    QVERIFY(viewer);
    QCOMPARE(viewer->lawId(), QStringLiteral("uu-2-2021"));
    // The link's `focus` query parameter becomes the viewer's focused node id.
    QCOMPARE(viewer->screen().focusedNodeId(),
             std::optional<QString>(QStringLiteral("closing_section")));
    // A fetched regulation is not stored.
    QVERIFY(!(*app_)->database().isDownloaded(QStringLiteral("uu-2-2021")));
}

// Builds the test `main`, which runs the slots above in declaration order with `init` before each
// one.
QTEST_MAIN(TestDeepLinkRoot)
#include "tst_deep_link_root.moc"
