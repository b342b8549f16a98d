// The start's moments as the start-up benchmark reads them: a moment is the first frame after it
// that shows the window's content, not a frame of the background alone.
#include "startup_timing.h"

#include <QLoggingCategory>
#include <QQuickItem>
#include <QQuickWindow>
#include <QSignalSpy>
#include <QtTest>

#include <algorithm>

namespace {

QStringList* seenLines = nullptr;
QtMessageHandler previousHandler = nullptr;

void collect(QtMsgType type, const QMessageLogContext& context, const QString& message) {
    if (seenLines && context.category && qstrcmp(context.category, "kavorind.startup") == 0)
        seenLines->append(message);
    else if (previousHandler)
        previousHandler(type, context, message);
}

// The "viewer first frame" lines written so far.
qsizetype viewerLines(const QStringList& lines) {
    return std::count_if(lines.cbegin(), lines.cend(), [](const QString& l) {
        return l.startsWith(QLatin1String("viewer first frame at "));
    });
}

} // namespace

class TestStartupTiming : public QObject {
    Q_OBJECT
private slots:
    void init();
    void cleanup();
    void aMomentWaitsForAFrameThatShowsTheContent();

private:
    QStringList lines_;
};

void TestStartupTiming::init() {
    lines_.clear();
    seenLines = &lines_;
    QLoggingCategory::setFilterRules(QStringLiteral("kavorind.startup.debug=true"));
    previousHandler = qInstallMessageHandler(collect);
}

void TestStartupTiming::cleanup() {
    qInstallMessageHandler(previousHandler);
    seenLines = nullptr;
    QLoggingCategory::setFilterRules(QString());
}

void TestStartupTiming::aMomentWaitsForAFrameThatShowsTheContent() {
    QQuickWindow window;
    window.resize(200, 100);
    auto* child = new QQuickItem(window.contentItem());
    child->setSize({50, 50});
    // As the root's first frame: the background alone.
    window.contentItem()->setOpacity(0);
    StartupTiming timing;
    timing.watch(&window);
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));

    timing.viewerPushed();
    QSignalSpy swapped(&window, &QQuickWindow::frameSwapped);
    window.update();
    QTRY_VERIFY(swapped.size() >= 1);
    // Frames that show nothing of the content do not count, however many there are.
    window.update();
    QTRY_VERIFY(swapped.size() >= 2);
    QTest::qWait(50);
    QCOMPARE(viewerLines(lines_), 0);

    window.contentItem()->setOpacity(1);
    QTRY_COMPARE(viewerLines(lines_), 1);
    // Reported once.
    window.update();
    QTRY_VERIFY(swapped.size() >= 4);
    QTest::qWait(50);
    QCOMPARE(viewerLines(lines_), 1);
}

QTEST_MAIN(TestStartupTiming)
#include "tst_startup_timing.moc"
