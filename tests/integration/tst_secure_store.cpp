// The secure store against its real files. By default the master key lives in the key file (no
// key service is reachable: the test points the session bus nowhere). With
// KAVORIND_TEST_KEY_SERVICE=os (see secure_store_keyring.cmake) the same tests run against a real
// Secret Service, and the key-service cases that need one run too.

#include "platform/secure_store.h"
#include "test_support.h"

#include <QCoro/QCoroSignal>
#include <QCoro/QCoroTask>
#include <QDBusConnection>
#include <QDBusInterface>
#include <QDBusObjectPath>
#include <QDBusReply>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QRandomGenerator>
#include <QTemporaryDir>
#include <QThread>
#include <QtTest>

#include <qt6keychain/keychain.h>

#include <sys/stat.h>

#include <cstdio>
#include <memory>
#include <vector>

namespace {

const QString serviceName = QStringLiteral("KAVOrind-test");

// True only when KAVORIND_TEST_KEY_SERVICE is exactly "os". An unset variable or any other value
// means key-file mode. This one switch picks the key-service setting in testOptions, which error
// texts and file checks the tests expect, and whether main points the session bus nowhere.
bool osMode() {
    return qEnvironmentVariable("KAVORIND_TEST_KEY_SERVICE") == QLatin1String("os");
}

// In os mode the store gets OsOnly, so a test cannot pass by using the key file instead. Otherwise
// it gets Automatic, which in key-file mode finds no reachable service (main redirected the bus)
// and keeps the master key in the key file.
SecureStore::Options testOptions(const QString& folder) {
    return SecureStore::Options{folder, serviceName,
                                osMode() ? SecureStore::KeyService::OsOnly
                                         : SecureStore::KeyService::Automatic};
}

// The result of one store call as plain data. QVERIFY and QCOMPARE expand to a plain return, which
// a coroutine body cannot contain, so checks happen on this value after the coroutine has
// finished.
struct Outcome {
    std::optional<QString> value;
    QString error; // empty on success
};

// Only SecureStoreError is caught and turned into its message. Any other exception passes on to
// whoever awaits. On error, value stays nullopt.
QCoro::Task<Outcome> outcomeOf(QCoro::Task<std::optional<QString>> task) {
    Outcome outcome;
    try {
        outcome.value = co_await std::move(task);
    } catch (const SecureStoreError& e) {
        outcome.error = e.message();
    }
    co_return outcome;
}

// The same for calls that give no value: value is always nullopt here, whether the call succeeded
// or failed.
QCoro::Task<Outcome> outcomeOf(QCoro::Task<void> task) {
    Outcome outcome;
    try {
        co_await std::move(task);
    } catch (const SecureStoreError& e) {
        outcome.error = e.message();
    }
    co_return outcome;
}

// Notes the index of the task in finished when it has completed successfully.
QCoro::Task<Outcome> recorded(QCoro::Task<void> task, QList<int>* finished, int index) {
    // The index is appended when the task completes, so the order of finished is completion order.
    // A failed task appends -1 instead, so the ordered list in operationsApplyInOrder can then
    // never match.
    Outcome outcome = co_await outcomeOf(std::move(task));
    finished->append(outcome.error.isEmpty() ? index : -1);
    co_return outcome;
}

// QCoro::waitFor runs a nested event loop until the task is done. This lets the synchronous test
// functions drive the asynchronous store.
template <typename T> Outcome run(QCoro::Task<T> task) {
    return QCoro::waitFor(outcomeOf(std::move(task)));
}

// Keeps an empty value and an absent one apart in QCOMPARE output: an empty string shows as
// "\"\"", absent as <absent>. The quoted form is also what the result column of
// updateInOneStep_data uses.
QString shown(const std::optional<QString>& value) {
    return value ? QStringLiteral("\"%1\"").arg(*value) : QStringLiteral("<absent>");
}

// The do/while(false) makes the macro a single statement, so it can follow an unbraced if, as in
// updateInOneStep. On failure the store's error message becomes the test failure text.
#define STORE_OK(call)                                                                             \
    do {                                                                                           \
        const Outcome outcome_ = run(call);                                                        \
        QVERIFY2(outcome_.error.isEmpty(), qPrintable(outcome_.error));                            \
    } while (false)

// Compares through shown() rather than the optionals themselves, so a mismatch prints both sides
// readably and "" never equals absent.
#define STORE_READS(store, key, expected)                                                          \
    do {                                                                                           \
        const Outcome outcome_ = run((store).read(key));                                           \
        QVERIFY2(outcome_.error.isEmpty(), qPrintable(outcome_.error));                            \
        QCOMPARE(shown(outcome_.value), shown(expected));                                          \
    } while (false)

// A file that cannot be opened reads as an empty array, so a missing file and an empty one compare
// equal. In os mode, keyBefore in unreadableStoreIsNeverReplaced relies on this, since no key file
// exists there.
QByteArray fileBytes(const QString& path) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return QByteArray();
    return file.readAll();
}

// The checks record a failure in the running test function and return from putFile only; the
// caller goes on with its next line.
void putFile(const QString& path, const QByteArray& content) {
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    QCOMPARE(file.write(content), content.size());
}

// The mask 07777 keeps setuid, setgid and sticky bits along with rwx, so a comparison with 0700
// also fails on any extra special bit. A failing stat gives -1, which matches no expected mode.
int permissionBits(const QString& path) {
    struct stat st {};
    if (::stat(QFile::encodeName(path).constData(), &st) != 0)
        return -1;
    return int(st.st_mode & 07777);
}

// Hidden and system entries are included and sorted by name. Comparing two listings therefore
// shows any leftover temporary or lock file a failed write might add.
QStringList folderEntries(const QString& folder) {
    return QDir(folder).entryList(
        QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot, QDir::Name);
}

