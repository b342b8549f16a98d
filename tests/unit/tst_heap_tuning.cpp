// The heap's tuning: once its free memory has been given back, a thread that takes and frees large
// blocks again and again reuses the same memory instead of faulting fresh pages in each time.
#include "platform/heap_tuning.h"

#include <QtTest>

#include <sys/resource.h>

#include <cstdlib>
#include <cstring>
#include <vector>

namespace {

[[maybe_unused]] long minorFaultsOfThisThread() {
    rusage usage{};
    getrusage(RUSAGE_THREAD, &usage);
    return usage.ru_minflt;
}

// Blocks of a few hundred kilobytes, as a file's buffers are, written and freed.
[[maybe_unused]] void takeAndFreeBlocks(int rounds) {
    for (int r = 0; r < rounds; ++r) {
        std::vector<void*> blocks;
        for (std::size_t size : {300'000u, 400'000u, 500'000u, 600'000u}) {
            void* block = std::malloc(size);
            std::memset(block, r, size);
            blocks.push_back(block);
        }
        for (void* block : blocks)
            std::free(block);
    }
}

} // namespace

class TestHeapTuning : public QObject {
    Q_OBJECT
private slots:
    void largeBlocksReuseTheirMemoryAfterARelease();
};

void TestHeapTuning::largeBlocksReuseTheirMemoryAfterARelease() {
#if defined(__SANITIZE_ADDRESS__) || !defined(__GLIBC__)
    QSKIP("the C library's own heap is not the one in use");
#else
    heap_tuning::apply();
    // A burst of work: blocks too small to be mapped on their own grow the heap by its growth
    // step, and the large ones come out of that.
    std::vector<void*> burst;
    for (int i = 0; i < 16; ++i) {
        burst.push_back(std::malloc(100'000));
        std::memset(burst.back(), 1, 100'000);
    }
    for (void* block : burst)
        std::free(block);
    takeAndFreeBlocks(2);
    const int rounds = 100;
    long before = minorFaultsOfThisThread();
    takeAndFreeBlocks(rounds);
    // Fresh pages each round would be about 450 faults a round (1.8 MB in 4-KB pages).
    const long limit = rounds * 10;
    QVERIFY2(minorFaultsOfThisThread() - before < limit, "the heap does not serve large blocks");

    heap_tuning::releaseFree();
    takeAndFreeBlocks(2); // what the release gave back comes in once
    before = minorFaultsOfThisThread();
    takeAndFreeBlocks(rounds);
    const long faults = minorFaultsOfThisThread() - before;
    QVERIFY2(faults < limit, qPrintable(QStringLiteral("%1 page faults").arg(faults)));
#endif
}

QTEST_GUILESS_MAIN(TestHeapTuning)
#include "tst_heap_tuning.moc"
