// The host program: the window it opens, where it finds the application module, its exit code,
// and the umask it runs under.
#include "host_window.h"
#include "test_support.h"

#include <QFile>
#include <QImage>
#include <QProcess>
#include <QTemporaryDir>
#include <QWindow>
#include <QtTest>

#include <sys/stat.h>

#include <algorithm>

class TestHostProcess : public QObject {
    Q_OBJECT
private slots:
    void windowTitleAndGeometry();
    void opensAndClosesCleanly_data();
    void opensAndClosesCleanly();
    void missingModuleExitsWithOne();
    void othersNeverGetWriteAccess_data();
    void othersNeverGetWriteAccess();

private:
    // Outcome of one host run. The defaults of -1 and CrashExit stay when the host does not finish
    // within 60 s, so the checks on status and exit code then fail.
    struct Run {
        int exitCode = -1;
        QProcess::ExitStatus status = QProcess::CrashExit;
        QByteArray stderrText;
    };
    Run run(const QString& exe, const QStringList& args, const QString& workDir,
            const QString& screenshot);
};

// Checked in this process without starting the host: present() gives a plain QWindow the host's
// title and a 1280×720 geometry at (10, 10) and shows it.
void TestHostProcess::windowTitleAndGeometry() {
    QWindow window;
    host_window::present(&window);
    QCOMPARE(window.title(), QStringLiteral("KAVOrind - Koleksi Peraturan Indonesia"));
    QCOMPARE(window.geometry(), QRect(10, 10, 1280, 720));
    QVERIFY(window.isVisible());
}

TestHostProcess::Run TestHostProcess::run(const QString& exe, const QStringList& args,
                                          const QString& workDir, const QString& screenshot) {
    // The host gets the data and documents folders of this home through the two environment
    // variables below, so it does not use the user's own folders.
    test_support::TempHome home;
    QProcess p;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    // The offscreen platform lets the host run without a display.
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    env.insert(QStringLiteral("KAVORIND_DATA_DIR"), home.dataDir());
    env.insert(QStringLiteral("KAVORIND_DOCUMENTS_DIR"), home.documentsDir());
    // Only when a picture path is given: opensAndClosesCleanly reads that file back after the host
    // exits and expects it to be 1280×720.
    if (!screenshot.isEmpty()) {
        env.insert(QStringLiteral("KAVORIND_SCREENSHOT"), screenshot);
        env.insert(QStringLiteral("KAVORIND_SCREENSHOT_DELAY_MS"), QStringLiteral("500"));
    }
    p.setProcessEnvironment(env);
    p.setWorkingDirectory(workDir);
    p.start(exe, args);
    Run r;
    // If the host is still running after 60 s, it is killed and waited for so that no process
    // outlives the test, and the default Run is returned.
    if (!p.waitForFinished(60000)) {
        p.kill();
        p.waitForFinished();
        return r;
    }
    r.exitCode = p.exitCode();
    r.status = p.exitStatus();
    r.stderrText = p.readAllStandardError();
    return r;
}

void TestHostProcess::opensAndClosesCleanly_data() {
    QTest::addColumn<QStringList>("args");
    // In the second row, "-platform nonexistent" would make the run fail if the toolkit took it. A
    // zero exit code and a 1280×720 picture show that it stayed an application argument.
    QTest::newRow("no arguments") << QStringList();
    // Toolkit options after a link are the application's arguments, not the toolkit's.
    QTest::newRow("toolkit options after a link")
        << QStringList{QStringLiteral("kavorind://pustaka"), QStringLiteral("-platform"),
                       QStringLiteral("nonexistent"), QStringLiteral("-platformpluginpath"),
                       QStringLiteral("/nowhere")};
}