// The OS key-store entry of a folder's store, read and changed directly (key-service mode only).
QCoro::Task<QKeychain::Error> finish(QKeychain::Job* job) {
    // The jobs are objects on the caller's stack whose error and data are read after finishing, so
    // they must not delete themselves when done.
    job->setAutoDelete(false);
    job->start();
    co_await qCoro(job, &QKeychain::Job::finished);
    co_return job->error();
}

// Any key-store error, including an entry that does not exist, yields nullopt. Callers cannot tell
// "not found" from "service unreachable".
std::optional<QByteArray> entryOf(const QString& folder) {
    QKeychain::ReadPasswordJob job(serviceName);
    job.setKey(SecureStore::keyEntryName(folder));
    if (QCoro::waitFor(finish(&job)) != QKeychain::NoError)
        return std::nullopt;
    return job.binaryData();
}

// Writes arbitrary bytes as the folder's master-key entry. unreadableStoreIsNeverReplaced uses it
// to plant a wrong or too-short key.
bool setEntry(const QString& folder, const QByteArray& data) {
    QKeychain::WritePasswordJob job(serviceName);
    job.setKey(SecureStore::keyEntryName(folder));
    job.setBinaryData(data);
    return QCoro::waitFor(finish(&job)) == QKeychain::NoError;
}

// True only if the key store reports no error, so deleting an entry that is already gone counts as
// failure here.
bool deleteEntry(const QString& folder) {
    QKeychain::DeletePasswordJob job(serviceName);
    job.setKey(SecureStore::keyEntryName(folder));
    return QCoro::waitFor(finish(&job)) == QKeychain::NoError;
}

// The same test program as a second process working on a folder (see childMain).
std::unique_ptr<QProcess> startChild(const QString& role, const QString& folder,
                                     const QString& argument = QString()) {
    // Runs this same executable with no arguments; main sees KAVORIND_STORE_CHILD and runs
    // childMain instead of the tests. The environment is read after main's qputenv, so a child
    // inherits the redirected bus address and the key-service mode. Separate channels keep the
    // child's ack and value lines on stdout apart from its error text on stderr.
    auto process = std::make_unique<QProcess>();
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("KAVORIND_STORE_CHILD"), role);
    env.insert(QStringLiteral("KAVORIND_STORE_FOLDER"), folder);
    env.insert(QStringLiteral("KAVORIND_STORE_ARGUMENT"), argument);
    process->setProcessEnvironment(env);
    process->setProcessChannelMode(QProcess::SeparateChannels);
    process->start(QCoreApplication::applicationFilePath(), QStringList());
    return process;
}

// Ways unreadableStoreIsNeverReplaced breaks a store or its key. The value travels through the
// test data as an int and is cast back there.
enum class Damage {
    truncated,
    lastByteCut,
    flippedCipherByte,
    newerVersion,
    emptyFile,
    notAStoreFile,
    wrongKey,
    missingKey,
    damagedKey,
};

} // namespace

// QTest runs the private slots in declaration order; each slot ending in _data fills the rows for
// the slot of the same name.
class TestSecureStore : public QObject {
    Q_OBJECT
private slots:
    void roundTrip_data();
    void roundTrip();
    void absentKeys();
    void operationsApplyInOrder();
    void twoHoldersWritingAtOnce();
    void twoProcessesWritingAtOnce();
    void updateInOneStep_data();
    void updateInOneStep();
    void twoProcessesUpdatingAtOnce();
    void failedWriteKeepsOldContent_data();
    void failedWriteKeepsOldContent();
    void killedWriterLosesNothing();
    void unreadableStoreIsNeverReplaced_data();
    void unreadableStoreIsNeverReplaced();
    void ownerOnlyPermissions_data();
    void ownerOnlyPermissions();
    void fileLayout();
    void automaticKeyService();
    void keyFileOnlyNeverAsksOsKeyStore();
    void osOnlyNeedsKeyService();
    // Last: it replaces the key service's daemon.
    void lockedKeyring();

private:
    // One temporary directory for the whole run, deleted with the test object. Each test takes its
    // own subfolder, so no two tests share a store.
    QTemporaryDir dir_;
    // Incremented before use in newFolder, so the first folder is store1, then store2, and so on.
    int folders_ = 0;
    // A fresh folder for the store; not created yet.
    QString newFolder() { return dir_.filePath(QStringLiteral("store%1").arg(++folders_)); }
};

// The rows cover a value that is empty but present, characters outside the Basic Multilingual
// Plane, JSON escapes inside the value, a key with slash, backslash and quotes, and a value of
// 300000 + 3 = 300003 characters.
void TestSecureStore::roundTrip_data() {
    QTest::addColumn<QString>("key");
    QTest::addColumn<QString>("value");
    QTest::newRow("token") << "auth_token"
                           << "eyJhbGciOiJIUzI1NiJ9.e30.sig";
    QTest::newRow("empty value") << "remember_identifier"
                                 << "";
    QTest::newRow("unicode") << "fontName" << QString::fromUtf8("Pasal 5 ayat (1) — ✓ 𝔸 ä");
    QTest::newRow("json text") << "bookmarks"
                               << "[{\"id\":\"a_b_1\",\"n\":\"x\\\"y\\n\"}]\n\t\\";
    QTest::newRow("odd key") << QString::fromUtf8("a/b\\c \"d\" ü") << "v";
    QTest::newRow("long list") << "annotations" << QString(300000, QLatin1Char('n')) + "end";
}

void TestSecureStore::roundTrip() {
    QFETCH(QString, key);
    QFETCH(QString, value);
    const QString folder = newFolder();
    // The second holder can only learn the value from the folder's files. The first holder then
    // reading "changed" shows it does not answer from a copy of its own earlier write.
    SecureStore first(testOptions(folder));
    STORE_OK(first.write(key, value));
    STORE_READS(first, key, std::optional<QString>(value));

    // A later run (a new holder) reads it back, and each holder sees the other's writes.
    SecureStore second(testOptions(folder));
    STORE_READS(second, key, std::optional<QString>(value));
    STORE_OK(second.write(key, QStringLiteral("changed")));
    STORE_READS(first, key, std::optional<QString>(QStringLiteral("changed")));
}

