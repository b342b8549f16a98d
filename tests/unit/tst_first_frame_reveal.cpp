// The root window's content shows from the second frame on; nothing else of its frames changes.
#include "first_frame_reveal.h"

#include <QQuickItem>
#include <QQuickWindow>
#include <QSignalSpy>
#include <QtTest>

class TestFirstFrameReveal : public QObject {
    Q_OBJECT
private slots:
    void contentShowsFromTheSecondFrame();
    void endsWithTheWindow();
};

void TestFirstFrameReveal::contentShowsFromTheSecondFrame() {
    QQuickWindow window;
    window.resize(200, 100);
    auto* reveal = new FirstFrameReveal(&window);
    auto* child = new QQuickItem(window.contentItem());
    child->setSize({50, 50});
    QCOMPARE(window.contentItem()->opacity(), 0.0);
    QVERIFY(!reveal->contentShown());

    QSignalSpy swapped(&window, &QQuickWindow::frameSwapped);
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    QTRY_VERIFY(reveal->contentShown());
    QCOMPARE(window.contentItem()->opacity(), 1.0);
    // The content's own items keep theirs, and the frame that shows it is drawn after the first
    // (it may have been drawn already).
    QCOMPARE(child->opacity(), 1.0);
    QTRY_VERIFY(swapped.size() >= 2);
}

void TestFirstFrameReveal::endsWithTheWindow() {
    QPointer<FirstFrameReveal> reveal;
    {
        QQuickWindow window;
        reveal = new FirstFrameReveal(&window);
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        QTRY_VERIFY(reveal->contentShown());
    }
    QVERIFY(reveal.isNull());
}

QTEST_MAIN(TestFirstFrameReveal)
#include "tst_first_frame_reveal.moc"
