// Creation times that never repeat: whatever the clock reads, each time handed out is later, in
// whole units, than the one before, and times refused by the caller are skipped.
#include "utils/creation_clock.h"

#include <QtTest>

namespace {

constexpr qint64 kBase = 1'704'103'200'000'000; // 2024-01-01T10:00:00Z in µs

} // namespace

class TestCreationClock : public QObject {
    Q_OBJECT
private slots:
    void timesNeverRepeat_data();
    void timesNeverRepeat();
};

void TestCreationClock::timesNeverRepeat_data() {
    QTest::addColumn<qint64>("unit");
    QTest::addColumn<QList<qint64>>("readings"); // µs after kBase
    QTest::addColumn<QList<qint64>>("refused");  // µs after kBase that taken() refuses
    QTest::addColumn<QList<qint64>>("expected"); // µs after kBase
    using L = QList<qint64>;
    QTest::newRow("ms: the clock moves on") << qint64(1000) << L{0, 2500} << L{} << L{0, 2500};
    QTest::newRow("ms: one reading three times, then later in the same ms")
        << qint64(1000) << L{120, 120, 120, 1800} << L{} << L{120, 1000, 2000, 3000};
    QTest::newRow("ms: the clock goes back")
        << qint64(1000) << L{5000, 1000} << L{} << L{5000, 6000};
    QTest::newRow("ms: a refused id") << qint64(1000) << L{400} << L{400, 1000} << L{2000};
    QTest::newRow("µs: one reading twice") << qint64(1) << L{7, 7} << L{} << L{7, 8};
    QTest::newRow("µs: refused ids") << qint64(1) << L{7} << L{7, 8} << L{9};
}

void TestCreationClock::timesNeverRepeat() {
    QFETCH(qint64, unit);
    QFETCH(QList<qint64>, readings);
    QFETCH(QList<qint64>, refused);
    QFETCH(QList<qint64>, expected);
    qsizetype read = 0;
    CreationClock clock(unit, [&] {
        return IsoDateTime::fromMicrosecondsSinceEpoch(kBase + readings[read++], true);
    });
    QList<qint64> got;
    for (qsizetype i = 0; i < readings.size(); ++i)
        got << clock.next([&](const IsoDateTime& t) {
                        return refused.contains(t.microsecondsSinceEpoch() - kBase);
                    }).microsecondsSinceEpoch() -
                   kBase;
    QCOMPARE(got, expected);
}

QTEST_GUILESS_MAIN(TestCreationClock)
#include "tst_creation_clock.moc"
