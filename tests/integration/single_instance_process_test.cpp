// One running program per data folder, with real processes of the host program: a later start
// hands its link over (or asks for the window) and ends with 0 without touching the stores; starts
// at the same moment end with one owner; an owner that was killed is taken over; a link that
// the desktop opens (gio) reaches the running program; another user of the computer who takes
// every name of the shared temporary folder first keeps no link from it; and a start that cannot
// reach the running program says why in a window within seconds (under X: see
// single_instance_process.cmake).
#include "fake_service.h"
#include "library_test_env.h"
#include "test_support.h"
#include "utils/json_text.h"

#include <QCryptographicHash>
#include <QDir>
#include <QDirIterator>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QtTest>

#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <csignal>
#include <cstring>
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
    QString temporaryFolder;     // TMPDIR when set
    QString platform = QStringLiteral("offscreen");

    World() {
        service.addRegulation(
            library_test::regulation(QStringLiteral("uu-jalan"), QStringLiteral("Jalan")));
    }

    QProcessEnvironment environment() const {
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("QT_QPA_PLATFORM"), platform);
        if (!temporaryFolder.isEmpty())
            env.insert(QStringLiteral("TMPDIR"), temporaryFolder);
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
    qint64 pid() const { return process_.processId(); }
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
    void anotherUserTakesNoLink();
    void unreachableOwnerIsToldInAWindow_data();
    void unreachableOwnerIsToldInAWindow();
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
    // It listens from its first moment; the desktop knows it once it has registered the scheme.
    QTRY_VERIFY_WITH_TIMEOUT(
        QFile::exists(world.home.dataDir() +
                      QStringLiteral("/applications/kavorind-url-handler.desktop")) &&
            QFile::exists(world.home.dataDir() + QStringLiteral("/mimeapps.list")),
        30000);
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

void TestSingleInstanceProcess::anotherUserTakesNoLink() {
    if (::getuid() != 0)
        QSKIP("needs root, to run a second user (nobody) beside this one");
    if (QFileInfo(QStringLiteral("/run/user/") + QString::number(::getuid())).isDir())
        QSKIP("this user has a runtime folder of the system's, where the socket lies");
    World world;
    // A temporary folder as the system's: anyone may make entries there.
    QTemporaryDir shared;
    QVERIFY(::chmod(QFile::encodeName(shared.path()).constData(), 0755) == 0);
    world.temporaryFolder = shared.filePath(QStringLiteral("tmp"));
    QVERIFY(QDir().mkdir(world.temporaryFolder));
    QVERIFY(::chmod(QFile::encodeName(world.temporaryFolder).constData(), 01777) == 0);
    QVERIFY(::chmod(QFile::encodeName(world.home.path()).constData(), 0755) == 0);

    // Before the user's first start, nobody takes every name there that anyone can compute: the
    // folder named for the user, and a socket named for the user and the data folder, on which
    // it listens.
    const QString dataFolder = QFileInfo(world.home.dataDir()).canonicalFilePath();
    const QByteArray digest =
        QCryptographicHash::hash((QString::number(::getuid()) + u'\n' + dataFolder).toUtf8(),
                                 QCryptographicHash::Sha256)
            .toHex()
            .left(32);
    const QByteArray folder = QFile::encodeName(
        world.temporaryFolder + QStringLiteral("/kavorind-") + QString::number(::getuid()));
    const QByteArray socket =
        QFile::encodeName(world.temporaryFolder + QStringLiteral("/kavorind-")) + digest;
    const QByteArray nested = folder + "/kavorind-" + digest;
    int ready[2];
    QVERIFY(::pipe(ready) == 0);
    const pid_t squatter = ::fork();
    if (squatter == 0) {
        ::close(ready[0]);
        if (::setgid(65534) != 0 || ::setuid(65534) != 0)
            ::_exit(3);
        ::umask(0);
        bool taken = ::mkdir(folder.constData(), 0777) == 0;
        for (const QByteArray& path : {socket, nested}) {
            const int fd = ::socket(AF_UNIX, SOCK_STREAM, 0);
            sockaddr_un address{};
            address.sun_family = AF_UNIX;
            std::strncpy(address.sun_path, path.constData(), sizeof(address.sun_path) - 1);
            taken = taken && fd >= 0 &&
                    ::bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof(address)) == 0 &&
                    ::listen(fd, 16) == 0;
        }
        const char answer = taken ? 'y' : 'n';
        if (::write(ready[1], &answer, 1) != 1)
            ::_exit(4);
        // Accepts and holds every connection, answers none.
        for (;;)
            ::pause();
    }
    ::close(ready[1]);
    const auto ended = qScopeGuard([squatter] {
        ::kill(squatter, SIGKILL);
        ::waitpid(squatter, nullptr, 0);
    });
    char answer = 0;
    QVERIFY(::read(ready[0], &answer, 1) == 1);
    ::close(ready[0]);
    QCOMPARE(answer, 'y');

    Program owner(world, {});
    STARTS_OWNING(owner);
    // In the data folder, which is the user's own.
    QCOMPARE(owner.socketPath(), dataFolder + QStringLiteral("/instance.socket"));
    // A link longer than 64 KiB reaches the running program whole, at once.
    const QString focus(100 * 1024, u'x');
    const QString link = QStringLiteral("kavorind://viewer/uu-jalan?focus=") + focus;
    QElapsedTimer timer;
    timer.start();
    Program later(world, {link});
    HANDS_OVER(later);
    QVERIFY2(timer.elapsed() < 20000, qPrintable(QString::number(timer.elapsed())));
    QTRY_VERIFY_WITH_TIMEOUT(owner.said(QStringLiteral("Received Deep Link URI: ") + link), 30000);
    QTRY_VERIFY_WITH_TIMEOUT(world.viewerOpened(QStringLiteral("uu-jalan")), 30000);
}