void TestSecureStore::absentKeys() {
    const QString folder = newFolder();
    SecureStore store(testOptions(folder));
    // Reading and removing absent keys in a never-used store both succeed, and neither creates the
    // folder or the store file.
    STORE_READS(store, QStringLiteral("auth_token"), std::nullopt);
    QVERIFY2(!QFileInfo::exists(folder), "a read must not create the store");
    STORE_OK(store.remove(QStringLiteral("auth_token")));
    QVERIFY(!QFileInfo::exists(SecureStore::storeFilePath(folder)));

    // Once the store exists, removing an absent key is still no error. Removing the only remaining
    // key leaves a store that a new holder reads as empty.
    STORE_OK(store.write(QStringLiteral("themeMode"), QStringLiteral("ThemeMode.dark")));
    STORE_READS(store, QStringLiteral("auth_token"), std::nullopt);
    STORE_OK(store.remove(QStringLiteral("auth_token")));
    STORE_OK(store.remove(QStringLiteral("themeMode")));
    STORE_READS(store, QStringLiteral("themeMode"), std::nullopt);
    SecureStore later(testOptions(folder));
    STORE_READS(later, QStringLiteral("themeMode"), std::nullopt);
}

void TestSecureStore::operationsApplyInOrder() {
    const QString folder = newFolder();
    SecureStore store(testOptions(folder));
    QList<int> finished;
    // Every operation is queued here without awaiting it; none is waited for individually.
    std::vector<QCoro::Task<Outcome>> tasks;
    auto add = [&](QCoro::Task<void> task) {
        tasks.push_back(recorded(std::move(task), &finished, int(tasks.size())));
    };
    // With count 60, i % 10 == 5 holds at 5, 15, …, 55, adding a remove and a write six times.
    // That gives 60 + 12 + 2 = 74 tasks, indexed 0 to 73.
    const int count = 60;
    for (int i = 0; i < count; ++i) {
        add(store.write(QStringLiteral("counter"), QString::number(i)));
        if (i % 10 == 5) {
            add(store.remove(QStringLiteral("counter")));
            add(store.write(QStringLiteral("other"), QString::number(i)));
        }
    }
    // A remove and then a write of the same key as the final pair. The read at the end must see
    // "last", not the effect of the remove.
    add(store.remove(QStringLiteral("other")));
    add(store.write(QStringLiteral("other"), QStringLiteral("last")));

    // Issued after all of them without waiting: it sees every one.
    STORE_READS(store, QStringLiteral("counter"),
                std::optional<QString>(QString::number(count - 1)));
    // The last remove of counter comes at i = 55, followed by writes of 56 to 59, so applied in
    // order the counter reads "59" and other reads "last".
    STORE_READS(store, QStringLiteral("other"), std::optional<QString>(QStringLiteral("last")));
    // Expected is 0 to 73 in issue order. A match means every task succeeded and they completed
    // exactly in the order issued.
    QList<int> expected;
    for (std::size_t i = 0; i < tasks.size(); ++i)
        expected.append(int(i));
    QCOMPARE(finished, expected);
}

void TestSecureStore::twoHoldersWritingAtOnce() {
    const QString folder = newFolder();
    // Two holders on one folder, each writing its own keys, interleaved 40 times each.
    SecureStore settings(testOptions(folder));
    SecureStore bookmarks(testOptions(folder));
    std::vector<QCoro::Task<Outcome>> tasks;
    const int count = 40;
    for (int i = 0; i < count; ++i) {
        tasks.push_back(
            outcomeOf(settings.write(QStringLiteral("s%1").arg(i), QString::number(i))));
        tasks.push_back(
            outcomeOf(bookmarks.write(QStringLiteral("b%1").arg(i), QString::number(i))));
    }
    // Waiting on a task that has already finished returns its outcome at once.
    for (auto& task : tasks) {
        const Outcome outcome = QCoro::waitFor(task);
        QVERIFY2(outcome.error.isEmpty(), qPrintable(outcome.error));
    }
    // A fresh holder must find all 80 keys, so no write of one holder dropped keys the other had
    // just written.
    SecureStore later(testOptions(folder));
    for (int i = 0; i < count; ++i) {
        STORE_READS(later, QStringLiteral("s%1").arg(i),
                    std::optional<QString>(QString::number(i)));
        STORE_READS(later, QStringLiteral("b%1").arg(i),
                    std::optional<QString>(QString::number(i)));
    }
}

void TestSecureStore::twoProcessesWritingAtOnce() {
    // Each link opens a new process of the application: both make the store at the same moment
    // (one master key for both) and write into it at once.
    const QString folder = newFolder();
    // "a:25" makes a child write a0 to a24 with values 0 to 24, and likewise for b.
    const int count = 25;
    auto first = startChild(QStringLiteral("keys"), folder, QStringLiteral("a:%1").arg(count));
    auto second = startChild(QStringLiteral("keys"), folder, QStringLiteral("b:%1").arg(count));
    for (QProcess* process : {first.get(), second.get()}) {
        // Each child gets up to 90 s. A crash or a non-zero exit fails the test with the child's
        // stderr, where childMain prints the SecureStoreError message.
        QVERIFY(process->waitForFinished(90000));
        QVERIFY2(process->exitStatus() == QProcess::NormalExit && process->exitCode() == 0,
                 process->readAllStandardError().constData());
    }
    SecureStore store(testOptions(folder));
    for (int i = 0; i < count; ++i) {
        STORE_READS(store, QStringLiteral("a%1").arg(i),
                    std::optional<QString>(QString::number(i)));
        STORE_READS(store, QStringLiteral("b%1").arg(i),
                    std::optional<QString>(QString::number(i)));
    }
}

