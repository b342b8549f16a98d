// The home library's search on a large library: 200 generated regulations of varied sizes; a fixed
// query typed letter by letter, the time from each keystroke to the filtered list (the list model
// the screen shows, rows removed and inserted). Also the one-time preparation of a load, and each
// prefix of the query searched afresh (text pasted at once, with nothing to narrow from).
#include "models/law.h"
#include "regulation_generator.h"
#include "screens/home_screen/home_law_list_model.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QtConcurrent>

#include <algorithm>
#include <cstdio>
#include <numeric>
#include <vector>

namespace {

constexpr int kRegulations = 200;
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

double percentile(std::vector<double> v, double p) {
    std::sort(v.begin(), v.end());
    const std::size_t k = std::min(v.size() - 1, std::size_t(p * double(v.size() - 1) + 0.5));
    return v[k];
}

} // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);

    std::vector<int> indexes(kRegulations);
    std::iota(indexes.begin(), indexes.end(), 0);
    const QList<Law> laws = QtConcurrent::blockingMapped<QList<Law>>(indexes, &generated);
    qint64 chars = 0;
    for (const Law& law : laws)
        for (const LawNode& n : law.nodesFlat)
            chars += n.content.size() + n.explanation.size();

    HomeLawListModel model;
    QElapsedTimer timer;
    timer.start();
    model.setLaws(laws, QString(), QStringLiteral("All"));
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

    std::printf("home_library_regulations: %d count\n", int(laws.size()));
    std::printf("home_library_text_chars: %lld chars\n", static_cast<long long>(chars));
    std::printf("home_prepare_ms: %.2f ms\n", prepareMs);
    std::printf("home_search_matches: %d count\n", lastCount);
    std::printf("home_search_median_ms: %.3f ms\n", percentile(samples, 0.5));
    std::printf("home_search_max_ms: %.3f ms\n", percentile(samples, 1.0));
    std::printf("home_search_fresh_p95_ms: %.3f ms\n", percentile(fresh, 0.95));
    std::printf("home_search_p95_ms: %.3f ms\n", percentile(samples, 0.95));
    return 0;
}
