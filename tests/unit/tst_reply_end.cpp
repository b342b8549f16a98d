// Awaiting a reply's end: the waiting call resumes once, however often the reply says it ended.
#include "service/reply_end.h"

#include <QCoro/QCoroTask>
#include <QtTest>

namespace {

// A reply that ends when told, as many times as told.
class EndingReply : public QNetworkReply {
public:
    EndingReply() { open(QIODevice::ReadOnly); }
    void end() {
        setFinished(true);
        emit finished();
    }
    void abort() override {}

protected:
    qint64 readData(char*, qint64) override { return -1; }
};

QCoro::Task<void> awaitEnd(QNetworkReply* reply, int* resumed) {
    co_await service::ReplyEnd(reply);
    ++*resumed;
}

} // namespace

class TestReplyEnd : public QObject {
    Q_OBJECT
private slots:
    void resumesOnceWhenTheReplyEndsTwice();
    void anEndedReplyIsNotWaitedFor();
};

void TestReplyEnd::resumesOnceWhenTheReplyEndsTwice() {
    EndingReply reply;
    int resumed = 0;
    {
        QCoro::Task<void> call = awaitEnd(&reply, &resumed);
        QCOMPARE(resumed, 0);
        reply.end();
        QCOMPARE(resumed, 1);
        QVERIFY(call.isReady());
    } // the call's frame is gone
    reply.end();
    QCOMPARE(resumed, 1);
}

void TestReplyEnd::anEndedReplyIsNotWaitedFor() {
    EndingReply reply;
    reply.end();
    int resumed = 0;
    QCoro::Task<void> call = awaitEnd(&reply, &resumed);
    QCOMPARE(resumed, 1);
    QVERIFY(call.isReady());
}

QTEST_GUILESS_MAIN(TestReplyEnd)
#include "tst_reply_end.moc"
