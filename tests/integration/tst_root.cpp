// The application root: window, named routes, the session-ended dialog and the theme.
#include "app_routes.h"
#include "application.h"
#include "my_app_state.h"
#include "navigator.h"
#include "providers/settings_provider.h"
#include "test_support.h"
#include "theme_state.h"

#include <QCoro/QCoroTask>
#include <QQmlApplicationEngine>
#include <QQuickItem>
#include <QQuickWindow>
#include <QSignalSpy>
#include <QtTest>

// The slots run in declaration order against one application and window built in initTestCase;
// init resets the navigator and the session dialog before each case.
class TestRoot : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void cleanupTestCase();
    void init();
    void firstRouteIsHome();
    void everyRouteOpens_data();
    void everyRouteOpens();
    void signInRoutesOpenTheSameScreen();
    void sessionDialogShowsOnceAtATime();
    void signInAgainLeavesFirstRouteBeneath();
    void sessionDialogNeedsANavigator();
    void dialogContentAddsTheOneDeviceRule();
    void themeFollowsTheSettingBeforeItIsWritten();

private:
    QObject* stack() const;
    QVariant topRouteName() const;
    QObject* sessionDialog() const;

    // Constructed before the application in initTestCase.
    std::unique_ptr<test_support::TempHome> home_;
    std::unique_ptr<test_support::TestApplication> app_;
    // Owned by this object as its parent, but deleted explicitly in cleanupTestCase so the engine
    // is gone before app_ and home_ are destroyed.
    QQmlApplicationEngine* engine_ = nullptr;
    QQuickWindow* window_ = nullptr;
    MyAppState* appState_ = nullptr;
};

void TestRoot::initTestCase() {
    home_ = std::make_unique<test_support::TempHome>();
    app_ = std::make_unique<test_support::TestApplication>();
    engine_ = new QQmlApplicationEngine(this);
    (*app_)->provideTo(engine_);
    engine_->addImportPath(QStringLiteral("qrc:/qt/qml"));
    engine_->load(QUrl(QStringLiteral("qrc:/qt/qml/Kavorind/MyApp.qml")));
    QCOMPARE(engine_->rootObjects().size(), 1);
    window_ = qobject_cast<QQuickWindow*>(engine_->rootObjects().first());
    QVERIFY(window_);
    // Found by object name under the window, so the QML root must set that name on its state
    // object.
    appState_ = window_->findChild<MyAppState*>(QStringLiteral("appState"));
    QVERIFY(appState_);
    window_->show();
    QVERIFY(QTest::qWaitForWindowExposed(window_));
}

void TestRoot::cleanupTestCase() {
    delete engine_;
    engine_ = nullptr;
}

void TestRoot::init() {
    // Every case starts from the first route alone, with no dialog open.
    auto* n = (&(*app_)->navigator());
    // Pops down to depth 1 and never pops the first route; QTRY then waits for the stack to
    // settle.
    while (n->depth() > 1)
        n->pop();
    QTRY_COMPARE(n->depth(), 1);
    // The dialog may not exist yet, so it is only closed when found and visible.
    if (auto* d = sessionDialog(); d && d->property("visible").toBool()) {
        QMetaObject::invokeMethod(d, "close");
        QTRY_VERIFY(!d->property("visible").toBool());
    }
}

QObject* TestRoot::stack() const {
    return window_->findChild<QObject*>(QStringLiteral("navigatorStack"));
}

QVariant TestRoot::topRouteName() const {
    auto* top = qvariant_cast<QObject*>(stack()->property("currentItem"));
    return top ? top->objectName() : QVariant();
}

QObject* TestRoot::sessionDialog() const {
    return window_->findChild<QObject*>(QStringLiteral("sessionEndedDialog"));
}

void TestRoot::firstRouteIsHome() {
    QCOMPARE((*app_)->navigator().depth(), 1);
    // There are 13 route names, and the home route "/" comes first; everyRouteOpens_data relies on
    // this list.
    QCOMPARE(app_routes::routeNames().size(), 13);
    QCOMPARE(app_routes::routeNames().first(), QStringLiteral("/"));
}

void TestRoot::everyRouteOpens_data() {
    QTest::addColumn<QString>("route");
    // Skips "/" because init already leaves it as the only route; each other route becomes a row
    // named after itself.
    for (const QString& r : app_routes::routeNames())
        if (r != QLatin1String("/"))
            QTest::newRow(qPrintable(r)) << r;
}

void TestRoot::everyRouteOpens() {
    QFETCH(QString, route);
    auto* n = (&(*app_)->navigator());
    QVERIFY(n->pushNamed(route));
    // Depth 2 means the pushed route sits directly on the first route left by init.
    QTRY_COMPARE(n->depth(), 2);
    // The route's own screen, built from its page of the module.
    QString screen;
    for (const app_routes::Route& r : app_routes::appRoutes())
        if (route == QLatin1String(r.name))
            screen = QLatin1String(r.screen);
    auto* top = qvariant_cast<QObject*>(stack()->property("currentItem"));
    QVERIFY(top);
    // A screen built from a QML file has a class name made from its type name, an underscore and a
    // generated suffix. For screen Foo that gives Foo_ followed by the suffix. If no route
    // matched, screen stays empty and the check becomes a prefix of just "_".
    QVERIFY2(QString::fromLatin1(top->metaObject()->className()).startsWith(screen + u'_'),
             top->metaObject()->className());
}

