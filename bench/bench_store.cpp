// The regulation store's folder scan over a generated library of 200 regulations of varied sizes:
// the time until DatabaseProvider::laws() holds all of them, against a single-threaded floor that
// only reads, Base64-decodes, decrypts and parses the same files as JSON (no Law records built).
// Then the memory of a library of 800: the peak resident size of a fresh process (this program
// started again) that loads them through the store and prepares the home search over them; and
// the same for a library of 16 very large regulations (about 30 MB stored each), where what one
// scan holds at once, not the records it ends with, decides the peak.
// KAVORIND_BENCH_THREADS=n scans with n pool threads (default: one a core), to see how it scales.
#include "platform/heap_tuning.h"
#include "platform/secure_store.h"
#include "providers/content_pass_phrase.h"
#include "providers/database_provider.h"
#include "providers/regulation_folder.h"
#include "screens/home_screen/home_law_list_model.h"
#include "utils/debug_log.h"
#include "utils/decryption.h"
#include "utils/json_text.h"

#include <QCoreApplication>
#include <QCoro/QCoroTask>
#include <QDir>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QThreadPool>

#include <boost/json.hpp>

#include <sys/resource.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <limits>
#include <random>
#include <vector>

namespace json = boost::json;

namespace {

// Regulation count for the timed scans. scanOnce exits with status 1 unless the list holds exactly
// this many, and main expects this many load lines for each scan.
constexpr int kRegulations = 200;
// Library size for the first child process. It is written under its own temporary home with
// another seed.
constexpr int kLargeLibrary = 800;
// Count of very large regulations. Each gets exactly kHugeArticles articles, so their stored sizes
// differ only by the random text.
constexpr int kHugeRegulations = 16;
// Articles of one very large regulation: about 30 MB stored.
constexpr int kHugeArticles = 8000;
// Timed runs of each kind, after one warm-up of each. With 7 values the median is the fourth
// smallest, and main expects kRegulations times 8 load lines, the warm-up included.
constexpr int kRuns = 7;

// Text that looks like a provision: Indonesian legal vocabulary, some entities and markup.
class TextMaker {
public:
    // Keeps a reference, not a copy. Every sentence advances the caller's generator, so it must
    // outlive the maker, and the text drawn depends on everything drawn from it before.
    explicit TextMaker(std::mt19937& rng)
        : rng_(rng) {}

    // Draws a word count uniformly in [minWords, maxWords], both ends included, then that many
    // words at random with repeats. sentence(3, 9) gives 3 to 9 words, joined by single spaces and
    // closed by a period.
    std::string sentence(int minWords, int maxWords) {
        static const char* words[] = {"setiap",
                                      "orang",
                                      "yang",
                                      "dengan",
                                      "sengaja",
                                      "pemerintah",
                                      "daerah",
                                      "wajib",
                                      "menyelenggarakan",
                                      "pelayanan",
                                      "publik",
                                      "sesuai",
                                      "ketentuan",
                                      "peraturan",
                                      "perundang-undangan",
                                      "dalam",
                                      "hal",
                                      "menteri",
                                      "menetapkan",
                                      "kebijakan",
                                      "nasional",
                                      "pengelolaan",
                                      "sumber",
                                      "daya",
                                      "alam",
                                      "lingkungan",
                                      "hidup",
                                      "sebagaimana",
                                      "dimaksud",
                                      "pada",
                                      "ayat",
                                      "huruf",
                                      "pasal",
                                      "dipidana",
                                      "penjara",
                                      "paling",
                                      "lama",
                                      "tahun",
                                      "denda",
                                      "banyak",
                                      "rupiah",
                                      "&ldquo;badan&rdquo;",
                                      "&amp;",
                                      "<i>mutatis mutandis</i>",
                                      "<b>dan/atau</b>",
                                      "&sect;",
                                      "&nbsp;"};
        std::uniform_int_distribution<int> count(minWords, maxWords);
        std::uniform_int_distribution<std::size_t> pick(0, std::size(words) - 1);
        std::string out;
        const int n = count(rng_);
        for (int i = 0; i < n; ++i) {
            // A space goes before every word but the first, so there is none at either end.
            if (i)
                out += ' ';
            out += words[pick(rng_)];
        }
        out += '.';
        return out;
    }

