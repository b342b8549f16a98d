// The root window's frame pacing: the content shows from the second frame on, and a request for
// a frame made while one is being drawn waits until that one has ended.
#include "frame_pacing.h"

#include <QQuickItem>
#include <QQuickWindow>
#include <QSignalSpy>
#include <QtTest>

namespace {

// Counts the frame requests that reach the window past the pacing (installed before it, so it
// sees what the pacing lets through).
class RequestCounter : public QObject {
public:
    int count = 0;

protected:
    bool eventFilter(QObject*, QEvent* event) override {
        if (event->type() == QEvent::UpdateRequest)
            ++count;
        return false;
    }
};

struct PacedWindow {
    QQuickWindow window;
    RequestCounter requests;
    FramePacing* pacing = nullptr;

    PacedWindow() {
        window.resize(200, 100);
        window.installEventFilter(&requests);
        pacing = new FramePacing(&window);
    }
};

// Waits until the window has drawn nothing for a while: on a loaded machine the frames of its
// showing can come late, and a frame that ends during a test lets held requests go.
void settle(QQuickWindow& window) {
    QSignalSpy swapped(&window, &QQuickWindow::frameSwapped);
    for (int i = 0; i < 50; ++i) {
        swapped.clear();
        QTest::qWait(100);
        if (swapped.isEmpty())
            return;
    }
}

} // namespace

class TestFramePacing : public QObject {
    Q_OBJECT
private slots:
    void contentShowsFromTheSecondFrame();
    void aRequestDuringAFrameWaitsForItsEnd();
    void requestsBetweenFramesGoOnAtOnce();
    void endsWithTheWindow();
};

void TestFramePacing::contentShowsFromTheSecondFrame() {
    PacedWindow w;
    auto* child = new QQuickItem(w.window.contentItem());
    child->setSize({50, 50});
    QCOMPARE(w.window.contentItem()->opacity(), 0.0);
    QVERIFY(!w.pacing->contentShown());

    QSignalSpy swapped(&w.window, &QQuickWindow::frameSwapped);
    w.window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&w.window));
    QTRY_VERIFY(w.pacing->contentShown());
    QCOMPARE(w.window.contentItem()->opacity(), 1.0);
    // The content's own items keep theirs, and the frame that shows it is drawn after the first
    // (it may have been drawn already).
    QCOMPARE(child->opacity(), 1.0);
    QTRY_VERIFY(swapped.size() >= 2);
}

void TestFramePacing::aRequestDuringAFrameWaitsForItsEnd() {
    PacedWindow w;
    w.window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&w.window));
    QTRY_VERIFY(w.pacing->contentShown());
    // Let the window settle: no frame is being drawn from here on but those made below.
    settle(w.window);

    // What the drawing thread says at the start of a frame, then changes while it draws: their
    // requests are held, however many.
    auto* child = new QQuickItem(w.window.contentItem());
    child->setFlag(QQuickItem::ItemHasContents);
    emit w.window.beforeFrameBegin();
    const int before = w.requests.count;
    child->setX(10);
    QTest::qWait(50);
    child->setX(20);
    QTest::qWait(100);
    QCOMPARE(w.requests.count, before);

    // The frame ends: one request is made again, and a frame with the changes follows.
    QSignalSpy swapped(&w.window, &QQuickWindow::frameSwapped);
    emit w.window.afterFrameEnd();
    QTRY_COMPARE(w.requests.count, before + 1);
    QTRY_VERIFY(!swapped.isEmpty());
}

void TestFramePacing::requestsBetweenFramesGoOnAtOnce() {
    PacedWindow w;
    w.window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&w.window));
    QTRY_VERIFY(w.pacing->contentShown());
    settle(w.window);

    const int before = w.requests.count;
    w.window.requestUpdate();
    QTRY_COMPARE(w.requests.count, before + 1);
    // A frame that began and ended with nothing asked in between asks for nothing.
    emit w.window.beforeFrameBegin();
    emit w.window.afterFrameEnd();
    QTest::qWait(100);
    QCOMPARE(w.requests.count, before + 1);
    // The graphics going away ends a frame too: a request held then is made again.
    emit w.window.beforeFrameBegin();
    w.window.requestUpdate();
    QTest::qWait(50);
    QCOMPARE(w.requests.count, before + 1);
    emit w.window.sceneGraphInvalidated();
    QTRY_COMPARE(w.requests.count, before + 2);
}

void TestFramePacing::endsWithTheWindow() {
    QPointer<FramePacing> pacing;
    {
        QQuickWindow window;
        pacing = new FramePacing(&window);
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        QTRY_VERIFY(pacing->contentShown());
    }
    QVERIFY(pacing.isNull());
}

QTEST_MAIN(TestFramePacing)
#include "tst_frame_pacing.moc"