void TestSingleInstanceProcess::unreachableOwnerIsToldInAWindow_data() {
    QTest::addColumn<QString>("how");
    QTest::newRow("owner hangs") << "stopped";
    QTest::newRow("owner's socket gone") << "socket removed";
}

void TestSingleInstanceProcess::unreachableOwnerIsToldInAWindow() {
    QFETCH(QString, how);
    if (qEnvironmentVariable("KAVORIND_TEST_X11") != QLatin1String("1"))
        QSKIP("needs a display: the entry integration_single_instance_process_x11 runs it");
    const QString xdotool = QStandardPaths::findExecutable(QStringLiteral("xdotool"));
    if (xdotool.isEmpty())
        QSKIP("xdotool (Debian package xdotool) is not installed");
    const auto windowsNamed = [&xdotool](const QString& name) {
        QProcess search;
        search.start(xdotool, {QStringLiteral("search"), QStringLiteral("--name"), name});
        search.waitForFinished(10000);
        return QString::fromUtf8(search.readAllStandardOutput()).split(u'\n', Qt::SkipEmptyParts);
    };
    const QString boxName = QStringLiteral("^KAVOrind$");
    QVERIFY(windowsNamed(boxName).isEmpty());

    World world;
    world.platform = QStringLiteral("xcb");
    Program owner(world, {});
    STARTS_OWNING(owner);
    const qint64 ownerPid = owner.pid();
    const auto resumed = qScopeGuard([ownerPid] { ::kill(pid_t(ownerPid), SIGCONT); });
    if (how == u"stopped")
        QVERIFY(::kill(pid_t(ownerPid), SIGSTOP) == 0);
    else
        QVERIFY(QFile::remove(owner.socketPath()));

    QElapsedTimer timer;
    timer.start();
    Program later(world, {QStringLiteral("kavorind://viewer/uu-jalan")});
    QTRY_VERIFY2_WITH_TIMEOUT(later.said(QStringLiteral("could not start")) || !later.running(),
                              qPrintable(later.output()), 10000);
    QVERIFY2(later.said(QStringLiteral(
                 "kavorind: the application could not start: KAVOrind sudah berjalan untuk folder "
                 "data ini, tetapi tidak menjawab.")),
             qPrintable(later.output()));
    QVERIFY2(later.said(QStringLiteral("Tautan ini belum dibuka: kavorind://viewer/uu-jalan")),
             qPrintable(later.output()));
    // The same in a window, which stays until the user closes it.
    QTRY_VERIFY_WITH_TIMEOUT(!windowsNamed(boxName).isEmpty(), 10000);
    QVERIFY2(timer.elapsed() < 10000, qPrintable(QString::number(timer.elapsed())));
    QTest::qWait(500);
    QVERIFY(later.running());
    QProcess::execute(xdotool, {QStringLiteral("key"), QStringLiteral("Return")});
    QCOMPARE(later.finish(10000), 1);
    QTRY_VERIFY_WITH_TIMEOUT(windowsNamed(boxName).isEmpty(), 10000);
}

QTEST_MAIN(TestSingleInstanceProcess)
#include "single_instance_process_test.moc"