    // Joins the given number of sentences of 8 to 28 words, separated by spaces, inside one p
    // element. paragraph(0) gives an empty "<p></p>".
    std::string paragraph(int sentences) {
        std::string out = "<p>";
        for (int i = 0; i < sentences; ++i) {
            if (i)
                out += ' ';
            out += sentence(8, 28);
        }
        return out + "</p>";
    }

private:
    std::mt19937& rng_;
};

// Builds one node with the same keys for every type. An empty parent becomes JSON null, which
// marks a top-level chapter, and the amendment and children arrays start empty.
json::object node(const std::string& id, const std::string& parent, const char* type,
                  const std::string& number, std::string title, std::string content,
                  std::string explanation, int order) {
    json::object n;
    n["id"] = id;
    n["parent_id"] = parent.empty() ? json::value(nullptr) : json::value(parent);
    n["type"] = type;
    n["number"] = number;
    n["title"] = std::move(title);
    n["content"] = std::move(content);
    n["explanation"] = std::move(explanation);
    n["order"] = order;
    n["linked_amendments"] = json::array();
    n["children"] = json::array();
    return n;
}

// One regulation as the service sends it: metadata, preamble, chapters with articles and their
// paragraphs, both the flat list and the nested tree, and the explanations. The number of
// articles follows a log-normal spread (a few to several hundred).
// articleCount: that many articles instead.
std::string makeRegulation(int index, std::mt19937& rng, int articleCount = 0) {
    TextMaker text(rng);
    // The underlying normal has mean log 30, so half the draws fall under about 30 articles. With
    // sigma 1, about one in six exceed about 82.
    std::lognormal_distribution<double> articlesSpread(std::log(30.0), 1.0);
    // A positive articleCount wins. Otherwise the draw is truncated to int and clamped: 2.7
    // becomes 3, and 950.4 becomes 600.
    const int articles =
        articleCount > 0 ? articleCount : std::clamp(int(articlesSpread(rng)), 3, 600);
    std::uniform_int_distribution<int> ayatCount(0, 5);
    std::uniform_int_distribution<int> percent(0, 99);
    // Every node id below starts with this, as in reg-7-pasal-12-ayat-3.
    const std::string id = "reg-" + std::to_string(index);

    json::object o;
    o["id"] = id;
    o["title"] = "Peraturan Nomor " + std::to_string(index) + " Tentang " + text.sentence(3, 9);
    o["short_title"] = "PP " + std::to_string(index);
    o["status"] = "published";
    // Indexes 0, 5, 10 and so on are Undang-Undang; the rest are Peraturan Pemerintah.
    o["jenis_peraturan"] = index % 5 == 0 ? "Undang-Undang" : "Peraturan Pemerintah";
    // The year cycles through 34 values from 1990. Index 40 gives 40 % 34 = 6, so 1996.
    o["tahun"] = std::to_string(1990 + index % 34);
    o["nomor"] = std::to_string(index);
    o["ditetapkan_di"] = "Jakarta";
    o["tanggal_ditetapkan"] = "2020-10-02";
    o["jabatan_1"] = "PRESIDEN REPUBLIK INDONESIA";
    o["nama_1"] = "NAMA PRESIDEN";
    o["updated_at"] = "2024-05-06T07:08:09.123456Z";
    o["keywords"] = json::array({"pelayanan", "publik"});
    o["sub_title"] = "TENTANG " + text.sentence(3, 8);
    json::array menimbang;
    json::array mengingat;
    // Four of each: menimbang prefixed a. to d., and mengingat prefixed 1. to 4.
    for (int i = 0; i < 4; ++i) {
        menimbang.push_back(json::object{{"type", "menimbang"},
                                         {"prefix", std::string(1, char('a' + i)) + "."},
                                         {"content", text.sentence(15, 40)}});
        mengingat.push_back(json::object{{"type", "mengingat"},
                                         {"prefix", std::to_string(i + 1) + "."},
                                         {"content", text.sentence(10, 25)}});
    }
    o["menimbang"] = std::move(menimbang);
    o["mengingat"] = std::move(mengingat);
    o["penjelasan_umum"] = text.paragraph(6);

    json::array flat;
    json::array tree;
    json::object penjelasanPasal;
    // A chapter opens at article indexes 0, 10, 20 and so on. Its id suffix is zero-based and its
    // number one-based, so article index 22 falls in reg-N-bab-2, numbered 3.
    const int perChapter = 10;
    for (int a = 0; a < articles; ++a) {
        if (a % perChapter == 0) {
            const std::string chapterId = id + "-bab-" + std::to_string(a / perChapter);
            json::object chapter = node(chapterId, "", "BAB", std::to_string(a / perChapter + 1),
                                        "KETENTUAN " + text.sentence(2, 4), "", "", a / perChapter);
            // The chapter is copied into the flat list and moved into the tree. The tree's last
            // element is then the current chapter, which the push at the end of the loop relies
            // on.
            flat.push_back(chapter);
            tree.push_back(std::move(chapter));
        }
        // Recomputed for each article. It equals the id made when this article's chapter opened,
        // since both use a / perChapter.
        const std::string chapterId = id + "-bab-" + std::to_string(a / perChapter);
        const std::string pasalId = id + "-pasal-" + std::to_string(a + 1);
        // Zero to five ayat. With none, the pasal carries three paragraphs of its own content;
        // otherwise its content is empty and the text lies in its ayat children.
        const int ayats = ayatCount(rng);
        // percent runs from 0 to 99, so values 0 to 39 give an explanation paragraph about 40
        // percent of the time. The same text is stored again under penjelasan_pasal.
        std::string explanation = percent(rng) < 40 ? text.paragraph(2) : "Cukup jelas.";
        json::object pasal = node(pasalId, chapterId, "PASAL", std::to_string(a + 1), "",
                                  ayats == 0 ? text.paragraph(3) : "", explanation, a);
        json::array children;
        for (int y = 0; y < ayats; ++y) {
            // Ayat numbers read "(1)", "(2)" and so on. Each ayat enters the flat list before its
            // pasal, so the flat order is the chapter, then each article's ayat, then the article.
            json::object ayat = node(pasalId + "-ayat-" + std::to_string(y + 1), pasalId, "AYAT",
                                     std::string("(").append(std::to_string(y + 1)).append(")"), "",
                                     text.paragraph(2), "", y);
            flat.push_back(ayat);
            children.push_back(std::move(ayat));
        }
        // The flat list gets the pasal with an empty children array. Only the tree's copy receives
        // the ayat, so each ayat appears once in each list.
        json::object flatPasal = pasal;
        flat.push_back(std::move(flatPasal));
        pasal["children"] = std::move(children);
        // Appends to the most recently opened chapter, which holds this article because chapters
        // open in order.
        tree.back().as_object()["children"].as_array().push_back(std::move(pasal));
        penjelasanPasal["Pasal " + std::to_string(a + 1)] = explanation;
    }
    o["nodes_flat"] = std::move(flat);
    o["nodes_tree"] = std::move(tree);
    o["penjelasan_pasal"] = std::move(penjelasanPasal);
    // Serialized without whitespace; this string is what writeLibrary encrypts.
    return json::serialize(o);
}

// A coroutine around the store's write, so that QCoro::waitFor in main can block until the entry
// is written.
QCoro::Task<void> writeEntry(SecureStore* store, QString key, QString value) {
    co_await store->write(key, value);
}

// The debug lines are counted, not printed: the figures go to standard output alone.
int g_loadedLines = 0;
// Counts only messages of the storage category that start with the load prefix. Every other
// message is dropped, so standard output carries only the figures.
void countLines(QtMsgType, const QMessageLogContext& context, const QString& message) {
    if (context.category && qstrcmp(context.category, lcStorage().categoryName()) == 0 &&
        message.startsWith(QLatin1String("Successfully loaded and decrypted: ")))
        ++g_loadedLines;
}

// Takes the vector by value, sorts it and returns the element at size / 2. That is the middle of 7
// values, or the upper of the two middle ones for an even count; the vector must not be empty.
double median(std::vector<double> v) {
    std::sort(v.begin(), v.end());
    return v[v.size() / 2];
}

// One scan by a fresh store, until its list holds every regulation.
double scanOnce(SecureStore* store, const QString& documents) {
    QElapsedTimer timer;
    timer.start();
    // A new provider on each call, so no list survives from an earlier scan. The time covers
    // construction through the end of waitUntilIdle.
    DatabaseProvider db(store, documents);
    QCoro::waitFor(db.waitUntilIdle());
    const double ms = double(timer.nsecsElapsed()) / 1e6;
    if (db.laws().size() != kRegulations) {
        std::fprintf(stderr, "bench_store: the scan listed %lld of %d regulations\n",
                     static_cast<long long>(db.laws().size()), kRegulations);
        std::exit(1);
    }
    return ms;
}

// Read, Base64-decode, decrypt and parse as JSON, one file after another.
double floorOnce(const QStringList& files, const ContentKey& key) {
    QElapsedTimer timer;
    timer.start();
    // Counts files whose text parsed to a JSON object. A parse error or another JSON kind leaves
    // the count short, and the check after the loop then exits with status 1.
    std::size_t objects = 0;
    for (const QString& path : files) {
        QFile f(path);
        if (!f.open(QIODevice::ReadOnly))
            std::exit(1);
        // Trimmed by regulation_folder::trimmedContent, then Base64-decoded and decrypted with the
        // key made once in main, so key derivation is not timed.
        const QByteArray plain =
            decryption::decryptBase64(regulation_folder::trimmedContent(f.readAll()), key);
        // A fresh arena for each file holds the parsed value. All of it is released at the end of
        // the iteration, so memory does not build up across files.
        json::monotonic_resource arena;
        json::parse_options options;
        // With the depth limit from json_text, nesting deeper than it fails like any other parse
        // error.
        options.max_depth = json_text::maxDepth;
        boost::system::error_code ec;
        const json::value v = json::parse(
            json::string_view(plain.constData(), std::size_t(plain.size())), ec, &arena, options);
        if (!ec && v.is_object())
            ++objects;
    }
    const double ms = double(timer.nsecsElapsed()) / 1e6;
    if (objects != std::size_t(files.size()))
        std::exit(1);
    return ms;
}

// ru_maxrss is the highest resident size the process has reached so far, not its current size. It
// is taken as kilobytes and divided by 1024 for megabytes.
double peakRssMb() {
    struct rusage usage {};
    getrusage(RUSAGE_SELF, &usage);
    return double(usage.ru_maxrss) / 1024.0;
}

// The child: loads the library of "<home>/documents/regulations" and prepares its home search,
// then prints its peak resident size and the time the load took.
int libraryMemory(const QString& home, int expected) {
    // Drops every log message, so the figures line the parent parses is the only text the child
    // writes to standard output.
    qInstallMessageHandler([](QtMsgType, const QMessageLogContext&, const QString&) {});
    // Uses the same data folder and options as the store the parent wrote the pass-phrase entry
    // into.
    SecureStore store(SecureStore::Options{home + "/data", "KAVOrind-bench",
                                           SecureStore::KeyService::KeyFileOnly});
    QElapsedTimer timer;
    timer.start();
    DatabaseProvider db(&store, home + "/documents");
    QCoro::waitFor(db.waitUntilIdle());
    const double loadMs = double(timer.nsecsElapsed()) / 1e6;
    // A nonzero return makes libraryFigures report the failure and end the parent.
    if (db.laws().size() != expected) {
        std::fprintf(stderr, "bench_store: the large scan listed %lld of %d regulations\n",
                     static_cast<long long>(db.laws().size()), expected);
        return 1;
    }
    // An empty query and "All" prepare the search over every regulation. If the model has not
    // settled yet, a local loop runs until its settled signal, so the peak includes that work.
    HomeLawListModel model;
    model.setLaws(db.laws(), QString(), QStringLiteral("All"));
    if (!model.isSettled()) {
        QEventLoop loop;
        QObject::connect(&model, &HomeLawListModel::settled, &loop, &QEventLoop::quit);
        loop.exec();
    }
    // Prints two numbers separated by a space, peak in MB then load time in ms, which
    // libraryFigures splits in that order.
    std::printf("%.1f %.1f\n", peakRssMb(), loadMs);
    return 0;
}

// Writes count generated regulations, encrypted, into folder; returns their stored bytes.
qint64 writeLibrary(const QString& folder, int count, std::uint32_t seed, const QString& passPhrase,
                    QStringList* files = nullptr, qint64* smallest = nullptr,
                    qint64* largest = nullptr, int articleCount = 0) {
    // The seed fixes the plain text: the same seed, count and articleCount give the same
    // regulations. Files are named reg-0.json upward, and the function exits on a failed open or a
    // short write.
    std::mt19937 rng(seed);
    qint64 totalBytes = 0;
    for (int i = 0; i < count; ++i) {
        const std::string plain = makeRegulation(i, rng, articleCount);
        const QByteArray stored = encrypt(QString::fromStdString(plain), passPhrase).toLatin1();
        const QString path = folder + QStringLiteral("/reg-%1.json").arg(i);
        QFile f(path);
        if (!f.open(QIODevice::WriteOnly) || f.write(stored) != stored.size())
            std::exit(1);
        if (files)
            *files << path;
        // The sum of the encrypted file sizes. For the range to come out right, smallest must
        // start at the largest qint64 and largest at zero.
        totalBytes += stored.size();
        if (smallest)
            *smallest = std::min<qint64>(*smallest, stored.size());
        if (largest)
            *largest = std::max<qint64>(*largest, stored.size());
    }
    return totalBytes;
}

// The peak resident size (MB) and the load time (ms) of a fresh process that loads the library
// of home.
QStringList libraryFigures(const QString& home, int count) {
    // Runs this program again with --library-memory, home and count, and waits up to 600000 ms,
    // ten minutes. A timeout or nonzero exit prints the child's standard error and ends this
    // process.
    QProcess child;
    child.start(QCoreApplication::applicationFilePath(),
                {QStringLiteral("--library-memory"), home, QString::number(count)});
    if (!child.waitForFinished(600000) || child.exitCode() != 0) {
        std::fprintf(stderr, "bench_store: the library process failed: %s\n",
                     child.readAllStandardError().constData());
        std::exit(1);
    }
    // Returns the two figures as strings, peak first and load time second.
    return QString::fromUtf8(child.readAllStandardOutput())
        .trimmed()
        .split(u' ', Qt::SkipEmptyParts);
}

} // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    // The heap grows as the program's does (which tunes it once the toolkit has started).
    heap_tuning::apply();
    // Only a positive value changes the pool; unset, zero or negative keeps the default size.
    if (const int threads = qEnvironmentVariableIntValue("KAVORIND_BENCH_THREADS"); threads > 0)
        QThreadPool::globalInstance()->setMaxThreadCount(threads);
    // Checked after the heap tuning and the thread count, so the child loads under the same
    // settings as the parent's scans.
    if (argc == 4 && qstrcmp(argv[1], "--library-memory") == 0)
        return libraryMemory(QString::fromLocal8Bit(argv[2]), std::atoi(argv[3]));
    // The temporary home and everything written into it are removed when main returns.
    QTemporaryDir home;
    const QString data = home.path() + "/data";
    const QString documents = home.path() + "/documents";
    const QString folder = documents + "/regulations";
    QDir().mkpath(data);
    QDir().mkpath(folder);

    SecureStore store(
        SecureStore::Options{data, "KAVOrind-bench", SecureStore::KeyService::KeyFileOnly});
    // A new pass phrase is stored under its entry before any file is written. The same phrase also
    // encrypts the two later libraries.
    const QString passPhrase = content_pass_phrase::makeNew();
    QCoro::waitFor(writeEntry(&store, content_pass_phrase::entryName(), passPhrase));

    QStringList files;
    qint64 smallest = std::numeric_limits<qint64>::max();
    qint64 largest = 0;
    const qint64 totalBytes =
        writeLibrary(folder, kRegulations, 20240506, passPhrase, &files, &smallest, &largest);
    std::printf("# %d regulations, %.1f MB stored (%.0f KB to %.0f KB a file), %d pool threads\n",
                kRegulations, double(totalBytes) / 1048576.0, double(smallest) / 1024.0,
                double(largest) / 1024.0, QThreadPool::globalInstance()->maxThreadCount());

    // Installed after the library is written and before the warm-up scan, whose load lines are
    // counted too.
    qInstallMessageHandler(countLines);
    // Derived once, outside every timed run.
    const ContentKey key = ContentKey::forPassPhrase(passPhrase);
    // Warm the page cache and the allocator once each way.
    scanOnce(&store, documents);
    floorOnce(files, key);

    std::vector<double> scans;
    std::vector<double> floors;
    // Scan and floor alternate within each run.
    for (int r = 0; r < kRuns; ++r) {
        scans.push_back(scanOnce(&store, documents));
        floors.push_back(floorOnce(files, key));
    }
    // One line per regulation per scan, the warm-up included: 200 times 8 is 1600.
    if (g_loadedLines != kRegulations * (kRuns + 1)) {
        std::fprintf(stderr, "bench_store: %d load lines\n", g_loadedLines);
        return 1;
    }
    const double scanMs = median(scans);
    const double floorMs = median(floors);
    // The peak of this process after all scans and floors, taken before the two child libraries
    // are written.
    const double peakMb = peakRssMb();

    // The library of 800 in a home of its own, read by a fresh process.
    QTemporaryDir largeHome;
    // Its own home keeps this library and its pass-phrase entry apart from the first; the child
    // reads from it.
    QDir().mkpath(largeHome.path() + "/data");
    QDir().mkpath(largeHome.path() + "/documents/regulations");
    SecureStore largeStore(SecureStore::Options{largeHome.path() + "/data", "KAVOrind-bench",
                                                SecureStore::KeyService::KeyFileOnly});
    QCoro::waitFor(writeEntry(&largeStore, content_pass_phrase::entryName(), passPhrase));
    // Another seed gives regulations that differ from the first library's. No file list or size
    // range is kept.
    const qint64 largeBytes = writeLibrary(largeHome.path() + "/documents/regulations",
                                           kLargeLibrary, 20240507, passPhrase);
    const QStringList large = libraryFigures(largeHome.path(), kLargeLibrary);

    // The 16 very large regulations, the same way.
    QTemporaryDir hugeHome;
    QDir().mkpath(hugeHome.path() + "/data");
    QDir().mkpath(hugeHome.path() + "/documents/regulations");
    SecureStore hugeStore(SecureStore::Options{hugeHome.path() + "/data", "KAVOrind-bench",
                                               SecureStore::KeyService::KeyFileOnly});
    QCoro::waitFor(writeEntry(&hugeStore, content_pass_phrase::entryName(), passPhrase));
    // Starting values chosen so that the first file sets both.
    qint64 hugeSmallest = std::numeric_limits<qint64>::max();
    qint64 hugeLargest = 0;
    const qint64 hugeBytes =
        writeLibrary(hugeHome.path() + "/documents/regulations", kHugeRegulations, 20240508,
                     passPhrase, nullptr, &hugeSmallest, &hugeLargest, kHugeArticles);
    const QStringList huge = libraryFigures(hugeHome.path(), kHugeRegulations);

    std::printf("scan_ms: %.1f ms\n", scanMs);
    std::printf("floor_ms: %.1f ms\n", floorMs);
    // Scan time over floor time: 300 ms against 120 ms prints 2.50 x.
    std::printf("scan_to_floor: %.2f x\n", scanMs / floorMs);
    std::printf("peak_rss_mb: %.1f MB\n", peakMb);
    std::printf("# %d regulations, %.1f MB stored, loaded and searchable in a fresh process\n",
                kLargeLibrary, double(largeBytes) / 1048576.0);
    // QStringList::value returns an empty string for a missing index, so a short child reply
    // prints a blank instead of failing.
    std::printf("peak_rss_800_mb: %s MB\n", qPrintable(large.value(0)));
    std::printf("# %d very large regulations, %.1f MB stored (%.1f MB to %.1f MB a file), loaded "
                "and searchable in a fresh process\n",
                kHugeRegulations, double(hugeBytes) / 1048576.0, double(hugeSmallest) / 1048576.0,
                double(hugeLargest) / 1048576.0);
    std::printf("peak_rss_16_large_mb: %s MB\n", qPrintable(huge.value(0)));
    // The load time is printed for the very large library only.
    std::printf("load_16_large_ms: %s ms\n", qPrintable(huge.value(1)));
    return 0;
}
