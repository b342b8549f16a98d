// The home library's search on a large library: 200 generated regulations of varied sizes; a fixed
// query typed letter by letter, the time from each keystroke to the filtered list (the list model
// the screen shows, rows removed and inserted). Also the one-time preparation of a load, and each
// prefix of the query searched afresh (text pasted at once, with nothing to narrow from). Last, a
// library of 800 handed to the list as a load hands it: the longest time the UI thread does not
// turn until its search texts are ready.
#include "models/law.h"
#include "regulation_generator.h"
#include "screens/home_screen/home_law_list_model.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QTimer>
#include <QtConcurrent>

#include <time.h>

#include <algorithm>
#include <cstdio>
#include <numeric>
#include <vector>

namespace {

constexpr int kRegulations = 200;
constexpr int kLargeLibrary = 800;
constexpr int kRounds = 12;
// Words of the generator's vocabulary: every regulation holds the first two, 16 of them the whole
// text.
const QString kQuery = QStringLiteral("retensi arsip paling");

const char* const kTypes[] = {"Undang-Undang", "Peraturan Pemerintah", "Peraturan Presiden",
                              "Peraturan Menteri", "Peraturan Daerah"};

Law generated(int i) {
    fixture_gen::LargeRegulationOptions o;
    o.seed = std::uint32_t(1000 + i);
    o.articles = 8 + (i * 37) % 150;
    o.paragraphsPerArticle = 2 + i % 3;
    o.itemsPerParagraph = i % 5;
    o.explanations = i % 3 != 0;
    o.tree = false; // readers build the tree from the flat list
    boost::json::object json = fixture_gen::largeRegulation(o);
    const std::string n = std::to_string(i + 1);
    json["id"] = "generated-" + n;
    json["jenis_peraturan"] = kTypes[i % 5];
    json["title"] = std::string(kTypes[i % 5]) + " Nomor " + n + " Tahun " +
                    std::to_string(2000 + i % 25) + " tentang Pengelolaan Arsip Bagian " + n;
    json["sub_title"] = "TENTANG PENGELOLAAN ARSIP BAGIAN " + n;
    return Law::fromJson(json);
}

// The processor time of the calling thread.
double threadCpuMs() {
    timespec t{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return double(t.tv_sec) * 1e3 + double(t.tv_nsec) / 1e6;
}

double percentile(std::vector<double> v, double p) {
    std::sort(v.begin(), v.end());
    const std::size_t k = std::min(v.size() - 1, std::size_t(p * double(v.size() - 1) + 0.5));
    return v[k];
}

} // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);

    std::vector<int> indexes(kLargeLibrary);
    std::iota(indexes.begin(), indexes.end(), 0);
    const QList<Law> library = QtConcurrent::blockingMapped<QList<Law>>(indexes, &generated);
    const QList<Law> laws = library.first(kRegulations);
    qint64 chars = 0;
    for (const Law& law : laws)
        for (const LawNode& n : law.nodesFlat)
            chars += n.content.toString().size() + n.explanation.toString().size();

    HomeLawListModel model;
    QElapsedTimer timer;
    timer.start();
    model.setLaws(laws, QString(), QStringLiteral("All"));
    if (!model.isSettled()) {
        QEventLoop loop;
        QObject::connect(&model, &HomeLawListModel::settled, &loop, &QEventLoop::quit);
        loop.exec();
    }
    // Until the texts are ready, on the worker pool.
    const double prepareMs = double(timer.nsecsElapsed()) / 1e6;

    std::vector<double> samples;
    int lastCount = 0;
    for (int round = 0; round < kRounds; ++round) {
        model.setFilter(QString(), QStringLiteral("All")); // the field cleared (not timed)
        for (qsizetype k = 1; k <= kQuery.size(); ++k) {
            const QString typed = kQuery.left(k);
            timer.restart();
            model.setFilter(typed, QStringLiteral("All"));
            samples.push_back(double(timer.nsecsElapsed()) / 1e6);
        }
        lastCount = model.count();
    }

    std::vector<double> fresh;
    for (int round = 0; round < 3; ++round) {
        for (qsizetype k = 1; k <= kQuery.size(); ++k) {
            model.setFilter(QString(), QStringLiteral("All"));
            timer.restart();
            model.setFilter(kQuery.left(k), QStringLiteral("All"));
            fresh.push_back(double(timer.nsecsElapsed()) / 1e6);
        }
    }

    // The library of 800 as a finished load hands it over: the longest gap between the turns of
    // the UI thread (a 1-ms timer) from the hand-over until the texts are ready, over a few runs;
    // and the most processor time the UI thread spent in one such gap (its own work, whatever
    // the load of the machine).
    double stallMax = 0;
    double busyMax = 0;
    std::vector<double> ready;
    for (int run = 0; run < 3; ++run) {
        HomeLawListModel large;
        QEventLoop loop;
        QElapsedTimer gap;
        QTimer ticker;
        ticker.setInterval(1);
        double busyFrom = threadCpuMs();
        QObject::connect(&ticker, &QTimer::timeout, [&] {
            stallMax = std::max(stallMax, double(gap.nsecsElapsed()) / 1e6);
            gap.restart();
            const double now = threadCpuMs();
            busyMax = std::max(busyMax, now - busyFrom);
            busyFrom = now;
        });
        QObject::connect(&large, &HomeLawListModel::settled, &loop, &QEventLoop::quit);
        ticker.start();
        gap.start();
        busyFrom = threadCpuMs();
        timer.restart();
        large.setLaws(library, QString(), QStringLiteral("All"));
        if (!large.isSettled())
            loop.exec();
        ready.push_back(double(timer.nsecsElapsed()) / 1e6);
        if (large.count() != kLargeLibrary) {
            std::fprintf(stderr, "bench_home: %d rows of %d\n", large.count(), kLargeLibrary);
            return 1;
        }
    }
    // The same preparation done at once, as the UI thread did it before.
    LibrarySearch blocking;
    timer.restart();
    blocking.setLaws(library);
    const double blockingMs = double(timer.nsecsElapsed()) / 1e6;

    std::printf("home_library_regulations: %d count\n", int(laws.size()));
    std::printf("home_library_text_chars: %lld chars\n", static_cast<long long>(chars));
    std::printf("home_prepare_ms: %.2f ms\n", prepareMs);
    std::printf("home_search_matches: %d count\n", lastCount);
    std::printf("home_search_median_ms: %.3f ms\n", percentile(samples, 0.5));
    std::printf("home_search_max_ms: %.3f ms\n", percentile(samples, 1.0));
    std::printf("home_search_fresh_p95_ms: %.3f ms\n", percentile(fresh, 0.95));
    std::printf("home_search_p95_ms: %.3f ms\n", percentile(samples, 0.95));
    std::printf("home_prepare_800_ready_ms: %.1f ms\n", percentile(ready, 0.5));
    std::printf("home_prepare_800_blocking_ms: %.1f ms\n", blockingMs);
    std::printf("home_prepare_800_ui_stall_max_ms: %.1f ms\n", stallMax);
    std::printf("home_prepare_800_ui_busy_max_ms: %.1f ms\n", busyMax);
    return 0;
}
