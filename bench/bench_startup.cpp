// The program's start as a user meets it: the host program started as a process with a fresh
// data folder and a regulation folder of generated regulations, stored as the program stores
// them, until the moment the user waits for. The program reports its moments through its
// "kavorind.startup" log lines (app/startup_timing.h), with the monotonic clock's time; the
// figures are medians of several starts. Run it under a display with GL (bench/startup.sh).
//
//   link_open_ms           start with "kavorind://viewer/<id>" of the 1,000-article regulation,
//                          200 regulations stored: to the viewer's first frame
//   link_open_4000_ms      the same with a 4,000-article regulation
//   library_listed_800_ms  start without a link, 800 regulations stored: to the first frame
//                          that shows the library's list
//   peak_rss_800_mb        the whole process's peak resident memory in that start (VmHWM),
//                          a second after the list is shown
//   ui_stall_max_ms        the longest time the UI thread did not turn in the start of
//                          link_open_ms, until both the viewer's first frame and the end of
//                          the folder scan behind it (the other starts' on stderr)
//   bare_window_first_frame_ms, bare_window_stall_max_ms
//                          the floor: a process of the toolkit alone (bench/bare_window.cpp)
//                          with a window of the program's size and the style's controls, to
//                          its first frame, and the longest time its UI thread did not turn
//
// KAVORIND_BENCH_RUNS sets the number of starts of each kind (default 5); KAVORIND_BENCH_LOG=1
// writes every log line of the program's starts to stderr, with the time since its start, and
// KAVORIND_BENCH_LOG_RULES adds logging rules to those lines.
// KAVORIND_BENCH_WRAP="perf record -o file --" starts the program under that command.
#include "platform/secure_store.h"
#include "providers/content_pass_phrase.h"
#include "regulation_generator.h"
#include "utils/decryption.h"

#include <QCoreApplication>
#include <QCoro/QCoroTask>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QtConcurrent>

#include <boost/json/serialize.hpp>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <numeric>
#include <optional>
#include <vector>