void TestSecureStore::updateInOneStep_data() {
    QTest::addColumn<QString>("stored"); // "<absent>": nothing stored
    QTest::addColumn<QString>("change"); // "make if absent", "replace", "remove", "fail"
    QTest::addColumn<QString>("result"); // what update returns ("<absent>"), or its error
    QTest::addColumn<bool>("written");   // whether the store file changed
    // written is false where the resulting value equals what is stored, or where the change
    // throws. update must then leave the file's bytes as they are.
    QTest::newRow("made when absent") << "<absent>"
                                      << "make if absent"
                                      << "\"made\"" << true;
    QTest::newRow("kept when present") << "old"
                                       << "make if absent"
                                       << "\"old\"" << false;
    QTest::newRow("replaced") << "old"
                              << "replace"
                              << "\"new\"" << true;
    QTest::newRow("removed") << "old"
                             << "remove"
                             << "<absent>" << true;
    QTest::newRow("absent stays absent") << "<absent>"
                                         << "remove"
                                         << "<absent>" << false;
    QTest::newRow("a failing change changes nothing") << "old"
                                                      << "fail"
                                                      << "the change failed" << false;
}

void TestSecureStore::updateInOneStep() {
    QFETCH(QString, stored);
    QFETCH(QString, change);
    QFETCH(QString, result);
    QFETCH(bool, written);
    const QString folder = newFolder();
    SecureStore store(testOptions(folder));
    // "other" is written first so the store file exists in every row, before always holds real
    // bytes, and the test can check that update leaves other keys alone.
    STORE_OK(store.write(QStringLiteral("other"), QStringLiteral("stays")));
    if (stored != QLatin1String("<absent>"))
        STORE_OK(store.write(QStringLiteral("key"), stored));
    // Every write uses a fresh nonce (see fileLayout), so any rewrite changes the bytes, even one
    // storing the same content. The byte comparison therefore detects whether update wrote at all.
    const QByteArray before = fileBytes(SecureStore::storeFilePath(folder));

    // For "make if absent", an existing value is returned unchanged; only an absent one becomes
    // "made".
    SecureStore::Change f = [change](const std::optional<QString>& value) {
        if (change == QLatin1String("fail"))
            throw std::runtime_error("the change failed");
        if (change == QLatin1String("remove"))
            return std::optional<QString>();
        if (change == QLatin1String("replace"))
            return std::optional<QString>(QStringLiteral("new"));
        return value ? value : std::optional<QString>(QStringLiteral("made"));
    };
    const Outcome outcome = run(store.update(QStringLiteral("key"), f));
    // For an error, only the text after the last colon is compared, trimmed. For example, "…: the
    // change failed" gives "the change failed", the exact text the lambda throws.
    QCOMPARE(outcome.error.isEmpty() ? shown(outcome.value)
                                     : outcome.error.section(u':', -1).trimmed(),
             result);
    QCOMPARE(fileBytes(SecureStore::storeFilePath(folder)) != before, written);
    // What update returned is what the store holds.
    SecureStore later(testOptions(folder));
    // After a failed change, only "other" is checked through a new holder; the byte comparison
    // above already shows "key" kept its old value.
    if (outcome.error.isEmpty())
        STORE_READS(later, QStringLiteral("key"), outcome.value);
    STORE_READS(later, QStringLiteral("other"), std::optional<QString>(QStringLiteral("stays")));
}

void TestSecureStore::twoProcessesUpdatingAtOnce() {
    // Each adds one to a counter again and again: no addition of one is lost to the other's.
    const QString folder = newFolder();
    const int count = 25;
    auto first = startChild(QStringLiteral("increments"), folder, QString::number(count));
    auto second = startChild(QStringLiteral("increments"), folder, QString::number(count));
    for (QProcess* process : {first.get(), second.get()}) {
        QVERIFY(process->waitForFinished(90000));
        QVERIFY2(process->exitStatus() == QProcess::NormalExit && process->exitCode() == 0,
                 process->readAllStandardError().constData());
    }
    SecureStore store(testOptions(folder));
    // Each child applies addOne 25 times, so 2 × 25 = 50 is expected. An increment computed from a
    // value the other process had already replaced would leave the counter below 50.
    STORE_READS(store, QStringLiteral("counter"),
                std::optional<QString>(QString::number(2 * count)));
}

void TestSecureStore::failedWriteKeepsOldContent_data() {
    QTest::addColumn<bool>("remove");
    QTest::newRow("write") << false;
    QTest::newRow("delete") << true;
}

void TestSecureStore::failedWriteKeepsOldContent() {
    QFETCH(bool, remove);
    const QString folder = newFolder();
    SecureStore store(testOptions(folder));
    STORE_OK(store.write(QStringLiteral("auth_token"), QStringLiteral("old")));
    STORE_OK(store.write(QStringLiteral("fontSize"), QStringLiteral("14.0")));
    const QStringList entriesBefore = folderEntries(folder);
    const QByteArray before = fileBytes(SecureStore::storeFilePath(folder));

    // failBeforeReplaceForTesting makes the write fail before the new file takes the old one's
    // place; the error must say "cannot be written".
    SecureStore::Options failing = testOptions(folder);
    failing.failBeforeReplaceForTesting = true;
    SecureStore interrupted(failing);
    const Outcome outcome =
        run(remove ? interrupted.remove(QStringLiteral("auth_token"))
                   : interrupted.write(QStringLiteral("auth_token"), QStringLiteral("new")));
    QVERIFY(outcome.error.contains(QStringLiteral("cannot be written")));

    // Both the bytes and the folder listing match the snapshot, so the failed write left no
    // partial file and no stray file behind.
    QCOMPARE(fileBytes(SecureStore::storeFilePath(folder)), before);
    QCOMPARE(folderEntries(folder), entriesBefore);
    SecureStore later(testOptions(folder));
    STORE_READS(later, QStringLiteral("auth_token"), std::optional<QString>(QStringLiteral("old")));
    STORE_READS(later, QStringLiteral("fontSize"), std::optional<QString>(QStringLiteral("14.0")));
    // A later holder can still write normally, and the first holder sees that write.
    STORE_OK(later.write(QStringLiteral("auth_token"), QStringLiteral("new")));
    STORE_READS(store, QStringLiteral("auth_token"), std::optional<QString>(QStringLiteral("new")));
}

