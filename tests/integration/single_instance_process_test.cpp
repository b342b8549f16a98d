// One running program per data folder, with real processes of the host program: a later start
// hands its link over (or asks for the window) and ends with 0 without touching the stores; starts
// at the same moment end with one owner; an owner that was killed is taken over; and a link that
// the desktop opens (gio) reaches the running program.
#include "fake_service.h"
#include "library_test_env.h"
#include "test_support.h"
#include "utils/json_text.h"

#include <QCryptographicHash>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QtTest>

#include <algorithm>
#include <map>
#include <memory>
#include <vector>

namespace {

const QString kListening = QStringLiteral("Listening for later starts of this data folder on ");
const QString kAskedForWindow = QStringLiteral("Another start asked for the window");

// A data folder and documents folder of their own, the local service with one regulation, and
// the environment of the programs started on them.
struct World {
    test_support::TempHome home;
    fake_service::FakeService service;
    QTemporaryDir emptyDataDirs; // XDG_DATA_DIRS: the desktop sees only this test's entries

    World() {
        service.addRegulation(
            library_test::regulation(QStringLiteral("uu-jalan"), QStringLiteral("Jalan")));
    }

    QProcessEnvironment environment() const {
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
        env.insert(QStringLiteral("KAVORIND_DATA_DIR"), home.dataDir());
        env.insert(QStringLiteral("KAVORIND_DOCUMENTS_DIR"), home.documentsDir());
        env.insert(QStringLiteral("KAVORIND_API_BASE_URL"), service.baseUrl());
        // The master key goes into the key file: no key service is reachable.
        env.insert(QStringLiteral("DBUS_SESSION_BUS_ADDRESS"),
                   QStringLiteral("unix:path=/nonexistent/kavorind-test-bus"));
        // The desktop's folders (for gio): the entry and the list the program writes.
        env.insert(QStringLiteral("HOME"), home.path());
        env.insert(QStringLiteral("XDG_DATA_HOME"), home.dataDir());
        env.insert(QStringLiteral("XDG_CONFIG_HOME"), home.dataDir());
        env.insert(QStringLiteral("XDG_DATA_DIRS"), emptyDataDirs.path());
        return env;
    }

    // Whether the service got the viewer's activity entry for a regulation.
    bool viewerOpened(const QString& id) const {
        const boost::json::value action("VIEW_REGULATION");
        const boost::json::value regulation(json_text::toJson(id));
        for (const boost::json::array& upload : service.logUploads())
            for (const boost::json::value& entry : upload)
                if (entry.at("action") == action &&
                    entry.at("details").at("regulationId") == regulation)
                    return true;
        return false;
    }
};

// One start of the host program, its error output kept.
class Program {
public:
    Program(const World& world, QStringList args,
            QString exe = qEnvironmentVariable("KAVORIND_HOST_EXE")) {
        process_.setProcessEnvironment(world.environment());
        process_.setProcessChannelMode(QProcess::SeparateChannels);
        process_.start(exe, args);
    }
    ~Program() {
        if (process_.state() != QProcess::NotRunning) {
            process_.kill();
            process_.waitForFinished();
        }
    }