namespace {

constexpr int kStartTimeoutMs = 30000;

double nowMs() {
    using namespace std::chrono;
    return duration<double, std::milli>(steady_clock::now().time_since_epoch()).count();
}

double median(std::vector<double> v) {
    std::sort(v.begin(), v.end());
    return v.empty() ? 0 : v[v.size() / 2];
}

[[noreturn]] void fail(const QString& why) {
    std::fprintf(stderr, "bench_startup: %s\n", qPrintable(why));
    std::exit(1);
}

// One regulation of a library: a few to about 80 articles, with and without explanations.
std::string libraryRegulation(int i) {
    fixture_gen::LargeRegulationOptions o;
    o.seed = std::uint32_t(5000 + i);
    o.articles = 4 + (i * 37) % 80;
    o.paragraphsPerArticle = 2 + i % 3;
    o.itemsPerParagraph = i % 4;
    o.explanations = i % 3 != 0;
    boost::json::object json = fixture_gen::largeRegulation(o);
    const std::string n = std::to_string(i + 1);
    json["id"] = "stored-" + n;
    json["title"] = "Peraturan Pemerintah Nomor " + n + " tentang Pengelolaan Arsip Bagian " + n;
    return boost::json::serialize(json);
}

std::string largeRegulation(int articles, const std::string& id) {
    fixture_gen::LargeRegulationOptions o;
    o.articles = articles;
    boost::json::object json = fixture_gen::largeRegulation(o);
    json["id"] = id;
    json["title"] = "Undang-Undang Nomor " + std::to_string(articles) + " tentang Percobaan";
    return boost::json::serialize(json);
}

QCoro::Task<void> writeEntry(SecureStore* store, QString key, QString value) {
    co_await store->write(key, value);
}

// The secure store of a fresh data folder holding the content pass phrase (its master key in a
// key file, which the program then keeps using), to be copied for each start.
struct StoreTemplate {
    QString folder;
    QString passPhrase;
};

StoreTemplate makeStore(const QString& folder) {
    QDir().mkpath(folder);
    StoreTemplate t{folder, content_pass_phrase::makeNew()};
    SecureStore store(SecureStore::Options{folder, QStringLiteral("KAVOrind"),
                                           SecureStore::KeyService::KeyFileOnly});
    QCoro::waitFor(writeEntry(&store, content_pass_phrase::entryName(), t.passPhrase));
    return t;
}

// A documents folder whose "regulations" holds the given regulations, encrypted.
struct Library {
    QString documents;
    qint64 storedBytes = 0;
    int count = 0;
};

Library makeLibrary(const QString& documents, int generated, std::optional<std::string> extra,
                    const QString& extraId, const QString& passPhrase) {
    const QString folder = documents + QStringLiteral("/regulations");
    QDir().mkpath(folder);
    std::vector<int> indexes(std::size_t(generated) + (extra ? 1 : 0));
    std::iota(indexes.begin(), indexes.end(), 0);
    const QList<qint64> sizes = QtConcurrent::blockingMapped<QList<qint64>>(indexes, [&](int i) {
        const bool isExtra = i == generated;
        const std::string plain = isExtra ? *extra : libraryRegulation(i);
        const QByteArray stored = encrypt(QString::fromStdString(plain), passPhrase).toLatin1();
        // Named by the id inside, as the program saves a download.
        const QString id = isExtra ? extraId : QStringLiteral("stored-%1").arg(i + 1);
        QFile f(folder + QStringLiteral("/%1.json").arg(id));
        if (!f.open(QIODevice::WriteOnly) || f.write(stored) != stored.size())
            return qint64(-1);
        return qint64(stored.size());
    });
    Library library{documents, 0, int(indexes.size())};
    for (qint64 s : sizes) {
        if (s < 0)
            fail(QStringLiteral("cannot write the library in ") + folder);
        library.storedBytes += s;
    }
    return library;
}

// The outcome of one start.
struct Start {
    double momentMs = 0; // from just before the process was started
    double stallMs = 0;
    double peakRssMb = 0;
};

double peakRssMb(qint64 pid) {
    QFile status(QStringLiteral("/proc/%1/status").arg(pid));
    if (!status.open(QIODevice::ReadOnly))
        return 0;
    for (const QByteArray& line : status.readAll().split('\n'))
        if (line.startsWith("VmHWM:"))
            return line.mid(6).trimmed().split(' ').first().toDouble() / 1024.0;
    return 0;
}

// Starts the program on library with args until it has written the lines of all moments, then
// ends it. The time is the first moment's; the stall is the longest until the last.
Start startOnce(const QString& program, const StoreTemplate& store, const Library& library,
                const QStringList& args, const QStringList& moments, bool readMemory) {
    QTemporaryDir home;
    const QString data = home.filePath(QStringLiteral("data"));
    QDir().mkpath(data);
    for (const QString& name : QDir(store.folder).entryList(QDir::Files | QDir::Hidden))
        QFile::copy(store.folder + u'/' + name, data + u'/' + name);

    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("KAVORIND_DATA_DIR"), data);
    env.insert(QStringLiteral("KAVORIND_DOCUMENTS_DIR"), library.documents);
    // Nothing goes to a real service: the address refuses at once.
    env.insert(QStringLiteral("KAVORIND_API_BASE_URL"), QStringLiteral("http://127.0.0.1:9"));
    const bool log = qEnvironmentVariableIntValue("KAVORIND_BENCH_LOG") == 1;
    QString rules = log ? QStringLiteral("kavorind.startup.debug=true")
                        : QStringLiteral("kavorind.*.debug=false;kavorind.startup.debug=true");
    // KAVORIND_BENCH_LOG_RULES adds rules of its own, e.g. the toolkit's frame timing
    // ("qt.scenegraph.time.renderloop.debug=true").
    if (const QString more = qEnvironmentVariable("KAVORIND_BENCH_LOG_RULES"); !more.isEmpty())
        rules += u';' + more;
    env.insert(QStringLiteral("QT_LOGGING_RULES"), rules);
    if (log)
        env.insert(QStringLiteral("QT_MESSAGE_PATTERN"),
                   QStringLiteral("%{time process} %{category}: %{message}"));
    env.remove(QStringLiteral("DBUS_SESSION_BUS_ADDRESS"));

    QProcess p;
    p.setProcessEnvironment(env);
    p.setProcessChannelMode(QProcess::SeparateChannels);
    static const QRegularExpression line(
        QStringLiteral("kavorind\\.startup: (.+?) at ([0-9.]+) ms, longest stall ([0-9.-]+) ms"));
    const double started = nowMs();
    // KAVORIND_BENCH_WRAP runs the program under another, e.g. a profiler ("perf record -o f --").
    const QStringList wrap =
        qEnvironmentVariable("KAVORIND_BENCH_WRAP").split(u' ', Qt::SkipEmptyParts);
    if (wrap.isEmpty())
        p.start(program, args);
    else
        p.start(wrap.first(), wrap.mid(1) + QStringList{program} + args);
    if (!p.waitForStarted())
        fail(QStringLiteral("the program does not start: ") + p.errorString());

    Start result;
    QByteArray seen;
    QStringList missing = moments;
    QElapsedTimer waiting;
    waiting.start();
    while (!missing.isEmpty() && waiting.elapsed() < kStartTimeoutMs &&
           p.state() == QProcess::Running) {
        p.waitForReadyRead(100);
        seen += p.readAllStandardError();
        for (const QByteArray& text : seen.split('\n')) {
            const QRegularExpressionMatch m = line.match(QString::fromUtf8(text));
            if (!m.hasMatch() || !missing.contains(m.captured(1)))
                continue;
            missing.removeAll(m.captured(1));
            if (m.captured(1) == moments.first())
                result.momentMs = m.captured(2).toDouble() - started;
            result.stallMs = std::max(result.stallMs, m.captured(3).toDouble());
        }
    }
    const bool found = missing.isEmpty();
    if (found && readMemory) {
        // The work that follows the list (the search's preparation) counts too.
        QElapsedTimer settle;
        settle.start();
        while (settle.elapsed() < 1000 && p.state() == QProcess::Running)
            p.waitForReadyRead(50);
        result.peakRssMb = peakRssMb(p.processId());
    }
    if (wrap.isEmpty()) {
        p.kill();
    } else {
        // A wrapper such as a profiler is given the time to write what it holds.
        p.terminate();
        if (!p.waitForFinished(10000))
            p.kill();
    }
    p.waitForFinished();
    seen += p.readAllStandardError();
    if (log)
        std::fprintf(stderr, "%s\n", seen.constData());
    if (!found)
        fail(QStringLiteral("no \"%1\" within %2 ms; the program wrote:\n%3")
                 .arg(missing.join(QStringLiteral("\", \"")))
                 .arg(kStartTimeoutMs)
                 .arg(QString::fromUtf8(seen.right(4000))));
    return result;
}