void TestSecureStore::killedWriterLosesNothing() {
    // A second process writes a counter without pause and is killed at some moment, often in the
    // middle of a write (and while it holds the lock file). The store then holds the last
    // acknowledged value or the one in flight, and everything else.
    const QString folder = newFolder();
    {
        // This holder is closed by the end of the scope before any child starts.
        SecureStore store(testOptions(folder));
        STORE_OK(store.write(QStringLiteral("fixed"), QStringLiteral("stays")));
        STORE_OK(store.write(QStringLiteral("counter"), QStringLiteral("0")));
    }
    // A fixed seed, so the sleep lengths before each kill are the same in every run.
    QRandomGenerator random(20240611);
    for (int round = 0; round < 20; ++round) {
        // Each child reads the counter the previous round left and counts on from it.
        auto writer = startChild(QStringLiteral("counter"), folder);
        QByteArray output;
        // Waits until at least one ack line arrives or the child has exited; each wait lasts at
        // most 20 s.
        while (!output.contains("ack ") && writer->state() != QProcess::NotRunning) {
            writer->waitForReadyRead(20000);
            output += writer->readAllStandardOutput();
        }
        QVERIFY2(output.contains("ack "), writer->readAllStandardError().constData());
        // bounded(25) gives 0 to 24 ms, so the kill lands at different points in the write loop.
        QThread::msleep(random.bounded(25));
        writer->kill();
        QVERIFY(writer->waitForFinished(20000));
        output += writer->readAllStandardOutput();

        // A child prints "ack N" only after the write of N has returned, so N was stored. The next
        // value may already be on disk without its ack. For example, with acks up to 17, either 17
        // or 18 is acceptable.
        int lastAcknowledged = -1;
        for (const QByteArray& line : output.split('\n'))
            if (line.startsWith("ack "))
                lastAcknowledged = line.mid(4).toInt();
        SecureStore store(testOptions(folder));
        const Outcome counter = run(store.read(QStringLiteral("counter")));
        QVERIFY2(counter.error.isEmpty(), qPrintable(counter.error));
        QVERIFY(counter.value);
        const int value = counter.value->toInt();
        QVERIFY2(
            value == lastAcknowledged || value == lastAcknowledged + 1,
            qPrintable(
                QStringLiteral("stored %1, acknowledged %2").arg(value).arg(lastAcknowledged)));
        STORE_READS(store, QStringLiteral("fixed"),
                    std::optional<QString>(QStringLiteral("stays")));
        // The lock the killed process held does not stand in the way.
        STORE_OK(store.write(QStringLiteral("round"), QString::number(round)));
    }
}

void TestSecureStore::unreadableStoreIsNeverReplaced_data() {
    QTest::addColumn<int>("damage");
    QTest::addColumn<QString>("keyFileError"); // part of the error with the key file
    QTest::addColumn<QString>("osError");      // part of the error with the OS key store
    // Texts shared by several rows. Only the key rows expect different errors in key-file mode and
    // os mode.
    const QString undecryptable =
        QStringLiteral("damaged or was encrypted under another master key");
    const QString notStore = QStringLiteral("not a store file");
    QTest::newRow("truncated") << int(Damage::truncated) << undecryptable << undecryptable;
    QTest::newRow("last byte cut") << int(Damage::lastByteCut) << undecryptable << undecryptable;
    QTest::newRow("flipped byte") << int(Damage::flippedCipherByte) << undecryptable
                                  << undecryptable;
    QTest::newRow("newer format") << int(Damage::newerVersion) << "format version 2"
                                  << "format version 2";
    QTest::newRow("empty file") << int(Damage::emptyFile) << notStore << notStore;
    QTest::newRow("not a store file") << int(Damage::notAStoreFile) << notStore << notStore;
    QTest::newRow("wrong key") << int(Damage::wrongKey) << undecryptable << undecryptable;
    QTest::newRow("missing key") << int(Damage::missingKey) << "secure_store.key is missing"
                                 << "not found in the OS key store (the keyring may be locked)";
    QTest::newRow("damaged key") << int(Damage::damagedKey) << "secure_store.key is damaged"
                                 << "in the OS key store is damaged";
}