    QString output() {
        output_ += QString::fromUtf8(process_.readAllStandardError());
        return output_;
    }
    // Whether a line of the output starts with text.
    bool said(const QString& text) {
        const QStringList lines = output().split(u'\n');
        return std::any_of(lines.begin(), lines.end(),
                           [&](const QString& line) { return line.contains(text); });
    }
    qsizetype countOf(const QString& text) { return output().count(text); }
    bool running() const { return process_.state() != QProcess::NotRunning; }
    // Waits until the program has ended; its exit code, -1 when it did not end normally.
    int finish(int timeoutMs = 60000) {
        // (waitForFinished is false for a process that has already ended.)
        if (process_.state() != QProcess::NotRunning && !process_.waitForFinished(timeoutMs))
            return -1;
        output();
        return process_.exitStatus() == QProcess::NormalExit ? process_.exitCode() : -1;
    }
    void kill() {
        process_.kill();
        process_.waitForFinished();
    }
    // The owner's socket, from its line.
    QString socketPath() {
        for (const QString& line : output().split(u'\n'))
            if (const qsizetype at = line.indexOf(kListening); at >= 0)
                return line.mid(at + kListening.size()).trimmed();
        return QString();
    }

private:
    QProcess process_;
    QString output_;
};

// Every file below the folders with its content's digest.
std::map<QString, QByteArray> filesBelow(const QStringList& folders) {
    std::map<QString, QByteArray> files;
    for (const QString& folder : folders) {
        QDirIterator it(folder, QDir::Files | QDir::Hidden | QDir::System,
                        QDirIterator::Subdirectories);
        while (it.hasNext()) {
            const QString path = it.next();
            QFile f(path);
            files[path] = f.open(QIODevice::ReadOnly)
                              ? QCryptographicHash::hash(f.readAll(), QCryptographicHash::Sha256)
                              : QByteArray("<unreadable>");
        }
    }
    return files;
}

#define STARTS_OWNING(program)                                                                     \
    QTRY_VERIFY2_WITH_TIMEOUT((program).said(kListening) || !(program).running(),                  \
                              qPrintable((program).output()), 60000);                              \
    QVERIFY2((program).running(), qPrintable((program).output()))

#define HANDS_OVER(program)                                                                        \
    do {                                                                                           \
        const int status_ = (program).finish();                                                    \
        QVERIFY2(status_ == 0, qPrintable((program).output()));                                    \
        QVERIFY2(!(program).said(kListening), qPrintable((program).output()));                     \
    } while (false)

} // namespace

class TestSingleInstanceProcess : public QObject {
    Q_OBJECT
private slots:
    void laterStartsGoToTheRunningProgram();
    void startsAtTheSameMomentEndWithOneOwner();
    void killedOwnerIsTakenOver();
    void desktopOpensLinksInTheRunningProgram();
};

void TestSingleInstanceProcess::laterStartsGoToTheRunningProgram() {
    World world;
    Program owner(world, {});
    STARTS_OWNING(owner);
    // The owner's start-up work is done once its folder scan has run (it makes the pass phrase).
    QTRY_VERIFY_WITH_TIMEOUT(
        owner.said(QStringLiteral("=== KAVOrind Storage Multi-Directory Diagnostic ===")), 30000);
    const auto before = filesBelow({world.home.dataDir(), world.home.documentsDir()});

    // A link: the running program routes it (the service is asked for the regulation); the new
    // start ends with 0 and neither opens nor writes a store.
    Program missing(world, {QStringLiteral("kavorind://viewer/uu-tidak-ada")});
    HANDS_OVER(missing);
    QVERIFY(missing.said(QStringLiteral("Handed the link over")));
    QVERIFY2(!missing.said(QStringLiteral("Received Deep Link URI")), qPrintable(missing.output()));
    QVERIFY(world.service.waitForRequests("GET", QStringLiteral("/regulations/uu-tidak-ada"), 1,
                                          30000));
    // Its output may come in after the request.
    QTRY_VERIFY_WITH_TIMEOUT(
        owner.said(QStringLiteral("Received Deep Link URI: kavorind://viewer/uu-tidak-ada")),
        10000);
    QVERIFY(filesBelow({world.home.dataDir(), world.home.documentsDir()}) == before);

    // A regulation the service has: the running program opens it in its viewer, whose activity
    // entry reaches the service.
    Program viewer(world, {QStringLiteral("kavorind://viewer/uu-jalan")});
    HANDS_OVER(viewer);
    QTRY_VERIFY_WITH_TIMEOUT(world.viewerOpened(QStringLiteral("uu-jalan")), 30000);

    // Without a link: the running window is asked to come to the front.
    Program plain(world, {});
    HANDS_OVER(plain);
    QTRY_VERIFY2_WITH_TIMEOUT(owner.said(kAskedForWindow), qPrintable(owner.output()), 30000);
    QVERIFY(owner.running());
}