void TestRoot::signInRoutesOpenTheSameScreen() {
    // Three sign-in names share one page; an unknown name gives an empty URL and pushNamed refuses
    // it.
    const QUrl page = app_routes::pageFor(QStringLiteral("/auth"));
    QCOMPARE(app_routes::pageFor(QStringLiteral("/login")), page);
    QCOMPARE(app_routes::pageFor(QStringLiteral("/register")), page);
    QVERIFY(app_routes::pageFor(QStringLiteral("/nowhere")).isEmpty());
    QVERIFY(!(*app_)->navigator().pushNamed(QStringLiteral("/nowhere")));
}

void TestRoot::sessionDialogShowsOnceAtATime() {
    // Counts the requests to show the dialog; a second session end while it is showing must not
    // add one.
    QSignalSpy opened(appState_, &MyAppState::openSessionDialog);
    appState_->showSessionTerminatedDialog(QStringLiteral("Sesi berakhir."));
    QVERIFY(appState_->dialogShowing());
    QTRY_VERIFY(sessionDialog()->property("visible").toBool());
    appState_->showSessionTerminatedDialog(QStringLiteral("Lagi."));
    QCOMPARE(opened.size(), 1);

    // A tap outside does not close it.
    QTest::mouseClick(window_, Qt::LeftButton, {}, QPoint(5, 5));
    QTest::qWait(50);
    QVERIFY(sessionDialog()->property("visible").toBool());

    // Closed by any means, a further session end shows a new one.
    QMetaObject::invokeMethod(sessionDialog(), "close");
    QTRY_VERIFY(!appState_->dialogShowing());
    appState_->showSessionTerminatedDialog(QStringLiteral("Ketiga."));
    QCOMPARE(opened.size(), 2);
    QTRY_VERIFY(sessionDialog()->property("visible").toBool());
}

void TestRoot::signInAgainLeavesFirstRouteBeneath() {
    auto* n = (&(*app_)->navigator());
    n->pushNamed(QStringLiteral("/pustaka"));
    n->pushNamed(QStringLiteral("/settings"));
    QTRY_COMPARE(n->depth(), 3);
    // Opened with two routes pushed, giving depth 3, so the test can check what sign-in-again
    // leaves beneath.
    appState_->showSessionTerminatedDialog(QStringLiteral("x"));
    QTRY_VERIFY(sessionDialog()->property("visible").toBool());

    QSignalSpy pushed(n, &Navigator::routePushed);
    auto* button = window_->findChild<QQuickItem*>(QStringLiteral("signInAgainButton"));
    QVERIFY(button);
    QTRY_VERIFY(button->isVisible() && button->width() > 0);
    QMetaObject::invokeMethod(button, "clicked");
    // Depth 2 with exactly one push of "/login" shows the stack was cut back to the first route
    // before the sign-in route was pushed.
    QTRY_COMPARE(n->depth(), 2);
    QCOMPARE(pushed.size(), 1);
    QCOMPARE(pushed.first().first().toString(), QStringLiteral("/login"));
    QVERIFY(!appState_->dialogShowing());
    QTRY_VERIFY(!sessionDialog()->property("visible").toBool());

    // Pops the sign-in route so depth returns to 1.
    n->pop();
    QTRY_COMPARE(n->depth(), 1);
}

void TestRoot::sessionDialogNeedsANavigator() {
    auto* n = (&(*app_)->navigator());
    QObject* host = stack();
    // With the stack detached the navigator has no host, and showSessionTerminatedDialog emits
    // nothing and leaves dialogShowing false; attach restores it for later cases.
    n->detach(host);
    QSignalSpy opened(appState_, &MyAppState::openSessionDialog);
    appState_->showSessionTerminatedDialog(QStringLiteral("x"));
    QCOMPARE(opened.size(), 0);
    QVERIFY(!appState_->dialogShowing());
    n->attach(host);
}

void TestRoot::dialogContentAddsTheOneDeviceRule() {
    // The message is followed by a blank line and then the fixed one-device rule.
    QCOMPARE(MyAppState::dialogContent(QStringLiteral("Pesan.")),
             QStringLiteral("Pesan.\n\nUntuk menjaga privasi dan integritas data, satu akun hanya "
                            "dapat aktif pada 1 perangkat dalam 1 waktu."));
    QCOMPARE(MyAppState::dialogTitle(), QStringLiteral("Sesi Telah Berakhir"));
}

void TestRoot::themeFollowsTheSettingBeforeItIsWritten() {
    auto* settings = (&(*app_)->settings());
    // Waits for the stored settings to load so the starting "system" mode is the loaded value.
    QCoro::waitFor(settings->waitUntilLoaded());
    auto* theme = &(*app_)->theme();
    QCOMPARE(theme->dark(), false); // "system", and no desktop portal here
    auto task = settings->setThemeMode(ThemePreference::dark);
    // Checked before awaiting the task: the theme follows the new mode as soon as it is set, not
    // when the write finishes.
    QVERIFY(theme->dark()); // notified before the write completes
    QCoro::waitFor(std::move(task));
    QCOMPARE(theme->appBarBackground(), QColor(0xFF212121));
    QCoro::waitFor(settings->setThemeMode(ThemePreference::light));
    QVERIFY(!theme->dark());
    QCOMPARE(theme->appBarBackground(), QColor(0xFF673AB7));
    // Returns to "system", which here again gives a light theme.
    QCoro::waitFor(settings->setThemeMode(ThemePreference::system));
    QVERIFY(!theme->dark());
}

QTEST_MAIN(TestRoot)
#include "tst_root.moc"