void TestSecureStore::unreadableStoreIsNeverReplaced() {
    QFETCH(int, damage);
    QFETCH(QString, keyFileError);
    QFETCH(QString, osError);
    const QString folder = newFolder();
    const QString storePath = SecureStore::storeFilePath(folder);
    const QString keyPath = SecureStore::keyFilePath(folder);
    {
        SecureStore store(testOptions(folder));
        STORE_OK(store.write(QStringLiteral("auth_token"), QStringLiteral("secret")));
        STORE_OK(store.write(QStringLiteral("user_folders"), QStringLiteral("[]")));
    }
    QByteArray content = fileBytes(storePath);
    // Guarantees offsets 8 and 30, used below, lie inside the file.
    QVERIFY(content.size() > 40);
    // 32 bytes, the master-key length the other tests check, so this is a well-formed key that is
    // simply not the right one.
    const QByteArray otherKey(32, '\x5a');
    switch (Damage(damage)) {
    case Damage::truncated:
        content.truncate(content.size() / 2);
        break;
    case Damage::lastByteCut:
        content.chop(1);
        break;
    case Damage::flippedCipherByte:
        // Past the 10-byte header and the 12-byte nonce (10 + 12 = 22, see fileLayout), so one bit
        // of the encrypted part flips.
        content[30] = char(content[30] ^ 0x01);
        break;
    case Damage::newerVersion:
        // Byte 8 holds the format version (see fileLayout).
        content[8] = 2;
        break;
    case Damage::emptyFile:
        content.clear();
        break;
    case Damage::notAStoreFile:
        content = "{\"auth_token\":\"secret\"}";
        break;
    // The key rows leave the store bytes untouched and change only the key: in the OS key store in
    // os mode, in the key file otherwise.
    case Damage::wrongKey:
        if (osMode())
            QVERIFY(setEntry(folder, otherKey));
        else
            putFile(keyPath, otherKey);
        break;
    case Damage::missingKey:
        if (osMode())
            QVERIFY(deleteEntry(folder));
        else
            QVERIFY(QFile::remove(keyPath));
        break;
    case Damage::damagedKey:
        if (osMode())
            QVERIFY(setEntry(folder, "short"));
        else
            putFile(keyPath, "short");
        break;
    }
    // The store file is rewritten in every row, with unchanged bytes in the key rows.
    putFile(storePath, content);
    const QByteArray keyBefore = fileBytes(keyPath);
    // In os mode the key file does not exist, so keyBefore is empty and the OS entry is what must
    // stay unchanged.
    const std::optional<QByteArray> entryBefore = osMode() ? entryOf(folder) : std::nullopt;

    SecureStore store(testOptions(folder));
    const QString expected = osMode() ? osError : keyFileError;
    // Read, a write of the damaged key, a write of a new key, a remove and a second read. Each
    // must fail with the expected text naming the folder, and none may give a value.
    const Outcome outcomes[] = {
        run(store.read(QStringLiteral("auth_token"))),
        run(store.write(QStringLiteral("auth_token"), QStringLiteral("new"))),
        run(store.write(QStringLiteral("themeMode"), QStringLiteral("ThemeMode.dark"))),
        run(store.remove(QStringLiteral("auth_token"))),
        run(store.read(QStringLiteral("auth_token"))),
    };
    for (const Outcome& outcome : outcomes) {
        QVERIFY2(outcome.error.contains(expected), qPrintable(outcome.error));
        QVERIFY2(outcome.error.contains(QDir::toNativeSeparators(folder)),
                 qPrintable(outcome.error));
        QVERIFY(!outcome.value);
    }
    // Neither the store file, the key file nor the OS entry changed, so no call replaced the
    // unreadable store with a new one under a new key.
    QCOMPARE(fileBytes(storePath), content);
    QCOMPARE(fileBytes(keyPath), keyBefore);
    if (osMode())
        QCOMPARE(entryOf(folder), entryBefore);
}

void TestSecureStore::ownerOnlyPermissions_data() {
    QTest::addColumn<bool>("folderExists");
    QTest::newRow("new folder") << false;
    QTest::newRow("existing open folder") << true;
}

void TestSecureStore::ownerOnlyPermissions() {
    QFETCH(bool, folderExists);
    const QString folder = newFolder();
    // The existing folder is set to 0755 (rwxr-xr-x); the store must narrow it to 0700.
    if (folderExists) {
        QVERIFY(QDir().mkpath(folder));
        QVERIFY(QFile::setPermissions(folder, QFileDevice::ReadOwner | QFileDevice::WriteOwner |
                                                  QFileDevice::ExeOwner | QFileDevice::ReadGroup |
                                                  QFileDevice::ExeGroup | QFileDevice::ReadOther |
                                                  QFileDevice::ExeOther));
    }
    SecureStore store(testOptions(folder));
    STORE_OK(store.write(QStringLiteral("auth_token"), QStringLiteral("secret")));
    // The second write replaces the file, so the check also shows a replaced store file keeps
    // 0600.
    STORE_OK(store.write(QStringLiteral("auth_token"), QStringLiteral("secret 2")));
    QCOMPARE(permissionBits(folder), 0700);
    QCOMPARE(permissionBits(SecureStore::storeFilePath(folder)), 0600);
    // The lock file's path is written out by hand, as the shown SecureStore API offers no function
    // for it.
    QCOMPARE(permissionBits(folder + QStringLiteral("/secure_store.lock")), 0600);
    if (osMode())
        QVERIFY(!QFileInfo::exists(SecureStore::keyFilePath(folder)));
    else
        QCOMPARE(permissionBits(SecureStore::keyFilePath(folder)), 0600);
}

void TestSecureStore::fileLayout() {
    const QString folder = newFolder();
    SecureStore store(testOptions(folder));
    STORE_OK(store.write(QStringLiteral("auth_token"), QStringLiteral("plain-secret-value")));
    const QByteArray first = fileBytes(SecureStore::storeFilePath(folder));
    // The new value has the same length as the old, so both files have the same size; only their
    // nonces are compared.
    STORE_OK(store.write(QStringLiteral("auth_token"), QStringLiteral("plain-secret-valuf")));
    const QByteArray second = fileBytes(SecureStore::storeFilePath(folder));

    QVERIFY(first.startsWith("KAVOSTOR"));
    QCOMPARE(int(first.at(8)), 1);                // format version
    // 1 in os mode, 2 when the master key is in the key file; keyFileOnlyNeverAsksOsKeyStore
    // checks the same byte.
    QCOMPARE(int(first.at(9)), osMode() ? 1 : 2); // where the master key is kept
    // Header, nonce, the encrypted JSON object and the tag.
    const QByteArray plain = "{\"auth_token\":\"plain-secret-value\"}";
    // The JSON text is 35 bytes, giving 10 + 12 + 35 + 16 = 73. The encrypted part is as long as
    // the plain text, so this only holds if the store writes compact JSON with no spaces.
    QCOMPARE(first.size(), 10 + 12 + plain.size() + 16);
    QVERIFY(!first.contains("plain-secret") && !first.contains("auth_token"));
    QVERIFY(first.mid(10, 12) != second.mid(10, 12)); // a fresh nonce for every write
}