void TestSingleInstanceProcess::startsAtTheSameMomentEndWithOneOwner() {
    World world;
    std::vector<std::unique_ptr<Program>> starts;
    for (int i = 0; i < 4; ++i)
        starts.push_back(std::make_unique<Program>(world, QStringList()));
    const auto ended = [&starts] {
        return std::count_if(starts.begin(), starts.end(),
                             [](const auto& start) { return !start->running(); });
    };
    QTRY_COMPARE_WITH_TIMEOUT(ended(), 3, 90000);
    Program* owner = nullptr;
    for (auto& start : starts) {
        if (start->running()) {
            owner = start.get();
            continue;
        }
        QVERIFY2(start->finish() == 0, qPrintable(start->output()));
        QVERIFY(!start->said(kListening));
    }
    QVERIFY(owner);
    QVERIFY(owner->said(kListening));
    QTRY_COMPARE_WITH_TIMEOUT(owner->countOf(kAskedForWindow), 3, 30000);
}

void TestSingleInstanceProcess::killedOwnerIsTakenOver() {
    World world;
    const QString lockFile = world.home.dataDir() + QStringLiteral("/instance.lock");
    QString socket;
    {
        Program crashed(world, {});
        STARTS_OWNING(crashed);
        socket = crashed.socketPath();
        crashed.kill();
    }
    // What the killed owner leaves behind: its lock file and its socket.
    QVERIFY(QFile::exists(lockFile));
    QVERIFY2(QFileInfo::exists(socket), qPrintable(socket));

    Program next(world, {});
    STARTS_OWNING(next);
    QCOMPARE(next.socketPath(), socket);
    Program link(world, {QStringLiteral("kavorind://pustaka")});
    HANDS_OVER(link);
    QTRY_VERIFY_WITH_TIMEOUT(
        next.said(QStringLiteral("Received Deep Link URI: kavorind://pustaka")), 30000);
}

void TestSingleInstanceProcess::desktopOpensLinksInTheRunningProgram() {
    const QString gio = QStandardPaths::findExecutable(QStringLiteral("gio"));
    if (gio.isEmpty())
        QSKIP("gio (Debian package libglib2.0-bin) is not installed");
    World world;
    // The program in a folder whose name the desktop entry must quote and escape.
    QTemporaryDir place;
    const QString folder = place.filePath(QStringLiteral("Program 100% $HOME \"x\""));
    QVERIFY(QDir().mkpath(folder));
    const QString host = qEnvironmentVariable("KAVORIND_HOST_EXE");
    const QString exe = folder + QStringLiteral("/kavorind");
    QVERIFY(QFile::copy(host, exe));
    QVERIFY(QFile::setPermissions(exe, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner));
    QVERIFY(QFile::link(QFileInfo(host).absolutePath() + QStringLiteral("/data"),
                        folder + QStringLiteral("/data")));

    Program owner(world, {}, exe);
    STARTS_OWNING(owner);
    QProcess open;
    open.setProcessEnvironment(world.environment());
    // The program that gio starts keeps gio's output: a pipe closed with gio would end it.
    QTemporaryDir logs;
    open.setStandardOutputFile(logs.filePath(QStringLiteral("gio.out")));
    open.setStandardErrorFile(logs.filePath(QStringLiteral("gio.err")));
    open.start(gio, {QStringLiteral("open"), QStringLiteral("kavorind://viewer/uu-jalan")});
    QVERIFY(open.waitForFinished(30000));
    const auto gioOutput = [&logs] {
        QFile err(logs.filePath(QStringLiteral("gio.err")));
        return err.open(QIODevice::ReadOnly) ? QString::fromUtf8(err.readAll()) : QString();
    };
    QVERIFY2(open.exitCode() == 0, qPrintable(gioOutput()));
    QTRY_VERIFY2_WITH_TIMEOUT(world.viewerOpened(QStringLiteral("uu-jalan")),
                              qPrintable(owner.output() + gioOutput()), 30000);
    QTRY_VERIFY_WITH_TIMEOUT(
        owner.said(QStringLiteral("Received Deep Link URI: kavorind://viewer/uu-jalan")), 10000);
}

QTEST_MAIN(TestSingleInstanceProcess)
#include "single_instance_process_test.moc"
