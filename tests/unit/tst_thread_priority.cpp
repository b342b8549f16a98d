// Background work yields the processor to the interface: a pool thread that asks for it runs
// below the UI thread's priority, once, and no other thread changes.
#include "platform/thread_priority.h"

#include <QThread>
#include <QtTest>

#if defined(__linux__)
#include <sys/resource.h>
#include <sys/syscall.h>
#include <unistd.h>
#endif

namespace {

#if defined(__linux__)
int niceOfThisThread() {
    return getpriority(PRIO_PROCESS, static_cast<id_t>(syscall(SYS_gettid)));
}
#endif

} // namespace

class TestThreadPriority : public QObject {
    Q_OBJECT
private slots:
    void aBackgroundThreadRunsBelowTheInterface();
};

void TestThreadPriority::aBackgroundThreadRunsBelowTheInterface() {
#if defined(__linux__)
    const int interfaceNice = niceOfThisThread();
    int before = 0;
    int after = 0;
    int again = 0;
    QThread* worker = QThread::create([&] {
        before = niceOfThisThread();
        thread_priority::yieldToInterface();
        after = niceOfThisThread();
        thread_priority::yieldToInterface();
        again = niceOfThisThread();
    });
    worker->start();
    QVERIFY(worker->wait(10000));
    delete worker;
    QCOMPARE(before, interfaceNice);
    // Lower than the interface's, unless the whole program already runs that low.
    QVERIFY2(after > interfaceNice || interfaceNice >= 5,
             qPrintable(QStringLiteral("%1 -> %2").arg(before).arg(after)));
    // Once: a second call leaves it where it is.
    QCOMPARE(again, after);
    // The calling thread's own priority is the only one that changed.
    QCOMPARE(niceOfThisThread(), interfaceNice);
#else
    QSKIP("thread nice values are a Linux notion");
#endif
}

QTEST_MAIN(TestThreadPriority)
#include "tst_thread_priority.moc"