void TestSecureStore::automaticKeyService() {
    const QString folder = newFolder();
    // Captures the log lines produced while it exists, so the fallback message can be counted
    // below.
    test_support::LogCapture log;
    SecureStore::Options options = testOptions(folder);
    // Forces Automatic even in os mode, where testOptions would pick OsOnly.
    options.keyService = SecureStore::KeyService::Automatic;
    SecureStore store(options);
    STORE_OK(store.write(QStringLiteral("a"), QStringLiteral("1")));
    STORE_OK(store.write(QStringLiteral("b"), QStringLiteral("2")));
    STORE_READS(store, QStringLiteral("a"), std::optional<QString>(QStringLiteral("1")));
    // After two writes and a read, key-file mode must log the fallback line exactly once, naming
    // the key file.
    const QStringList fallbackLines =
        log.lines().filter(QStringLiteral("Secure store: no key service reachable"));
    QCOMPARE(store.keyPlace(),
             osMode() ? SecureStore::KeyPlace::KeyService : SecureStore::KeyPlace::KeyFile);
    if (osMode()) {
        // The key service is reachable: the master key lives there.
        QVERIFY(fallbackLines.isEmpty());
        QVERIFY(!QFileInfo::exists(SecureStore::keyFilePath(folder)));
        // The OS key-store entry holds the 32-byte master key, and no key file was made.
        QCOMPARE(entryOf(folder).value_or(QByteArray()).size(), 32);
    } else {
        QCOMPARE(fallbackLines,
                 QStringList(QStringLiteral("Secure store: no key service reachable, the master "
                                            "key is kept in the key file %1")
                                 .arg(SecureStore::keyFilePath(folder))));
        QCOMPARE(fileBytes(SecureStore::keyFilePath(folder)).size(), 32);
        QCOMPARE(permissionBits(SecureStore::keyFilePath(folder)), 0600);
    }
}

void TestSecureStore::keyFileOnlyNeverAsksOsKeyStore() {
    const QString folder = newFolder();
    SecureStore::Options options = testOptions(folder);
    // KeyFileOnly keeps the key in the key file even when a key service is reachable.
    options.keyService = SecureStore::KeyService::KeyFileOnly;
    {
        SecureStore store(options);
        STORE_OK(store.write(QStringLiteral("a"), QStringLiteral("1")));
    }
    QCOMPARE(fileBytes(SecureStore::keyFilePath(folder)).size(), 32);
    // Byte 9 is 2: the store file records that its key is in the key file.
    QCOMPARE(int(fileBytes(SecureStore::storeFilePath(folder)).at(9)), 2);
    // Even with a key service reachable, no OS entry was created.
    if (osMode())
        QVERIFY(!entryOf(folder));
    // An automatic store finds the key where the store file says it is.
    options.keyService = SecureStore::KeyService::Automatic;
    SecureStore automatic(options);
    STORE_READS(automatic, QStringLiteral("a"), std::optional<QString>(QStringLiteral("1")));
    // One that may only use the OS key store refuses it, and leaves it as it is.
    options.keyService = SecureStore::KeyService::OsOnly;
    SecureStore osOnly(options);
    // An OsOnly holder refuses a store whose key is in the key file; the read that follows shows
    // the refused write left "a" at "1".
    const Outcome outcome = run(osOnly.write(QStringLiteral("a"), QStringLiteral("2")));
    QVERIFY2(outcome.error.contains(QStringLiteral("uses only the OS key store")),
             qPrintable(outcome.error));
    STORE_READS(automatic, QStringLiteral("a"), std::optional<QString>(QStringLiteral("1")));
}

void TestSecureStore::osOnlyNeedsKeyService() {
    if (osMode())
        QSKIP("needs a machine without a key service");
    const QString folder = newFolder();
    SecureStore::Options options = testOptions(folder);
    options.keyService = SecureStore::KeyService::OsOnly;
    SecureStore store(options);
    // With no service reachable, OsOnly fails with this exact text and creates neither the store
    // file nor the key file.
    const Outcome outcome = run(store.write(QStringLiteral("a"), QStringLiteral("1")));
    QCOMPARE(outcome.error,
             QStringLiteral("The secure store cannot be used: no OS key service is reachable."));
    QVERIFY(!QFileInfo::exists(SecureStore::storeFilePath(folder)));
    QVERIFY(!QFileInfo::exists(SecureStore::keyFilePath(folder)));
}

