// The secure store against a key service that is there but keeps no key (the fake Secret Service
// of tests/support/fake_secret_service.cpp on a session bus of the test's own, see
// key_service.cmake): a prompt that is cancelled or never answered, a keyring that may not be
// made, a daemon whose searches fail. A new store then keeps its master key in the owner-only key
// file, within the deadline, and the next start uses that file without asking the key service
// again; a store whose key is in the key service is never replaced, and fails within the deadline.
// Each store runs in a process of its own (the key service's client library keeps its session per
// process).
#include "platform/secure_store.h"

#include <QCoro/QCoroTask>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>
#include <QtTest>

#include <sys/stat.h>

#include <chrono>
#include <cstdio>
#include <memory>

namespace {

using namespace std::chrono_literals;

const QString kServiceName = QStringLiteral("KAVOrind-test");
constexpr auto kDeadline = 2s;

SecureStore::Options optionsFor(const QString& folder) {
    SecureStore::Options options{folder, kServiceName, SecureStore::KeyService::Automatic};
    options.keyServiceDeadline = kDeadline;
    return options;
}

// The child: KAVORIND_KEY_CHILD is "write" (a=1) or "read" (a) in KAVORIND_STORE_FOLDER. Prints
// "value <v>", "absent" or "written", then where the key is kept; a failure on standard error.
QCoro::Task<int> childMain(QString role) {
    SecureStore store(optionsFor(qEnvironmentVariable("KAVORIND_STORE_FOLDER")));
    try {
        if (role == u"write") {
            co_await store.write(QStringLiteral("a"), QStringLiteral("1"));
            std::printf("written");
        } else {
            const std::optional<QString> value = co_await store.read(QStringLiteral("a"));
            std::printf("%s", value ? qPrintable(QStringLiteral("value ") + *value) : "absent");
        }
    } catch (const SecureStoreError& e) {
        std::fprintf(stderr, "failed: %s\n", qPrintable(e.message()));
        co_return 1;
    }
    const SecureStore::KeyPlace place = store.keyPlace();
    std::printf(" %s\n", place == SecureStore::KeyPlace::KeyFile      ? "key-file"
                         : place == SecureStore::KeyPlace::KeyService ? "key-service"
                                                                      : "unknown");
    co_return 0;
}

struct ChildRun {
    int exitCode = -1;
    QString output;
    QString errors;
    qint64 ms = 0;
};

ChildRun runChild(const QString& role, const QString& folder) {
    QProcess child;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("KAVORIND_KEY_CHILD"), role);
    env.insert(QStringLiteral("KAVORIND_STORE_FOLDER"), folder);
    child.setProcessEnvironment(env);
    QElapsedTimer timer;
    timer.start();
    child.start(QCoreApplication::applicationFilePath(), {});
    ChildRun run;
    if (!child.waitForFinished(60000)) {
        child.kill();
        child.waitForFinished();
        return run;
    }
    run.ms = timer.elapsed();
    run.exitCode = child.exitStatus() == QProcess::NormalExit ? child.exitCode() : -1;
    run.output = QString::fromUtf8(child.readAllStandardOutput()).trimmed();
    run.errors = QString::fromUtf8(child.readAllStandardError());
    return run;
}

// The fake key service, in the mode given, owning its name while the object lives.
class FakeKeyService {
public:
    explicit FakeKeyService(const QString& mode) {
        process_.setProcessChannelMode(QProcess::SeparateChannels);
        process_.start(qEnvironmentVariable("KAVORIND_FAKE_SECRET_SERVICE"), {mode});
        ready_ = process_.waitForStarted() && waitForLine("ready");
    }
    ~FakeKeyService() {
        process_.kill();
        process_.waitForFinished();
    }
    bool ready() const { return ready_; }
    // How many prompts it has shown.
    qsizetype prompts() {
        // What it wrote so far (its lines come before the store's operations end).
        process_.waitForReadyRead(500);
        output_ += QString::fromUtf8(process_.readAllStandardOutput());
        return output_.count(QStringLiteral("prompt\n"));
    }

private:
    bool waitForLine(const char* line) {
        QElapsedTimer timer;
        timer.start();
        while (timer.elapsed() < 20000) {
            output_ += QString::fromUtf8(process_.readAllStandardOutput());
            if (output_.contains(QLatin1String(line) + u'\n'))
                return true;
            process_.waitForReadyRead(200);
        }
        return false;
    }
    QProcess process_;
    QString output_;
    bool ready_ = false;
};

int modeOf(const QString& path) {
    struct stat st {};
    return ::stat(QFile::encodeName(path).constData(), &st) == 0 ? int(st.st_mode & 0777) : -1;
}

QByteArray bytesOf(const QString& path) {
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

} // namespace

class TestKeyService : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void newStoreKeepsItsKeyInTheKeyFile_data();
    void newStoreKeepsItsKeyInTheKeyFile();
    void storeWithItsKeyInTheKeyServiceIsKept_data();
    void storeWithItsKeyInTheKeyServiceIsKept();
};

