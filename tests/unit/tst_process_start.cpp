// When the process started, as the system records it: before the first code of the program ran
// (give or take the record's coarse tick), never later than now.
#include "platform/process_start.h"

#include <QtTest>

using namespace std::chrono_literals;
using std::chrono::steady_clock;

namespace {

// Taken while the program's statics are made, just after the process started.
const steady_clock::time_point kStaticsMade = steady_clock::now();

} // namespace

class TestProcessStart : public QObject {
    Q_OBJECT
private slots:
    void startLiesJustBeforeTheProgram();
};

void TestProcessStart::startLiesJustBeforeTheProgram() {
    const std::optional<steady_clock::time_point> started = process_start::time();
    QVERIFY(started);
    QVERIFY(*started <= steady_clock::now());
    // The latest moment of the tick the start fell in: at most one tick (10 ms here, 15.6 ms on
    // Windows) after the statics; the loading of the program's libraries comes before them.
    QVERIFY(*started <= kStaticsMade + 20ms);
    QVERIFY(*started >= kStaticsMade - 5s);
    // Read again, the same moment within the clocks' rounding.
    const std::optional<steady_clock::time_point> again = process_start::time();
    QVERIFY(again);
    const auto apart = *again > *started ? *again - *started : *started - *again;
    QVERIFY(apart < 2ms);
}

QTEST_GUILESS_MAIN(TestProcessStart)
#include "tst_process_start.moc"