struct Figures {
    double momentMs;
    double stallMs;
    double peakRssMb;
};

Figures startMany(int runs, const StoreTemplate& store, const Library& library,
                  const QStringList& args, const QStringList& moments, bool readMemory,
                  const QString& program = QStringLiteral(KAVORIND_HOST_EXE)) {
    // The first start warms the page cache and the program's own files; it is not counted.
    startOnce(program, store, library, args, moments, false);
    std::vector<double> times;
    std::vector<double> stalls;
    std::vector<double> memory;
    for (int i = 0; i < runs; ++i) {
        const Start s = startOnce(program, store, library, args, moments, readMemory);
        times.push_back(s.momentMs);
        stalls.push_back(s.stallMs);
        memory.push_back(s.peakRssMb);
    }
    return {median(times), median(stalls), median(memory)};
}

} // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    const int runs = qEnvironmentVariableIsSet("KAVORIND_BENCH_RUNS")
                         ? std::max(1, qEnvironmentVariableIntValue("KAVORIND_BENCH_RUNS"))
                         : 5;
    // Arguments name the starts to run ("link", "link4000", "library", "bare"); none: all of
    // them.
    const QStringList only = app.arguments().mid(1);
    const auto wanted = [&only](const QString& name) {
        return only.isEmpty() || only.contains(name);
    };
    QTemporaryDir work;
    const StoreTemplate store = makeStore(work.filePath(QStringLiteral("store")));
    // The extra regulation has extraArticles articles and the id "linked-<extraArticles>".
    const auto library = [&](const char* name, int generated, int extraArticles) {
        std::optional<std::string> extra;
        if (extraArticles > 0)
            extra = largeRegulation(extraArticles, "linked-" + std::to_string(extraArticles));
        const Library l =
            makeLibrary(work.filePath(QLatin1String(name)), generated, extra,
                        QStringLiteral("linked-%1").arg(extraArticles), store.passPhrase);
        std::fprintf(stderr, "bench_startup: %d starts of %d regulations, %.1f MB stored\n", runs,
                     l.count, double(l.storedBytes) / 1048576.0);
        return l;
    };

    // A link's start is over once the library behind the viewer has loaded too.
    const QStringList viewer = {QStringLiteral("viewer first frame"),
                                QStringLiteral("library loaded")};
    const QStringList listed = {QStringLiteral("library listed"), QStringLiteral("library loaded")};
    if (wanted(QStringLiteral("link"))) {
        const Figures f =
            startMany(runs, store, library("lib1000", 199, 1000),
                      {QStringLiteral("kavorind://viewer/linked-1000")}, viewer, false);
        std::printf("link_open_ms: %.1f ms\n", f.momentMs);
        std::printf("ui_stall_max_ms: %.1f ms\n", f.stallMs);
    }
    if (wanted(QStringLiteral("link4000"))) {
        const Figures f =
            startMany(runs, store, library("lib4000", 199, 4000),
                      {QStringLiteral("kavorind://viewer/linked-4000")}, viewer, false);
        std::printf("link_open_4000_ms: %.1f ms\n", f.momentMs);
        std::fprintf(stderr, "bench_startup: longest UI stall %.1f ms (4,000 articles)\n",
                     f.stallMs);
    }
    if (wanted(QStringLiteral("library"))) {
        const Figures f = startMany(runs, store, library("lib800", 800, 0), {}, listed, true);
        std::printf("library_listed_800_ms: %.1f ms\n", f.momentMs);
        std::printf("peak_rss_800_mb: %.1f MB\n", f.peakRssMb);
        std::fprintf(stderr, "bench_startup: longest UI stall %.1f ms (800 regulations)\n",
                     f.stallMs);
    }
    if (wanted(QStringLiteral("bare"))) {
        const Figures f =
            startMany(runs, store, Library(), {}, {QStringLiteral("bare window first frame")},
                      false, QStringLiteral(KAVORIND_BARE_WINDOW_EXE));
        std::printf("bare_window_first_frame_ms: %.1f ms\n", f.momentMs);
        std::printf("bare_window_stall_max_ms: %.1f ms\n", f.stallMs);
    }
    return 0;
}