void TestKeyService::initTestCase() {
    if (qEnvironmentVariableIsEmpty("KAVORIND_FAKE_SECRET_SERVICE"))
        QSKIP("needs the fake key service on a bus of its own (key_service.cmake)");
}

void TestKeyService::newStoreKeepsItsKeyInTheKeyFile_data() {
    QTest::addColumn<QString>("mode");
    QTest::addColumn<int>("prompts"); // how often the user is asked
    QTest::newRow("prompt cancelled") << "cancel" << 1;
    QTest::newRow("prompt never answered") << "hang" << 1;
    QTest::newRow("keyring refused") << "refuse" << 0;
    QTest::newRow("key service broken") << "broken" << 0;
    QTest::newRow("key service mute") << "mute" << 0;
}

void TestKeyService::newStoreKeepsItsKeyInTheKeyFile() {
    QFETCH(QString, mode);
    QFETCH(int, prompts);
    FakeKeyService service(mode);
    QVERIFY(service.ready());
    QTemporaryDir folder;

    const ChildRun first = runChild(QStringLiteral("write"), folder.path());
    QVERIFY2(first.exitCode == 0, qPrintable(first.errors));
    QCOMPARE(first.output, QStringLiteral("written key-file"));
    // Within the deadline: at once unless a prompt is left unanswered.
    const bool waits = mode == u"hang" || mode == u"mute";
    QVERIFY2(first.ms < (waits ? 10000 : 5000), qPrintable(QString::number(first.ms)));
    if (waits)
        QVERIFY2(first.ms >= 1800, qPrintable(QString::number(first.ms)));
    // The one line that says why, and where the key is.
    const QString keyFile = SecureStore::keyFilePath(folder.path());
    QVERIFY2(
        first.errors.contains(QStringLiteral("Secure store: the key service did not keep the "
                                             "master key (")) &&
            first.errors.contains(QStringLiteral("), so it is kept in the key file ") + keyFile),
        qPrintable(first.errors));
    QCOMPARE(bytesOf(keyFile).size(), 32);
    QCOMPARE(modeOf(keyFile), 0600);
    const QByteArray store = bytesOf(SecureStore::storeFilePath(folder.path()));
    QVERIFY(store.startsWith("KAVOSTOR"));
    QCOMPARE(int(store.at(9)), 2); // the key file's

    // The next start reads and writes with that key and asks the key service nothing: no
    // prompt comes back, and nothing waits for one.
    for (const QString& role : {QStringLiteral("read"), QStringLiteral("write")}) {
        const ChildRun next = runChild(role, folder.path());
        QVERIFY2(next.exitCode == 0, qPrintable(next.errors));
        QCOMPARE(next.output, role == u"read" ? QStringLiteral("value 1 key-file")
                                              : QStringLiteral("written key-file"));
        QVERIFY2(next.ms < 5000, qPrintable(QString::number(next.ms)));
    }
    QCOMPARE(service.prompts(), prompts);
}

void TestKeyService::storeWithItsKeyInTheKeyServiceIsKept_data() {
    QTest::addColumn<QString>("mode");
    QTest::addColumn<QString>("why");
    // A locked keyring answers "not found", as one without the key does.
    QTest::newRow("key not found") << "cancel"
                                   << "was not found in the OS key store";
    QTest::newRow("key service broken") << "broken"
                                        << "the OS key store failed";
    QTest::newRow("key service mute") << "mute"
                                      << "did not answer within 2 s";
}

void TestKeyService::storeWithItsKeyInTheKeyServiceIsKept() {
    QFETCH(QString, mode);
    QFETCH(QString, why);
    FakeKeyService service(mode);
    QVERIFY(service.ready());
    QTemporaryDir folder;
    // A store file of an earlier run whose master key the key service keeps (header: version 1,
    // key in the OS key store).
    const QString storePath = SecureStore::storeFilePath(folder.path());
    QByteArray content = QByteArray("KAVOSTOR") + char(1) + char(1) + QByteArray(60, 'k');
    {
        QFile f(storePath);
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write(content);
    }
    for (const QString& role : {QStringLiteral("read"), QStringLiteral("write")}) {
        const ChildRun run = runChild(role, folder.path());
        QCOMPARE(run.exitCode, 1);
        QVERIFY2(run.errors.contains(why), qPrintable(run.errors));
        QVERIFY2(run.ms < (mode == u"mute" ? 10000 : 5000), qPrintable(QString::number(run.ms)));
    }
    // Nothing replaced, no key made.
    QCOMPARE(bytesOf(storePath), content);
    QVERIFY(!QFileInfo::exists(SecureStore::keyFilePath(folder.path())));
    QCOMPARE(service.prompts(), 0);
}

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    const QString role = qEnvironmentVariable("KAVORIND_KEY_CHILD");
    if (!role.isEmpty())
        return QCoro::waitFor(childMain(role));
    TestKeyService test;
    QTEST_SET_MAIN_SOURCE_PATH
    return QTest::qExec(&test, argc, argv);
}

#include "key_service_test.moc"