void TestHostProcess::opensAndClosesCleanly() {
    QFETCH(QStringList, args);
    const QString exe = qEnvironmentVariable("KAVORIND_HOST_EXE");
    QVERIFY(QFile::exists(exe));
    // Because the working directory is a fresh folder, the module must be found some way other
    // than through the working directory.
    QTemporaryDir elsewhere; // the working directory is not the program's folder
    const QString shot = elsewhere.filePath(QStringLiteral("window.png"));
    const Run r = run(exe, args, elsewhere.path(), shot);
    QCOMPARE(r.status, QProcess::NormalExit);
    QCOMPARE(r.exitCode, 0);
    const QImage image(shot);
    QCOMPARE(image.size(), QSize(1280, 720));
}

void TestHostProcess::missingModuleExitsWithOne() {
    // The program alone, without its "data" folder.
    QTemporaryDir dir;
    const QString copy = dir.filePath(QStringLiteral("kavorind"));
    // Copied alone into an empty folder, so no "data" folder is beside it. The owner permissions
    // are set explicitly so the copy can still be run.
    QVERIFY(QFile::copy(qEnvironmentVariable("KAVORIND_HOST_EXE"), copy));
    QFile::setPermissions(copy, QFile::ReadOwner | QFile::ExeOwner | QFile::WriteOwner);
    const Run r = run(copy, {}, dir.path(), {});
    QCOMPARE(r.status, QProcess::NormalExit);
    QCOMPARE(r.exitCode, 1);
    QVERIFY2(r.stderrText.contains("cannot load the application module"), r.stderrText.constData());
}

void TestHostProcess::othersNeverGetWriteAccess_data() {
    QTest::addColumn<int>("startedWith");
    QTest::addColumn<int>("runsWith");
    // runsWith is startedWith with the 022 bits added. For example, 002 becomes 022, while 027 and
    // 077 already contain both bits and stay as they are.
    QTest::newRow("000") << 0000 << 0022;
    QTest::newRow("002") << 0002 << 0022;
    QTest::newRow("027") << 0027 << 0027;
    QTest::newRow("077") << 0077 << 0077;
}

void TestHostProcess::othersNeverGetWriteAccess() {
    // What the toolkit writes for the program (its caches) follows the process's umask, which
    // the program narrows as soon as it starts.
    QFETCH(int, startedWith);
    QFETCH(int, runsWith);
    test_support::TempHome home;
    QProcess p;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    env.insert(QStringLiteral("KAVORIND_DATA_DIR"), home.dataDir());
    env.insert(QStringLiteral("KAVORIND_DOCUMENTS_DIR"), home.documentsDir());
    p.setProcessEnvironment(env);
    p.setProcessChannelMode(QProcess::SeparateChannels);
    // The modifier runs in the child before the host program starts, so only the host's umask
    // changes.
    p.setChildProcessModifier([startedWith] { ::umask(mode_t(startedWith)); });
    p.start(qEnvironmentVariable("KAVORIND_HOST_EXE"), {});
    QVERIFY(p.waitForStarted());
    // The host keeps running after start-up, so the guard kills it on every way out of this
    // function, including a failed check.
    const auto stop = qScopeGuard([&p] {
        p.kill();
        p.waitForFinished();
    });
    QByteArray output;
    // Each read drains the channel, so the output is accumulated until the host reports "Listening
    // for later".
    QTRY_VERIFY_WITH_TIMEOUT((output += p.readAllStandardError()).contains("Listening for later"),
                             60000);
    QFile status(QStringLiteral("/proc/%1/status").arg(p.processId()));
    QVERIFY(status.open(QIODevice::ReadOnly));
    const QList<QByteArray> lines = status.readAll().split('\n');
    const auto umaskLine = std::find_if(lines.begin(), lines.end(),
                                        [](const QByteArray& l) { return l.startsWith("Umask:"); });
    if (umaskLine == lines.end())
        QSKIP("this system does not tell a process's umask");
    // mid(6) skips "Umask:", and the rest is read in base 8, so "0022" gives 18 (octal 022).
    QCOMPARE(umaskLine->mid(6).trimmed().toInt(nullptr, 8), runsWith);
}

QTEST_MAIN(TestHostProcess)
#include "host_process_test.moc"