void TestSecureStore::lockedKeyring() {
    if (!osMode())
        QSKIP("needs the test key service (secure_store_keyring.cmake)");
    const QString password = qEnvironmentVariable("KAVORIND_TEST_KEYRING_PASSWORD");
    // The keyring password comes from the environment and is needed below to unlock the keyring
    // again.
    QVERIFY(!password.isEmpty());
    const QString folder = newFolder();
    {
        SecureStore store(testOptions(folder));
        STORE_OK(store.write(QStringLiteral("auth_token"), QStringLiteral("kept")));
    }
    const QByteArray content = fileBytes(SecureStore::storeFilePath(folder));

    // Speaks the Secret Service D-Bus interface directly: ReadAlias("default") gives the default
    // collection's object path, and Lock locks that collection.
    QDBusInterface service(QStringLiteral("org.freedesktop.secrets"),
                           QStringLiteral("/org/freedesktop/secrets"),
                           QStringLiteral("org.freedesktop.Secret.Service"));
    const QDBusReply<QDBusObjectPath> collection =
        service.call(QStringLiteral("ReadAlias"), QStringLiteral("default"));
    QVERIFY2(collection.isValid(), qPrintable(collection.error().message()));
    const QDBusMessage locked = service.call(
        QStringLiteral("Lock"), QVariant::fromValue(QList<QDBusObjectPath>{collection.value()}));
    // Lock must answer with a reply message, not a D-Bus error.
    QVERIFY2(locked.type() == QDBusMessage::ReplyMessage, qPrintable(locked.errorMessage()));

    // A locked keyring answers "not found": the existing store is not taken for a new one.
    SecureStore store(testOptions(folder));
    // Reading, writing and removing all fail with "not found", so a locked keyring never leads the
    // store to treat its existing file as a new store.
    for (const Outcome& outcome :
         {run(store.read(QStringLiteral("auth_token"))),
          run(store.write(QStringLiteral("auth_token"), QStringLiteral("x"))),
          run(store.remove(QStringLiteral("auth_token")))})
        QVERIFY2(outcome.error.contains(QStringLiteral("not found in the OS key store")),
                 qPrintable(outcome.error));
    QCOMPARE(fileBytes(SecureStore::storeFilePath(folder)), content);
    // Nor is a new store made under a key it cannot keep.
    const QString other = newFolder();
    // In a fresh folder the first write needs a new key stored in the key service. With the
    // keyring locked it must fail, and no store file may appear.
    SecureStore newStore(testOptions(other));
    const Outcome outcome = run(newStore.write(QStringLiteral("a"), QStringLiteral("1")));
    QVERIFY2(outcome.error.contains(QStringLiteral("could not be saved in the OS key store")),
             qPrintable(outcome.error));
    QVERIFY(!QFileInfo::exists(SecureStore::storeFilePath(other)));

    // Unlocked again (a new daemon that unlocks the keyring), the store opens with its old key.
    QProcess unlock;
    // With --unlock the daemon reads the password from standard input, which is why it is written
    // and the channel closed.
    unlock.start(QStringLiteral("gnome-keyring-daemon"),
                 {QStringLiteral("--replace"), QStringLiteral("--unlock"),
                  QStringLiteral("--components=secrets"), QStringLiteral("--daemonize")});
    QVERIFY(unlock.waitForStarted());
    unlock.write(password.toUtf8());
    unlock.closeWriteChannel();
    QVERIFY(unlock.waitForFinished(20000));
    // The key service's session of this process belonged to the replaced daemon: read in a new
    // process.
    QByteArray output;
    // Up to 50 children, 100 ms apart (about 5 s in all), until one prints a value. The last
    // output must be exactly the stored "kept".
    for (int attempt = 0; attempt < 50 && !output.startsWith("value "); ++attempt) {
        auto reader = startChild(QStringLiteral("read"), folder, QStringLiteral("auth_token"));
        QVERIFY(reader->waitForFinished(20000));
        output = reader->readAllStandardOutput();
        if (!output.startsWith("value "))
            QThread::msleep(100);
    }
    QCOMPARE(output, QByteArray("value kept\n"));
}

namespace {

// A second process for the tests above: KAVORIND_STORE_CHILD says what it does in the folder
// KAVORIND_STORE_FOLDER.
QCoro::Task<int> childMain(QString role) {
    // Folder and argument come from the variables startChild sets; testOptions reads the inherited
    // key-service mode, so the child uses the same setup as the parent.
    const QString folder = qEnvironmentVariable("KAVORIND_STORE_FOLDER");
    const QString argument = qEnvironmentVariable("KAVORIND_STORE_ARGUMENT");
    SecureStore store(testOptions(folder));
    try {
        if (role == QLatin1String("keys")) {
            // "<prefix>:<count>": writes <prefix>0 ... one after another.
            const QString prefix = argument.section(QLatin1Char(':'), 0, 0);
            const int count = argument.section(QLatin1Char(':'), 1, 1).toInt();
            for (int i = 0; i < count; ++i)
                co_await store.write(prefix + QString::number(i), QString::number(i));
        } else if (role == QLatin1String("counter")) {
            // Counts up until it is killed, saying which values are stored.
            const std::optional<QString> start = co_await store.read(QStringLiteral("counter"));
            int value = start.value_or(QStringLiteral("0")).toInt();
            for (int i = 0; i < 100000; ++i) {
                co_await store.write(QStringLiteral("counter"), QString::number(++value));
                // Printed only after the write's co_await has returned, and flushed at once, so an
                // ack the parent reads before the kill always names a stored value.
                std::printf("ack %d\n", value);
                std::fflush(stdout);
            }
        } else if (role == QLatin1String("increments")) {
            // Adds one to "counter", <argument> times.
            const SecureStore::Change addOne = [](const std::optional<QString>& value) {
                return std::optional<QString>(
                    QString::number(value.value_or(QStringLiteral("0")).toInt() + 1));
            };
            for (int i = 0; i < argument.toInt(); ++i)
                co_await store.update(QStringLiteral("counter"), addOne);
        } else if (role == QLatin1String("read")) {
            const std::optional<QString> value = co_await store.read(argument);
            // Prints "value " followed by the value, or "absent"; lockedKeyring waits for the
            // first form.
            std::printf("%s\n", value ? qPrintable(QStringLiteral("value ") + *value) : "absent");
        }
    } catch (const SecureStoreError& e) {
        std::fprintf(stderr, "%s\n", qPrintable(e.message()));
        co_return 1;
    }
    co_return 0;
}

} // namespace

int main(int argc, char** argv) {
    // Done before QCoreApplication exists and before any child starts, so the whole run, children
    // included, sees no session bus.
    if (!osMode()) {
        // No key service, whatever the machine has: the key-file fallback is what is tested.
        qputenv("DBUS_SESSION_BUS_ADDRESS", "unix:path=/nonexistent/kavorind-test-bus");
        qunsetenv("DISPLAY");
    }
    QCoreApplication app(argc, argv);
    const QString role = qEnvironmentVariable("KAVORIND_STORE_CHILD");
    // A child role runs childMain, and its result becomes the process exit code; the tests do not
    // run.
    if (!role.isEmpty())
        return QCoro::waitFor(childMain(role));
    TestSecureStore test;
    QTEST_SET_MAIN_SOURCE_PATH
    return QTest::qExec(&test, argc, argv);
}

#include "tst_secure_store.moc"
