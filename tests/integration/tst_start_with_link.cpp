// The start of the application with a link among its arguments: the root window is handed to the
// host once the link has been routed, so that its first frame holds the link's screen.
#include "application.h"
#include "navigator.h"
#include "test_support.h"

#include <QCoro/QCoroTask>
#include <QWindow>
#include <QtTest>

class TestStartWithLink : public QObject {
    Q_OBJECT
private slots:
    void windowWaitsForTheStartLink_data();
    void windowWaitsForTheStartLink();
};

void TestStartWithLink::windowWaitsForTheStartLink_data() {
    QTest::addColumn<QString>("argument"); // empty: none
    QTest::addColumn<int>("depth");        // of the navigator when the window is handed on
    QTest::newRow("no link") << "" << 1;
    QTest::newRow("a screen's link") << "kavorind://pustaka" << 2;
    // Not stored: the window shows with the waiting indicator while the service is asked.
    QTest::newRow("a regulation to fetch") << "kavorind://viewer/uu-tidak-ada" << 1;
}

void TestStartWithLink::windowWaitsForTheStartLink() {
    QFETCH(QString, argument);
    QFETCH(int, depth);
    test_support::TempHome home;
    // The process starts now: its link is routed once the root has been made.
    Application::Options options = Application::Options::fromEnvironment();
    const auto started = std::chrono::steady_clock::now();
    options.processStart = [started] {
        return std::optional(started);
    };
    test_support::TestApplication app(std::move(options));
    QWindow* ready = nullptr;
    int depthWhenReady = -1;
    Application::RootCallbacks callbacks;
    callbacks.ready = [&](QWindow* window) {
        ready = window;
        depthWhenReady = app->navigator().depth();
    };
    callbacks.failed = [](const QString& message) {
        QFAIL(qPrintable(message));
    };
    QStringList args;
    if (!argument.isEmpty())
        args << argument;
    QCoro::waitFor(app->start(args, callbacks));
    QTRY_VERIFY_WITH_TIMEOUT(ready, 10000);
    QCOMPARE(depthWhenReady, depth);
    QCOMPARE(app->navigator().depth(), depth);
}

QTEST_MAIN(TestStartWithLink)
#include "tst_start_with_link.moc"
