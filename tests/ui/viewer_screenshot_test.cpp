// The viewer as a user sees it, compared with reference pictures (reference_pictures.h): the
// fixture regulation with a lettered list, superscripts (m², m³), a formula and an open
// explanation box, in the light and in the dark theme, at the top of the articles and at the
// explanation part; the closing section with its signatures; the top of a document with the
// disclaimer open; the open outline drawer.
#include "app_window.h"
#include "application.h"
#include "models/law.h"
#include "navigator.h"
#include "providers/annotations_provider.h"
#include "providers/folders_provider.h"
#include "providers/settings_provider.h"
#include "reference_pictures.h"
#include "screens/viewer_screen/viewer_screen.h"
#include "test_support.h"
#include "theme_state.h"
#include "viewer_page_probe.h"

#include <QQmlApplicationEngine>
#include <QQuickItem>
#include <QQuickWindow>
#include <QtTest>

class TestViewerScreenshot : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void cleanupTestCase();
    void cleanup();
    void shots_data();
    void shots();

private:
    std::unique_ptr<test_support::TempHome> home_;
    std::unique_ptr<test_support::TestApplication> app_;
    QQmlApplicationEngine* engine_ = nullptr;
    QQuickWindow* window_ = nullptr;
};

void TestViewerScreenshot::initTestCase() {
    // Any complaint of the viewer's QML is a fault.
    QTest::failOnWarning(QRegularExpression(QStringLiteral("screens/viewer_screen/")));
    home_ = std::make_unique<test_support::TempHome>();
    app_ = std::make_unique<test_support::TestApplication>();
    engine_ = new QQmlApplicationEngine(this);
    (*app_)->provideTo(engine_);
    window_ = test_support::showApplicationWindow(engine_);
    QVERIFY(window_);
    // The reading style and the marks are the stores' before the first picture.
    QCoro::waitFor((*app_)->settings().waitUntilLoaded());
    QCoro::waitFor((*app_)->annotations().waitUntilLoaded());
    QCoro::waitFor((*app_)->folders().waitUntilLoaded());
}

void TestViewerScreenshot::cleanupTestCase() {
    delete engine_;
    engine_ = nullptr;
}

void TestViewerScreenshot::cleanup() {
    test_support::backToTheFirstRoute(window_, (*app_)->navigator());
}

void TestViewerScreenshot::shots_data() {
    QTest::addColumn<QString>("theme");
    QTest::addColumn<QString>("rowKey");
    QTest::addColumn<QString>("file");
    // "drawer": the outline drawer open, every entry unfolded; "disclaimer": its card open.
    QTest::addColumn<QString>("extra");
    QTest::addColumn<QString>("fixture");
    const QString perda = QStringLiteral("perda_retribusi_sampah");
    QTest::newRow("light, articles") << "light"
                                     << "perda-2024-007-bab-2"
                                     << "viewer-light.png" << QString() << perda;
    QTest::newRow("dark, articles") << "dark"
                                    << "perda-2024-007-bab-2"
                                    << "viewer-dark.png" << QString() << perda;
    QTest::newRow("light, explanation") << "light"
                                        << "explanation_umum"
                                        << "viewer-light-explanation.png" << QString() << perda;
    QTest::newRow("dark, explanation") << "dark"
                                       << "explanation_umum"
                                       << "viewer-dark-explanation.png" << QString() << perda;
    // Three additional signatories, the middle one not an object.
    QTest::newRow("light, closing")
        << "light"
        << "closing_section"
        << "viewer-light-closing.png" << QString() << "perpres_perubahan_arsip";
    QTest::newRow("dark, closing")
        << "dark"
        << "closing_section"
        << "viewer-dark-closing.png" << QString() << "uu_kearsipan_digital";
    QTest::newRow("light, disclaimer") << "light"
                                       << "top_title"
                                       << "viewer-light-disclaimer.png"
                                       << "disclaimer"
                                       << "uu_kearsipan_digital";
    QTest::newRow("light, drawer") << "light"
                                   << "top_title"
                                   << "viewer-light-drawer.png"
                                   << "drawer"
                                   << "uu_kearsipan_digital";
    QTest::newRow("dark, drawer") << "dark"
                                  << "top_title"
                                  << "viewer-dark-drawer.png"
                                  << "drawer"
                                  << "uu_kearsipan_digital";
}

void TestViewerScreenshot::shots() {
    QFETCH(QString, theme);
    QFETCH(QString, rowKey);
    QFETCH(QString, file);
    QFETCH(QString, extra);
    QFETCH(QString, fixture);

    (*app_)->settings().changeThemeMode(theme);
    QTRY_COMPARE((*app_)->theme().dark(), theme == u"dark");

    const Law law = Law::fromJsonText(test_support::readFixture(QStringLiteral("regulations/") +
                                                                fixture + QStringLiteral(".json"))
                                          .toStdString());
    ViewerScreenState* state = ViewerScreen::open((*app_)->navigator(), law);
    QVERIFY(state);
    QPointer<ViewerScreenState> guard(state);
    const ViewerPageProbe page(window_);
    // The page's entrance, then the first paragraph's explanation opened.
    QTRY_VERIFY(page.entered());
    state->toggleExplanation(QStringLiteral("perda-2024-007-pasal-2-ayat-1"));
    QVERIFY(state->scrollToKey(rowKey));
    QTRY_VERIFY_WITH_TIMEOUT(page.rowAtTop(state->rows()->indexOfKey(rowKey)), 10000);
    if (extra == u"drawer") {
        state->outline()->expandAll();
        // The drawer of this page (one of a page that went may not have been deleted yet).
        QObject* drawer = state->parent()->findChild<QObject*>(QStringLiteral("outlineDrawer"));
        QVERIFY(drawer);
        QMetaObject::invokeMethod(drawer, "open");
        QTRY_COMPARE(drawer->property("position").toDouble(), 1.0);
    } else if (extra == u"disclaimer") {
        auto* pageItem = qobject_cast<QQuickItem*>(state->parent());
        QQuickItem* head = test_support::namedItem(pageItem, QStringLiteral("disclaimerHead"));
        QVERIFY(head);
        QTest::mouseClick(window_, Qt::LeftButton, {},
                          head->mapToScene(QPointF(20, head->height() / 2)).toPoint());
        QTRY_VERIFY(
            test_support::namedItem(pageItem, QStringLiteral("disclaimerLink"))->isVisible());
    }

    // No pointer over the page: nothing shows as hovered.
    QTest::mouseMove(window_, QPoint(400, 30));
    KAVORIND_VERIFY_PICTURE(window_, file);

    // Back to the first route for the next picture.
    if (QObject* drawer = state->parent()->findChild<QObject*>(QStringLiteral("outlineDrawer")))
        QMetaObject::invokeMethod(drawer, "close");
    (*app_)->navigator().pop();
    QTRY_VERIFY(guard.isNull());
}

QTEST_MAIN(TestViewerScreenshot)
#include "viewer_screenshot_test.moc"
