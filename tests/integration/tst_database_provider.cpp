// The local regulation store: folders and their order, the scan's debug lines, dedupe and sort,
// damaged files, the pass phrase, saving, deleting, the chosen folder and overlapping loads.
#include "platform/file_writing.h"
#include "platform/secure_store.h"
#include "providers/content_pass_phrase.h"
#include "providers/database_provider.h"
#include "providers/regulation_folder.h"
#include "regulation_generator.h"
#include "test_support.h"
#include "utils/async.h"
#include "utils/decryption.h"
#include "utils/failure_text.h"
#include "utils/json_text.h"

#include <QCoro/QCoroTask>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QSignalSpy>
#include <QThread>
#include <QThreadPool>
#include <QtTest>

#include <fcntl.h>
#include <sys/file.h>
#include <sys/mount.h>
#include <sys/resource.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <cstring>
#include <optional>
#include <vector>

namespace {

// The pass phrase that Fixture puts in the secure store by default, and that writeStored encrypts
// with unless told otherwise. Files written by the test therefore decrypt under the pass phrase
// the provider reads from the store.
const QString kPassPhrase = QStringLiteral("pass-phrase-for-tests");
// Tests that compare whole log lines expect this reason after the failing lookups of the shared
// external directories.
const QString kNoExternal =
    QStringLiteral("this platform has no shared external storage directory");

// Fixture and runSaver both build their store from these options. The child saver process then
// opens the same store file, and so the same pass phrase and folder setting, as the test that
// starts it.
SecureStore::Options storeOptions(const QString& folder) {
    return SecureStore::Options{folder, QStringLiteral("KAVOrind-test"),
                                SecureStore::KeyService::KeyFileOnly};
}

// A small regulation object as the service sends it.
QString regulationJson(const QString& id, const QString& title,
                       std::optional<QString> updatedAt = std::nullopt) {
    // Builds one regulation object with a single PASAL node in nodes_flat. Tests vary only the id,
    // the title and whether updated_at is present.
    boost::json::object o;
    o["id"] = json_text::toJson(id);
    o["title"] = json_text::toJson(title);
    o["jenis_peraturan"] = "Undang-Undang";
    o["tahun"] = "2020";
    boost::json::array flat;
    boost::json::object pasal;
    pasal["id"] = json_text::toJson(id + QStringLiteral("-p1"));
    pasal["type"] = "PASAL";
    pasal["number"] = "1";
    pasal["content"] = "Dalam Undang-Undang ini yang dimaksud dengan &ldquo;Pemerintah&rdquo;.";
    pasal["order"] = 1;
    flat.push_back(pasal);
    o["nodes_flat"] = flat;
    // updated_at is written only when given, so localUpdatedAt can check both a stored date and
    // its absence, which reads back as null.
    if (updatedAt)
        o["updated_at"] = json_text::toJson(*updatedAt);
    return json_text::serialize(o);
}

// Parent folders are made first, so tests can write into the chosen folder before the provider has
// created it. Any open or short write aborts the whole run with qFatal rather than failing one
// check.
void writeBytes(const QString& path, const QByteArray& bytes) {
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile f(path);
    if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate) || f.write(bytes) != bytes.size())
        qFatal("cannot write %s", qPrintable(path));
}

// Returns an empty array when the file cannot be opened, so a comparison against the expected
// bytes fails instead of the test stopping. An existing empty file reads the same way.
QByteArray readBytes(const QString& path) {
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        return QByteArray();
    return f.readAll();
}

// Writes the encrypted text as Latin-1 bytes, the on-disk form the provider is expected to read
// back. passPhrase lets a test write files that only another stored pass phrase decrypts.
void writeStored(const QString& path, const QString& json,
                 const QString& passPhrase = kPassPhrase) {
    writeBytes(path, encrypt(json, passPhrase).toLatin1());
}

// Wraps a store write in a Task<void> so synchronous test code can drive it with QCoro::waitFor.
// key and value are taken by value so they live in the coroutine frame across the suspension.
QCoro::Task<void> writeEntry(SecureStore* store, QString key, QString value) {
    co_await store->write(key, value);
}

// The failure of a task as text, or null when it succeeded (waitFor never returns on a throw).
QCoro::Task<std::optional<QString>> failureOf(QCoro::Task<void> task) {
    // Only std::exception is caught, and its what() text is read as UTF-8. The tests compare that
    // text with the provider's log lines.
    try {
        co_await std::move(task);
    } catch (const std::exception& e) {
        co_return QString::fromUtf8(e.what());
    }
    co_return std::nullopt;
}

// The failure's text for the user, or null when the task succeeded.
QCoro::Task<std::optional<QString>> userFailureOf(QCoro::Task<void> task) {
    // Same shape as failureOf, but the caught exception is passed through failure_text::of. Tests
    // compare that result with the Indonesian text shown to the user.
    try {
        co_await std::move(task);
    } catch (const std::exception& e) {
        co_return failure_text::of(e);
    }
    co_return std::nullopt;
}

// "ok", or the failure's text, so that a failing comparison shows it.
QString outcomeOf(QCoro::Task<void> task) {
    // Blocks on the task with waitFor. A failure becomes its message, so a QCOMPARE against "ok"
    // prints the cause.
    return QCoro::waitFor(failureOf(std::move(task))).value_or(QStringLiteral("ok"));
}

// Every get() task is created before the first one is awaited, so the count requests are all under
// way at the same time. The results are collected in creation order.
QCoro::Task<QStringList> passPhrasesAtOnce(SecureStore* store, int count) {
    std::vector<QCoro::Task<QString>> tasks;
    for (int i = 0; i < count; ++i)
        tasks.push_back(content_pass_phrase::get(store));
    QStringList values;
    for (auto& t : tasks)
        values.append(co_await std::move(t));
    co_return values;
}

// Ids in the provider's list order, so a comparison checks the sort order as well as the contents.
QStringList idsOf(const DatabaseProvider& db) {
    QStringList ids;
    for (const Law& law : db.laws())
        ids << law.id;
    return ids;
}

// Titles in list order. The sort tests compare these directly.
QStringList titlesOf(const DatabaseProvider& db) {
    QStringList titles;
    for (const Law& law : db.laws())
        titles << law.title;
    return titles;
}

// Keeps the captured lines in the order they were logged.
QStringList linesStartingWith(const test_support::LogCapture& log, const QString& prefix) {
    QStringList out;
    for (const QString& l : log.lines())
        if (l.startsWith(prefix))
            out << l;
    return out;
}

// Hidden and system entries are included, so dot-named temporary files and the .write_test probe
// show up. The result is sorted by name so that comparisons are stable.
QStringList entriesOf(const QString& folder) {
    return QDir(folder).entryList(
        QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden | QDir::System, QDir::Name);
}

// Damages the last byte of the secure store's file; returns the damaged content.
QByteArray damageStoreFile(const QString& dataDir) {
    // XOR with the nonzero 0x5A always changes the byte, so the stored content differs from what
    // the store wrote. The store file must exist and be non-empty.
    const QString path = SecureStore::storeFilePath(dataDir);
    QByteArray bytes = readBytes(path);
    bytes[bytes.size() - 1] = char(bytes[bytes.size() - 1] ^ 0x5A);
    writeBytes(path, bytes);
    return bytes;
}

// One test's home: a secure store holding the test pass phrase, and the folders.
struct Fixture {
    // Declared before store: it is built first, so its dataDir exists when the store is opened,
    // and it is destroyed after the store.
    test_support::TempHome home;
    // Providers receive this raw pointer, so every provider made by open() must be gone before the
    // Fixture is.
    std::unique_ptr<SecureStore> store;
    // The folder the tests expect the provider to scan and save into when no custom path is set.
    QString defaultFolder;

    // withPassPhrase false leaves the store without the pass-phrase entry, for the tests that
    // check how it is first created.
    explicit Fixture(bool withPassPhrase = true)
        : store(std::make_unique<SecureStore>(storeOptions(home.dataDir())))
        , defaultFolder(home.documentsDir() + QStringLiteral("/regulations")) {
        if (withPassPhrase)
            QCoro::waitFor(writeEntry(store.get(), content_pass_phrase::entryName(), kPassPhrase));
    }
    // Each call is a fresh start on the same store and documents folder. Waiting until idle lets
    // the initial setting read and scan finish before the test looks at the list or the log.
    std::unique_ptr<DatabaseProvider> open() {
        auto db = std::make_unique<DatabaseProvider>(store.get(), home.documentsDir());
        QCoro::waitFor(db->waitUntilIdle());
        return db;
    }
    // A path under the test home but outside the documents folder, used for chosen folders and
    // outside targets.
    QString path(const QString& sub) const { return home.path() + QLatin1Char('/') + sub; }
};

// A file that cannot be opened until release(): the test holds a write lease on it, so another
// open of it waits in the system until the lease goes (at most the system's lease-break time,
// 45 seconds by default). The test is told of that open by a signal, ignored meanwhile.
class HeldFile {
public:
    // fd_ is declared before previous_, so the open happens before SIGIO is ignored. A write lease
    // is only granted on a descriptor the process holds alone, which is why the file is opened
    // here and nowhere else in the test.
    explicit HeldFile(const QString& path)
        : fd_(::open(QFile::encodeName(path).constData(), O_RDWR | O_CLOEXEC))
        , previous_(std::signal(SIGIO, SIG_IGN)) {
        // Without the lease the overlapping-load test could not hold the other open back, so the
        // run stops.
        if (fd_ < 0 || ::fcntl(fd_, F_SETLEASE, F_WRLCK) != 0)
            qFatal("cannot hold %s: %s", qPrintable(path), strerror(errno));
    }
    // Not copyable, so the lease is dropped and the descriptor closed exactly once.
    HeldFile(const HeldFile&) = delete;
    HeldFile& operator=(const HeldFile&) = delete;
    // The lease is released before the old SIGIO handler returns, so no lease-break signal reaches
    // the default action, which ends the process.
    ~HeldFile() {
        release();
        std::signal(SIGIO, previous_);
    }
    // Someone waits to open the file.
    bool isWaitedFor() const { return fd_ >= 0 && ::fcntl(fd_, F_GETLEASE) != F_WRLCK; }
    // Idempotent: fd_ is set to -1, so the destructor after an explicit release does nothing more.
    void release() {
        if (fd_ >= 0) {
            ::fcntl(fd_, F_SETLEASE, F_UNLCK);
            ::close(fd_);
            fd_ = -1;
        }
    }

private:
    // -1 once released. isWaitedFor then reports false.
    int fd_;
    // The SIGIO disposition in force before construction, put back by the destructor.
    void (*previous_)(int);
};

} // namespace

// Each private slot is one Qt Test function. A slot ending in _data supplies the rows for the slot
// of the same name, which then runs once per row.
class TestDatabaseProvider : public QObject {
    Q_OBJECT
private slots:
    void emptyFolderWritesTheDiagnostic();
    void customFolderComesFirstAndWinsDuplicates();
    void fileNameDiffersFromTheIdInside();
    void onlyJsonFilesAreRead();
    void damagedFileIsSkipped_data();
    void damagedFileIsSkipped();
    void folderOfDamagedFilesStillLoadsTheRest();
    void sortsByUtf16CodeUnits();
    void passPhraseIsCreatedOnce();
    void twoStoresBeforeThePassPhraseExists();
    void storedPassPhraseIsKept_data();
    void storedPassPhraseIsKept();
    void unreadableSecureStoreFailsTheLoad();
    void saveWritesOneLineAndReloads();
    void saveRefusesIds_data();
    void saveRefusesIds();
    void saveRefusesTextThatIsNotARegulation_data();
    void saveRefusesTextThatIsNotARegulation();
    void failedSaveKeepsThePreviousFile();
    void longIdsAreSavedAndRead_data();
    void longIdsAreSavedAndRead();
    void saveKilledMidwayIsCleanedAtTheNextStart();
    void cleanupRemovesOnlyTheProgramsOwn();
    void awkwardFolderEntries_data();
    void awkwardFolderEntries();
    void writeProbeNeverFollowsALink_data();
    void writeProbeNeverFollowsALink();
    void fullDiskNamesItsCause();
    void deleteRemovesOnlyTheStorageFolderCopy();
    void deleteOfAMissingFileReloads();
    void deleteRefusesIds();
    void chosenFolderIsProbedAndKeptAsEntered();
    void chosenFolderThatCannotBeCreated();
    void resetToDefaultFolder_data();
    void resetToDefaultFolder();
    void removedCustomFolderIsSkippedThenRecreated();
    void customFolderThatFailsOnSaveIsDropped();
    void storedCustomFolderIsReadAtStart();
    void workBeforeTheFolderSettingIsReadUsesIt();
    void olderLoadThatEndsLaterIsDiscarded();
    void localUpdatedAt();
};

// The exact log of a first start with nothing stored: two external directory failures, the header,
// then the default folder's scan with zero files. The default folder is created by that start.
void TestDatabaseProvider::emptyFolderWritesTheDiagnostic() {
    Fixture fx;
    test_support::LogCapture log;
    auto db = fx.open();
    QVERIFY(db->laws().isEmpty());
    QVERIFY(!db->errorMessage());
    QVERIFY(QFileInfo(fx.defaultFolder).isDir());
    QCOMPARE(log.lines(), QStringList({"Failed to resolve Android/media directory: " + kNoExternal,
                                       "Failed to resolve Android/data directory: " + kNoExternal,
                                       "=== KAVOrind Storage Multi-Directory Diagnostic ===",
                                       "Scanning directory: " + fx.defaultFolder,
                                       "Files found in " + fx.defaultFolder + ": 0"}));
}

// The chosen folder is put in the store under customStoragePath before the start. The test expects
// it to be scanned before the default folder, and of two files with the same id, the chosen
// folder's copy is kept.
void TestDatabaseProvider::customFolderComesFirstAndWinsDuplicates() {
    Fixture fx;
    const QString custom = fx.path("chosen");
    writeStored(custom + "/dup.json", regulationJson("dup", "Dari folder pilihan"));
    writeStored(fx.defaultFolder + "/dup.json", regulationJson("dup", "Dari folder dokumen"));
    writeStored(fx.defaultFolder + "/only.json", regulationJson("only", "Hanya di dokumen"));
    QCoro::waitFor(writeEntry(fx.store.get(), "customStoragePath", custom));
    test_support::LogCapture log;
    auto db = fx.open();
    QCOMPARE(db->customStoragePath(), std::optional<QString>(custom));
    QCOMPARE(idsOf(*db), QStringList({"dup", "only"}));
    QCOMPARE(db->laws().first().title, QStringLiteral("Dari folder pilihan"));

    const QStringList lines = log.lines();
    const qsizetype header = lines.indexOf("=== KAVOrind Storage Multi-Directory Diagnostic ===");
    // The two external directory lines come before the header, so it cannot sit earlier than index
    // 2.
    QVERIFY(header >= 2);
    QCOMPARE(lines.mid(header + 1, 3),
             QStringList({"Scanning directory: " + custom, "Files found in " + custom + ": 1",
                          "Successfully loaded and decrypted: \"Dari folder pilihan\" from " +
                              custom + "/dup.json"}));
    QCOMPARE(lines.mid(header + 4, 2), QStringList({"Scanning directory: " + fx.defaultFolder,
                                                    "Files found in " + fx.defaultFolder + ": 2"}));
    // The default folder's copy of "dup" is dropped without a line.
    QCOMPARE(linesStartingWith(log, "Successfully loaded"),
             QStringList({"Successfully loaded and decrypted: \"Dari folder pilihan\" from " +
                              custom + "/dup.json",
                          "Successfully loaded and decrypted: \"Hanya di dokumen\" from " +
                              fx.defaultFolder + "/only.json"}));
    // Header plus six lines: three for the chosen folder, two scan lines for the default folder
    // and one load line for only.json. Nothing else, not even a line for the dropped copy, may
    // follow.
    QCOMPARE(lines.size(), header + 7);
}

// The id comes from the JSON inside the file, not from the file name.
void TestDatabaseProvider::fileNameDiffersFromTheIdInside() {
    Fixture fx;
    writeStored(fx.defaultFolder + "/renamed.json", regulationJson("uu-1-2023", "Undang-Undang"));
    auto db = fx.open();
    QCOMPARE(idsOf(*db), QStringList({"uu-1-2023"}));
    QVERIFY(db->isDownloaded("uu-1-2023"));
    QVERIFY(!db->isDownloaded("renamed"));
}

void TestDatabaseProvider::onlyJsonFilesAreRead() {
    Fixture fx;
    const QString good = regulationJson("good", "Baik");
    writeStored(fx.defaultFolder + "/good.json", good);
    writeStored(fx.defaultFolder + "/x.JSON", regulationJson("upper", "Huruf besar"));
    writeStored(fx.defaultFolder + "/notes.txt", regulationJson("txt", "Catatan"));
    writeStored(fx.defaultFolder + "/good.json.tmp1", regulationJson("tmp", "Sementara"));
    QVERIFY(QDir(fx.defaultFolder).mkdir("y.json"));
    QVERIFY(QFile::link(fx.defaultFolder + "/good.json", fx.defaultFolder + "/linked.json"));
    QVERIFY(QFile::link(fx.defaultFolder + "/missing", fx.defaultFolder + "/broken.json"));
    test_support::LogCapture log;
    auto db = fx.open();
    // The link to a file is read (and dropped as a duplicate); the rest is not touched.
    QCOMPARE(idsOf(*db), QStringList({"good"}));
    // Seven entries are counted: good.json, x.JSON, notes.txt, good.json.tmp1, the y.json folder
    // and both links. Only lower-case .json files, or links to files, are read.
    QVERIFY(log.contains("Files found in " + fx.defaultFolder + ": 7"));
    // The skipped entries, the broken link included, leave no error line.
    QCOMPARE(linesStartingWith(log, "Error processing file"), QStringList());
}

void TestDatabaseProvider::damagedFileIsSkipped_data() {
    QTest::addColumn<QByteArray>("content");
    QTest::addColumn<QString>("error");
    // A key derived from the test pass phrase, so cipherOf yields ciphertext the provider
    // decrypts. The rows can then reach the checks that come after decryption.
    const ContentKey key = ContentKey::forPassPhrase(kPassPhrase);
    const auto cipherOf = [&](const QByteArray& plain) {
        return decryption::encryptBytes(plain, key).toBase64();
    };
    // Each row is the raw file content plus a part of the error the log line must contain.
    QTest::newRow("not base64") << QByteArray("this-is-not-base64!!")
                                << "the text is not valid Base64";
    QTest::newRow("wrong length") << QByteArray("QUJDRA=")
                                  << "the text is not valid Base64 (wrong length or padding)";
    QTest::newRow("padding inside the text")
        << QByteArray("QUJ=RA==") << "the text is not valid Base64";
    // Valid Base64 whose bytes do not form whole 16-byte blocks. The empty file fails the same
    // block-length check.
    QTest::newRow("not whole blocks")
        << QByteArray("QUJDRA==") << "the ciphertext length is not a multiple of 16 bytes";
    QTest::newRow("empty file") << QByteArray()
                                << "the ciphertext length is not a multiple of 16 bytes";
    QTest::newRow("other pass phrase")
        << encrypt(regulationJson("other", "Lain"), "another-pass-phrase").toLatin1()
        << "the padding does not verify (wrong key or damaged data)";
    // Flipping the low bit of the last ciphertext byte changes the final block. The row expects
    // the padding check to fail, just as with another pass phrase.
    QByteArray flipped = QByteArray::fromBase64(cipherOf(regulationJson("f", "F").toUtf8()));
    flipped[flipped.size() - 1] = char(flipped[flipped.size() - 1] ^ 0x01);
    QTest::newRow("damaged last block")
        << flipped.toBase64() << "the padding does not verify (wrong key or damaged data)";
    // A leading 0xFF byte makes the file itself invalid UTF-8, so it is rejected before any Base64
    // decoding.
    QTest::newRow("file is not utf-8 text")
        << QByteArray("\xFF") + cipherOf("{}") << "the file is not valid UTF-8 text";
    QTest::newRow("plaintext not utf-8")
        << cipherOf("{\"id\":\"u\",\"title\":\"\xFF\"}") << "the decrypted data is not valid UTF-8";
    // The bytes ED A0 80 encode a surrogate code point in UTF-8 form, which the decrypted-text
    // check must reject as invalid.
    QTest::newRow("plaintext with an encoded surrogate")
        << cipherOf("{\"id\":\"u\",\"title\":\"\xED\xA0\x80\"}")
        << "the decrypted data is not valid UTF-8";
    // From here on, every plaintext decrypts but fails the JSON or field-type checks. The error
    // names the path of the first wrong field.
    QTest::newRow("not json") << cipherOf("Pasal 1") << "Invalid regulation JSON";
    QTest::newRow("json list") << cipherOf("[{\"id\":\"a\"}]") << "expected an object";
    QTest::newRow("json text") << cipherOf("\"uu\"") << "expected an object";
    QTest::newRow("title is a number")
        << cipherOf("{\"id\":\"n\",\"title\":5}")
        << "Invalid regulation data at title: expected a text, found an integer";
    QTest::newRow("order is a decimal")
        << cipherOf("{\"id\":\"n\",\"nodes_flat\":[{\"id\":\"p\",\"order\":2.5}]}")
        << "Invalid regulation data at nodes_flat[0].order: expected an integer, found a decimal "
           "number";
    QTest::newRow("id is a list") << cipherOf("{\"id\":[1]}") << "expected a text, found a list";
}

// Each row sits beside one good file. The load must still succeed, leave errorMessage unset and
// log exactly one error line. That line names the bad file's path followed by ": " and contains
// the row's error text.
void TestDatabaseProvider::damagedFileIsSkipped() {
    QFETCH(QByteArray, content);
    QFETCH(QString, error);
    Fixture fx;
    writeStored(fx.defaultFolder + "/good.json", regulationJson("good", "Baik"));
    const QString bad = fx.defaultFolder + "/bad.json";
    writeBytes(bad, content);
    test_support::LogCapture log;
    auto db = fx.open();
    QCOMPARE(idsOf(*db), QStringList({"good"}));
    QVERIFY(!db->errorMessage());
    const QStringList lines = linesStartingWith(log, "Error processing file ");
    QCOMPARE(lines.size(), 1);
    QVERIFY2(lines.first().startsWith("Error processing file " + bad + ": "), qPrintable(lines[0]));
    QVERIFY2(lines.first().contains(error), qPrintable(lines.first()));
}

void TestDatabaseProvider::folderOfDamagedFilesStillLoadsTheRest() {
    Fixture fx;
    const ContentKey key = ContentKey::forPassPhrase(kPassPhrase);
    // One damaged file per kind. The last three decrypt but fail later checks: invalid UTF-8 in
    // the title, a list instead of an object, and keywords of the wrong kind.
    const QList<QByteArray> damaged = {
        "not base64!!",
        "QUJDRA=",
        "QUJ=RA==",
        encrypt(regulationJson("w", "W"), "wrong").toLatin1(),
        decryption::encryptBytes("{\"title\":\"\xC3\x28\"}", key).toBase64(),
        decryption::encryptBytes("[]", key).toBase64(),
        decryption::encryptBytes("{\"id\":\"k\",\"keywords\":{}}", key).toBase64()};
    // Each damaged file gets a good twin, so seven errors sit among seven loadable files.
    for (int i = 0; i < damaged.size(); ++i) {
        writeBytes(fx.defaultFolder + QStringLiteral("/bad%1.json").arg(i), damaged[i]);
        writeStored(fx.defaultFolder + QStringLiteral("/good%1.json").arg(i),
                    regulationJson(QStringLiteral("good%1").arg(i), QStringLiteral("T%1").arg(i)));
    }
    // White space around the Base64 text, as an editor may leave it, is read.
    writeBytes(fx.defaultFolder + "/spaced.json",
               "\xEF\xBB\xBF  " +
                   encrypt(regulationJson("spaced", "Spasi"), kPassPhrase).toLatin1() + "\r\n");
    test_support::LogCapture log;
    auto db = fx.open();
    // Seven good twins plus spaced.json make eight. Each damaged file costs only itself.
    QCOMPARE(db->laws().size(), damaged.size() + 1);
    QVERIFY(db->isDownloaded("spaced"));
    QCOMPARE(linesStartingWith(log, "Error processing file ").size(), damaged.size());
    QCOMPARE(linesStartingWith(log, "Successfully loaded and decrypted: ").size(),
             damaged.size() + 1);
}

void TestDatabaseProvider::sortsByUtf16CodeUnits() {
    Fixture fx;
    const QString custom = fx.path("chosen");
    // U+FF21 is a single code unit above any surrogate, so it sorts after the emoji in code-unit
    // order.
    const QString fullwidthA = QString(QChar(0xFF21));
    const QString emoji = QString::fromUtf8("😀");
    writeStored(custom + "/same-custom.json", regulationJson("same-custom", "Sama"));
    writeStored(fx.defaultFolder + "/b.json", regulationJson("b", "beta"));
    writeStored(fx.defaultFolder + "/a.json", regulationJson("a", "Alpha"));
    writeStored(fx.defaultFolder + "/s.json", regulationJson("s", "alpha"));
    writeStored(fx.defaultFolder + "/f.json", regulationJson("f", fullwidthA));
    writeStored(fx.defaultFolder + "/e.json", regulationJson("e", emoji));
    writeStored(fx.defaultFolder + "/same-default.json", regulationJson("same-default", "Sama"));
    QCoro::waitFor(writeEntry(fx.store.get(), "customStoragePath", custom));
    // Upper-case ASCII code units precede lower-case ones, so "Alpha" and "Sama" come before
    // "alpha" and "beta".
    auto db = fx.open();
    // U+1F600 is the surrogates D83D DE00, which sort before U+FF21; equal titles keep the scan
    // order (the chosen folder first).
    QCOMPARE(titlesOf(*db),
             QStringList({"Alpha", "Sama", "Sama", "alpha", "beta", emoji, fullwidthA}));
    // Both "Sama" entries compare equal. The stable order puts the chosen folder's copy, scanned
    // first, ahead of the default folder's.
    QCOMPARE(db->laws()[1].id, QStringLiteral("same-custom"));
    QCOMPARE(db->laws()[2].id, QStringLiteral("same-default"));
}

// Five overlapping requests on a store without the entry must all get the same pass phrase, and
// that value must be the one stored. A race that made two phrases would give differing values
// here.
void TestDatabaseProvider::passPhraseIsCreatedOnce() {
    Fixture fx(false);
    const QStringList values = QCoro::waitFor(passPhrasesAtOnce(fx.store.get(), 5));
    QCOMPARE(values.size(), 5);
    QCOMPARE(values.count(values.first()), 5);
    // The expected length of a pass phrase made by content_pass_phrase.
    QCOMPARE(values.first().size(), 43);
    const auto stored = QCoro::waitFor(fx.store->read(content_pass_phrase::entryName()));
    QCOMPARE(stored, std::optional<QString>(values.first()));
    // Later requests read the same one.
    QCOMPARE(QCoro::waitFor(passPhrasesAtOnce(fx.store.get(), 1)), QStringList({values.first()}));
    // Two fresh pass phrases must differ.
    QVERIFY(content_pass_phrase::makeNew() != content_pass_phrase::makeNew());
}

void TestDatabaseProvider::twoStoresBeforeThePassPhraseExists() {
    Fixture fx(false);
    // Two holders on the same secure store, each saving at once: both loads and both saves ask
    // for the pass phrase before it exists.
    DatabaseProvider first(fx.store.get(), fx.home.documentsDir());
    DatabaseProvider second(fx.store.get(), fx.home.documentsDir());
    // Both saves start before either provider's first load ends, so four requests for the pass
    // phrase overlap. They must settle on one pass phrase, or the other provider's file would not
    // decrypt.
    auto saveA = failureOf(first.saveRegulation(regulationJson("a", "A"), "a"));
    auto saveB = failureOf(second.saveRegulation(regulationJson("b", "B"), "b"));
    QCOMPARE(QCoro::waitFor(std::move(saveA)).value_or("ok"), QStringLiteral("ok"));
    QCOMPARE(QCoro::waitFor(std::move(saveB)).value_or("ok"), QStringLiteral("ok"));
    QCoro::waitFor(first.waitUntilIdle());
    QCoro::waitFor(second.waitUntilIdle());
    // Each provider reloads after both saves, so each list reflects both files on disk. This only
    // works if both were written under the same pass phrase.
    QCoro::waitFor(first.loadDownloadedLaws());
    QCoro::waitFor(second.loadDownloadedLaws());
    QCOMPARE(idsOf(first), QStringList({"a", "b"}));
    QCOMPARE(idsOf(second), QStringList({"a", "b"}));
    // A later start reads the same pass phrase and both files.
    auto later = fx.open();
    QCOMPARE(idsOf(*later), QStringList({"a", "b"}));
}

// Each row's value is stored as the pass phrase before the first start.
void TestDatabaseProvider::storedPassPhraseIsKept_data() {
    QTest::addColumn<QString>("passPhrase");
    QTest::newRow("text") << "kunci-lama-§";
    QTest::newRow("empty text") << "";
}

// The file written under that stored value must load, and the entry must be left exactly as
// stored, not replaced by a new one.
void TestDatabaseProvider::storedPassPhraseIsKept() {
    QFETCH(QString, passPhrase);
    Fixture fx(false);
    QCoro::waitFor(writeEntry(fx.store.get(), content_pass_phrase::entryName(), passPhrase));
    writeStored(fx.defaultFolder + "/old.json", regulationJson("old", "Lama"), passPhrase);
    auto db = fx.open();
    QCOMPARE(idsOf(*db), QStringList({"old"}));
    QCOMPARE(QCoro::waitFor(fx.store->read(content_pass_phrase::entryName())),
             std::optional<QString>(passPhrase));
}

void TestDatabaseProvider::unreadableSecureStoreFailsTheLoad() {
    Fixture fx;
    writeStored(fx.defaultFolder + "/a.json", regulationJson("a", "A"));
    auto db = fx.open();
    QCOMPARE(idsOf(*db), QStringList({"a"}));
    // b.json is added after the first load, so a successful reload would show it; the failing
    // reload must not.
    writeStored(fx.defaultFolder + "/b.json", regulationJson("b", "B"));

    const QString storeFile = SecureStore::storeFilePath(fx.home.dataDir());
    const QByteArray intact = readBytes(storeFile);
    const QByteArray damaged = damageStoreFile(fx.home.dataDir());
    test_support::LogCapture log;
    QSignalSpy changed(db.get(), &DatabaseProvider::libraryChanged);
    QCoro::waitFor(db->loadDownloadedLaws());
    // A reload emits libraryChanged at its start and end, even when it fails.
    QCOMPARE(changed.size(), 2);
    QVERIFY(db->errorMessage());
    QVERIFY(!db->errorMessage()->isEmpty());
    // errorMessageText mirrors errorMessage while a failure is set.
    QCOMPARE(db->errorMessageText(), *db->errorMessage());
    // The user reads the cause in Indonesian, the debug log has the store's own text.
    QCOMPARE(*db->errorMessage(),
             QStringLiteral("penyimpanan aman tidak dapat dibaca atau ditulis"));
    QCOMPARE(log.lines().size(), 1);
    // Exactly one line, starting with the load-failure prefix and the store's own message.
    QVERIFY2(log.lines().first().startsWith("Failed to load downloaded laws: Secure store file "),
             qPrintable(log.lines().first()));
    QCOMPARE(idsOf(*db), QStringList({"a"})); // the previous list stays
    QCOMPARE(readBytes(storeFile), damaged);  // no new pass phrase was made

    // A save fails too, without writing anything.
    const auto failure =
        QCoro::waitFor(failureOf(db->saveRegulation(regulationJson("c", "C"), "c")));
    QVERIFY(failure);
    QVERIFY(!QFile::exists(fx.defaultFolder + "/c.json"));
    QVERIFY(log.contains("Failed to save regulation offline: " + *failure));

    // With the original store bytes back, the next load succeeds, clears the error and now lists b
    // as well.
    writeBytes(storeFile, intact);
    QCoro::waitFor(db->loadDownloadedLaws());
    QVERIFY(!db->errorMessage());
    QCOMPARE(idsOf(*db), QStringList({"a", "b"}));
}

void TestDatabaseProvider::saveWritesOneLineAndReloads() {
    Fixture fx;
    auto db = fx.open();
    // A title with non-ASCII quotes and a section sign checks that the round trip keeps the text
    // exactly.
    const QString json =
        regulationJson("uu-5", QString::fromUtf8("“Cipta Kerja” § 5"), "2024-01-02");
    QSignalSpy changed(db.get(), &DatabaseProvider::libraryChanged);
    QCOMPARE(outcomeOf(db->saveRegulation(json, "uu-5")), QStringLiteral("ok"));
    // The save reloads the library, which emits libraryChanged at the start and at the end.
    QCOMPARE(changed.size(), 2);
    QCOMPARE(idsOf(*db), QStringList({"uu-5"}));
    QCOMPARE(db->lawCount(), 1);
    const QByteArray stored = readBytes(fx.defaultFolder + "/uu-5.json");
    // The stored file is one line of text, with no newline inside or at the end.
    QVERIFY(!stored.contains('\n'));
    QCOMPARE(decrypt(QString::fromLatin1(stored), kPassPhrase), json);
    // Only the final file stays in the folder: no temporary file from the save is left behind.
    QCOMPARE(entriesOf(fx.defaultFolder), QStringList({"uu-5.json"}));

    // Saving again replaces the whole file.
    const QString newer = regulationJson("uu-5", "Baru", "2024-03-04");
    QCOMPARE(outcomeOf(db->saveRegulation(newer, "uu-5")), QStringLiteral("ok"));
    QCOMPARE(decrypt(QString::fromLatin1(readBytes(fx.defaultFolder + "/uu-5.json")), kPassPhrase),
             newer);
    // The date is read from the newer stored file.
    QCOMPARE(db->getLocalUpdatedAt("uu-5"), std::optional<QString>("2024-03-04"));
}

// Some of these names are a problem only on certain file systems. Every row is still expected to
// be refused.
void TestDatabaseProvider::saveRefusesIds_data() {
    QTest::addColumn<QString>("id");
    QTest::newRow("empty") << "";
    QTest::newRow("only dots") << "..";
    QTest::newRow("slash") << "../escape";
    QTest::newRow("backslash") << "..\\escape";
    QTest::newRow("colon") << "c:stream";
    QTest::newRow("reserved device name") << "NUL";
}

// Each refused id must fail with the "invalid regulation id" text and log only its failure line.
// Nothing may appear in the default folder, and no stray entry may appear in the documents folder
// beside it.
void TestDatabaseProvider::saveRefusesIds() {
    QFETCH(QString, id);
    Fixture fx;
    auto db = fx.open();
    test_support::LogCapture log;
    const auto failure =
        QCoro::waitFor(failureOf(db->saveRegulation(regulationJson("x", "X"), id)));
    QVERIFY(failure);
    QVERIFY(failure->startsWith("invalid regulation id"));
    QCOMPARE(log.lines(), QStringList({"Failed to save regulation offline: " + *failure}));
    QCOMPARE(entriesOf(fx.defaultFolder), QStringList());
    QCOMPARE(entriesOf(fx.home.documentsDir()), QStringList({"regulations"}));
}

void TestDatabaseProvider::saveRefusesTextThatIsNotARegulation_data() {
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("error");
    QTest::newRow("not json") << "<html>502 Bad Gateway</html>"
                              << "Invalid regulation JSON";
    // The last five characters are dropped, so the JSON ends before its closing braces.
    QTest::newRow("cut short") << regulationJson("r", "R").chopped(5) << "Invalid regulation JSON";
    QTest::newRow("list") << "[]"
                          << "expected an object";
    QTest::newRow("wrong kind") << R"({"id":"r","title":["a"]})"
                                << "Invalid regulation data at title";
}

// A text that is not a regulation is refused before anything is written. The previous r.json keeps
// its bytes and stays listed.
void TestDatabaseProvider::saveRefusesTextThatIsNotARegulation() {
    QFETCH(QString, text);
    QFETCH(QString, error);
    Fixture fx;
    const QString path = fx.defaultFolder + "/r.json";
    writeStored(path, regulationJson("r", "Sebelumnya"));
    const QByteArray before = readBytes(path);
    auto db = fx.open();
    test_support::LogCapture log;
    const auto failure = QCoro::waitFor(failureOf(db->saveRegulation(text, "r")));
    QVERIFY(failure);
    QVERIFY2(failure->contains(error), qPrintable(*failure));
    QCOMPARE(log.lines(), QStringList({"Failed to save regulation offline: " + *failure}));
    QCOMPARE(readBytes(path), before);
    QCOMPARE(titlesOf(*db), QStringList({"Sebelumnya"}));
}

// The soft file-size limit is lowered to 64 KiB while the JSON carries a field of 256 KiB, so the
// write fails part-way. The previous file must survive.
void TestDatabaseProvider::failedSaveKeepsThePreviousFile() {
    Fixture fx;
    const QString path = fx.defaultFolder + "/big.json";
    writeStored(path, regulationJson("big", "Kecil"));
    const QByteArray before = readBytes(path);
    auto db = fx.open();

    // A file-size limit makes the write fail part-way, as a full disk would.
    boost::json::object big =
        boost::json::parse(regulationJson("big", "Besar").toStdString()).as_object();
    big["penjelasan_umum"] = std::string(256 * 1024, 'x');
    const QString bigJson = json_text::serialize(big);
    // Zero-initialised, then filled by getrlimit, so both limits can be restored as they were.
    struct rlimit previous {};
    QCOMPARE(getrlimit(RLIMIT_FSIZE, &previous), 0);
    // Going past RLIMIT_FSIZE raises SIGXFSZ, whose default action ends the process. With it
    // ignored, the write fails with an error instead.
    const auto previousSignal = std::signal(SIGXFSZ, SIG_IGN);
    struct rlimit limited = previous;
    // Only the soft limit is lowered and the hard limit is left alone, so setrlimit can raise it
    // back afterwards.
    limited.rlim_cur = 64 * 1024;
    QCOMPARE(setrlimit(RLIMIT_FSIZE, &limited), 0);
    test_support::LogCapture log;
    const auto failure = QCoro::waitFor(failureOf(db->saveRegulation(bigJson, "big")));
    // Restored right after the save, so the test's own reads and writes are not limited.
    setrlimit(RLIMIT_FSIZE, &previous);
    std::signal(SIGXFSZ, previousSignal);

    QVERIFY(failure);
    // The failure names the final path, not the temporary file, and carries the cause.
    QVERIFY2(failure->startsWith("cannot write " + path), qPrintable(*failure));
    QVERIFY(log.contains("Failed to save regulation offline: " + *failure));
    // The user reads the cause, not the system's English text.
    setrlimit(RLIMIT_FSIZE, &limited);
    std::signal(SIGXFSZ, SIG_IGN);
    const auto userText = QCoro::waitFor(userFailureOf(db->saveRegulation(bigJson, "big")));
    setrlimit(RLIMIT_FSIZE, &previous);
    std::signal(SIGXFSZ, previousSignal);
    QCOMPARE(userText, std::optional<QString>(QStringLiteral(
                           "berkas tidak dapat disimpan: berkas melebihi batas ukuran yang "
                           "diizinkan sistem")));
    QCOMPARE(readBytes(path), before);
    // Both failed saves left no temporary file beside big.json.
    QCOMPARE(entriesOf(fx.defaultFolder), QStringList({"big.json"})); // no temporary file left
    QCOMPARE(titlesOf(*db), QStringList({"Kecil"}));

    // Without the limit the same save goes through.
    QCOMPARE(outcomeOf(db->saveRegulation(bigJson, "big")), QStringLiteral("ok"));
    QCOMPARE(titlesOf(*db), QStringList({"Besar"}));
}

void TestDatabaseProvider::longIdsAreSavedAndRead_data() {
    QTest::addColumn<QString>("id");
    // For the sizes, ".json" adds five bytes. 234+5 is 239 bytes, 250+5 is exactly 255, and 251+5
    // is 256, which is over.
    QTest::addColumn<bool>("fits"); // "<id>.json" within the system's 255 bytes of a name
    QTest::newRow("234 characters") << QString(234, QLatin1Char('a')) << true;
    QTest::newRow("250 characters, the longest") << QString(250, QLatin1Char('b')) << true;
    // 250 bytes of UTF-8.
    QTest::newRow("125 two-byte characters") << QString(125, QChar(0x00E9)) << true;
    QTest::newRow("251 characters") << QString(251, QLatin1Char('c')) << false;
}

// A name over 255 bytes must fail with the Indonesian "name too long" text and leave nothing
// behind. A name that fits must be saved, listed, readable by readStoredRegulation, kept across a
// restart and saved over without a second entry.
void TestDatabaseProvider::longIdsAreSavedAndRead() {
    QFETCH(QString, id);
    QFETCH(bool, fits);
    Fixture fx;
    auto db = fx.open();
    const QString json = regulationJson(id, QStringLiteral("Panjang"));
    const auto failure = QCoro::waitFor(userFailureOf(db->saveRegulation(json, id)));
    if (!fits) {
        QCOMPARE(failure, std::optional<QString>(QStringLiteral(
                              "berkas tidak dapat disimpan: nama berkas terlalu panjang")));
        QCOMPARE(entriesOf(fx.defaultFolder), QStringList());
        return;
    }
    QCOMPARE(failure, std::nullopt);
    QCOMPARE(entriesOf(fx.defaultFolder), QStringList{id + ".json"});
    QCOMPARE(idsOf(*db), QStringList{id});
    const std::optional<Law> read = QCoro::waitFor(db->readStoredRegulation(id));
    QVERIFY(read);
    QCOMPARE(read->id, id);
    // Read back at the next start, and saved over.
    db = fx.open();
    QCOMPARE(idsOf(*db), QStringList{id});
    QCOMPARE(outcomeOf(db->saveRegulation(regulationJson(id, QStringLiteral("Baru")), id)),
             QStringLiteral("ok"));
    QCOMPARE(titlesOf(*db), QStringList{"Baru"});
    QCOMPARE(entriesOf(fx.defaultFolder), QStringList{id + ".json"});
}

namespace {

// The id of fixture_gen::largeRegulationText().
const QString kLargeId = QStringLiteral("uu-generated-1000");

// The temporary files of saves in folder.
QStringList temporariesIn(const QString& folder) {
    // Filters with file_writing::isTemporaryName, the same rule the program applies to its
    // temporary names.
    QStringList out;
    for (const QString& name : entriesOf(folder))
        if (file_writing::isTemporaryName(name))
            out << name;
    return out;
}

} // namespace

// The child process saves the large regulation in a loop and is killed with SIGKILL while a
// temporary file exists. The next start must remove that file and leave the stored regulation as
// it was before.
void TestDatabaseProvider::saveKilledMidwayIsCleanedAtTheNextStart() {
    // A real program that saves a large regulation over and over, killed while a save writes.
    Fixture fx;
    const QString json = QString::fromStdString(fixture_gen::largeRegulationText());
    // The provider from fx.open() is a temporary that lives until the end of this full expression,
    // which covers the wait inside outcomeOf.
    QCOMPARE(outcomeOf(fx.open()->saveRegulation(json, kLargeId)), QStringLiteral("ok"));
    // The complete file from a finished save, compared at the end to show the kill left it whole.
    const QByteArray whole = readBytes(fx.defaultFolder + "/" + kLargeId + ".json");

    QStringList left;
    QElapsedTimer trying;
    trying.start();
    // Up to 20 children within one minute in total. The loop stops at the first kill that leaves a
    // temporary file behind.
    for (int attempt = 0; attempt < 20 && left.isEmpty() && trying.elapsed() < 60000; ++attempt) {
        QProcess saver;
        saver.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        // The child is this same executable in the --save-forever mode handled in main. It is
        // given the same data and documents folders, so it shares the store, the pass phrase and
        // the default folder.
        saver.start(QCoreApplication::applicationFilePath(),
                    {QStringLiteral("--save-forever"), fx.home.dataDir(), fx.home.documentsDir()});
        QVERIFY(saver.waitForStarted());
        // Killed as soon as a save's temporary file shows.
        while (temporariesIn(fx.defaultFolder).isEmpty() && trying.elapsed() < 60000 &&
               saver.state() == QProcess::Running)
            QThread::usleep(200);
        // A child that exited by itself fails the test, since it never saves successfully and
        // stops otherwise.
        QCOMPARE(saver.state(), QProcess::Running);
        // SIGKILL cannot be handled, so the child gets no chance to remove its temporary file.
        QCOMPARE(::kill(pid_t(saver.processId()), SIGKILL), 0);
        QVERIFY(saver.waitForFinished());
        QCOMPARE(saver.exitStatus(), QProcess::CrashExit);
        // It may have been renamed into place just before the kill: then again.
        left = temporariesIn(fx.defaultFolder);
    }
    // Exactly one temporary file, from the save under way at the kill.
    QCOMPARE(left.size(), 1);
    const QString leftPath = fx.defaultFolder + "/" + left.first();
    QVERIFY(QFileInfo(leftPath).isFile());

    // The next start removes it; the stored regulation is whole.
    test_support::LogCapture log;
    auto db = fx.open();
    // The start must log the full path of each temporary file it removes.
    QVERIFY(log.contains("Removed the temporary file of an interrupted save: " + leftPath));
    QCOMPARE(entriesOf(fx.defaultFolder), QStringList{kLargeId + ".json"});
    QCOMPARE(readBytes(fx.defaultFolder + "/" + kLargeId + ".json"), whole);
    QCOMPARE(idsOf(*db), QStringList{kLargeId});
    QCOMPARE(linesStartingWith(log, "Error processing file"), QStringList());
}

void TestDatabaseProvider::cleanupRemovesOnlyTheProgramsOwn() {
    Fixture fx;
    const QString custom = fx.path("chosen");
    // The stored chosen folder has a space on each side. The scan still finds a.json, so the
    // setting is trimmed before use.
    QCoro::waitFor(writeEntry(fx.store.get(), "customStoragePath", " " + custom + " "));
    writeStored(custom + "/a.json", regulationJson("a", "A"));
    writeStored(fx.defaultFolder + "/b.json", regulationJson("b", "B"));
    // The program's own temporary names: the dot-prefixed form with 16 lower-case hex digits, and
    // the older form of the target name, a dot, digits or lower-case hex, and ".tmp".
    const QStringList ours = {
        custom + "/.kavorind-0123456789abcdef.tmp",
        fx.defaultFolder + "/.kavorind-fedcba9876543210.tmp",
        // The longer name of earlier versions.
        fx.defaultFolder + "/b.json.1f2e3d4c5b6a7980.tmp",
        custom + "/a.json.7.tmp",
    };
    for (const QString& path : ours)
        writeBytes(path, "half a regulation");
    // Near misses that must survive: upper-case hex, too few or too many digits, an empty stem, no
    // leading dot, a plain ".tmp", and a file in a folder the scan never visits.
    const QStringList others = {
        fx.defaultFolder + "/notes.tmp",
        fx.defaultFolder + "/b.json.tmp",
        fx.defaultFolder + "/b.json.ABC.tmp",
        fx.defaultFolder + "/b.json.12345678901234567.tmp",
        fx.defaultFolder + "/.json.1.tmp",
        fx.defaultFolder + "/.kavorind-0123.tmp",
        fx.defaultFolder + "/.kavorind-0123456789ABCDEF.tmp",
        fx.defaultFolder + "/kavorind-0123456789abcdef.tmp",
        fx.path("elsewhere/.kavorind-0123456789abcdef.tmp"), // a folder that is not scanned
    };
    for (const QString& path : others)
        writeBytes(path, "the user's own");
    // A folder and a link with our name, and a save under way in another holder (it holds the
    // lock on its temporary file).
    QVERIFY(QDir().mkpath(fx.defaultFolder + "/.kavorind-00000000000000aa.tmp"));
    const QString target = fx.path("target");
    writeBytes(target, "linked");
    QVERIFY(QFile::link(target, fx.defaultFolder + "/.kavorind-00000000000000bb.tmp"));
    const QString busy = custom + "/.kavorind-00000000000000cc.tmp";
    writeBytes(busy, "being written");
    const int held = ::open(QFile::encodeName(busy).constData(), O_RDONLY | O_CLOEXEC);
    QVERIFY(held >= 0);
    // An exclusive flock held by the test stands for a save still under way in another process.
    // Cleanup must leave that file.
    QCOMPARE(::flock(held, LOCK_EX), 0);

    test_support::LogCapture log;
    auto db = fx.open();
    ::close(held);
    for (const QString& path : ours) {
        QVERIFY2(!QFileInfo::exists(path), qPrintable(path));
        QVERIFY(log.contains("Removed the temporary file of an interrupted save: " + path));
    }
    for (const QString& path : others)
        QCOMPARE(readBytes(path), QByteArray("the user's own"));
    QVERIFY(QFileInfo(fx.defaultFolder + "/.kavorind-00000000000000aa.tmp").isDir());
    QVERIFY(QFileInfo(fx.defaultFolder + "/.kavorind-00000000000000bb.tmp").isSymLink());
    QCOMPARE(readBytes(target), QByteArray("linked"));
    QCOMPARE(readBytes(busy), QByteArray("being written"));
    // Exactly four removals. The kept entries are skipped without a line, and no removal failed.
    QCOMPARE(linesStartingWith(log, "Removed the temporary file").size(), ours.size());
    QCOMPARE(linesStartingWith(log, "Failed to remove"), QStringList());
    QCOMPARE(idsOf(*db), QStringList({"a", "b"}));
}

void TestDatabaseProvider::awkwardFolderEntries_data() {
    // Bytes, not a QString, so a name that is not valid UTF-8 reaches the file system unchanged.
    QTest::addColumn<QByteArray>("name"); // the entry's name as bytes
    QTest::addColumn<int>("kind");        // 0 a stored regulation, 1 a sparse file past the limit
    QTest::addColumn<QString>("error");   // the "Error processing file" line's error; empty: none
    // Invalid UTF-8 in a name that is not a .json name is ignored without a line. In a .json name
    // it costs that one entry an error line.
    QTest::newRow("not UTF-8, not a regulation") << QByteArray("catatan_\xe9.txt") << 0 << "";
    QTest::newRow("not UTF-8, a regulation")
        << QByteArray("r_\xe9.json") << 0 << "the file name is not valid UTF-8";
    QTest::newRow("not UTF-8, a long name") << QByteArray("peraturan-daerah-nomor-\xff\xfe.json")
                                            << 0 << "the file name is not valid UTF-8";
    // A sparse file one byte over kFileSizeLimit. The error must state both the limit and the
    // actual size.
    QTest::newRow("larger than the limit")
        << QByteArray("huge.json") << 1
        << QStringLiteral("the file is larger than %1 bytes (%2 bytes)")
               .arg(regulation_folder::kFileSizeLimit)
               .arg(regulation_folder::kFileSizeLimit + 1);
}

// An entry that cannot be named or is too large is skipped with its line; the rest loads.
void TestDatabaseProvider::awkwardFolderEntries() {
    QFETCH(QByteArray, name);
    QFETCH(int, kind);
    QFETCH(QString, error);
    Fixture fx;
    writeStored(fx.defaultFolder + "/a.json", regulationJson("a", "Alpha"));
    writeStored(fx.defaultFolder + "/z.json", regulationJson("z", "Zeta"));
    const QByteArray native = QFile::encodeName(fx.defaultFolder) + '/' + name;
    // O_EXCL makes sure the entry is newly created here and not an existing file reused.
    const int fd = ::open(native.constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
    QVERIFY(fd >= 0);
    if (kind == 0) {
        const QByteArray content = encrypt(regulationJson("odd", "Aneh"), kPassPhrase).toLatin1();
        QCOMPARE(::write(fd, content.constData(), size_t(content.size())), ssize_t(content.size()));
    } else {
        QCOMPARE(::ftruncate(fd, regulation_folder::kFileSizeLimit + 1), 0); // holds no blocks
    }
    ::close(fd);

    test_support::LogCapture log;
    auto db = fx.open();
    // A bad entry only skips itself: no load error is set, and the two good files are listed.
    QCOMPARE(db->errorMessage(), std::optional<QString>());
    QCOMPARE(titlesOf(*db), QStringList({"Alpha", "Zeta"}));
    const QStringList lines = linesStartingWith(log, QStringLiteral("Error processing file "));
    if (error.isEmpty()) {
        QCOMPARE(lines, QStringList());
    } else {
        QCOMPARE(lines.size(), 1);
        QVERIFY2(lines.first().startsWith("Error processing file " + fx.defaultFolder + '/'),
                 qPrintable(lines.first()));
        QVERIFY2(lines.first().endsWith(": " + error), qPrintable(lines.first()));
    }
    // A save afterwards lands in a library that shows it.
    QCOMPARE(outcomeOf(db->saveRegulation(regulationJson("b", "Beta"), "b")), QStringLiteral("ok"));
    QCOMPARE(titlesOf(*db), QStringList({"Alpha", "Beta", "Zeta"}));
}

void TestDatabaseProvider::writeProbeNeverFollowsALink_data() {
    QTest::addColumn<int>("target"); // 0 a file outside, 1 nothing (dangling), 2 a folder outside
    QTest::newRow("link to a file outside") << 0;
    QTest::newRow("dangling link") << 1;
    QTest::newRow("link to a folder outside") << 2;
}

// A ".write_test" that is a link is removed as a link: nothing outside the folder is written.
void TestDatabaseProvider::writeProbeNeverFollowsALink() {
    QFETCH(int, target);
    Fixture fx;
    auto db = fx.open();
    const QString chosen = fx.path("chosen");
    const QString outside = fx.path("outside");
    QVERIFY(QDir().mkpath(chosen));
    QVERIFY(QDir().mkpath(outside));
    // For the dangling row nothing is created at the pointed path.
    const QString pointed = outside + (target == 2 ? "/folder" : "/target.txt");
    if (target == 0)
        writeBytes(pointed, "milik pengguna");
    else if (target == 2)
        QVERIFY(QDir().mkpath(pointed));
    QVERIFY(QFile::link(pointed, chosen + "/.write_test"));

    // The probe succeeds in every row, and the chosen folder is accepted as entered.
    QVERIFY(QCoro::waitFor(db->setCustomStoragePath(chosen)));
    QCOMPARE(db->customStoragePath(), std::optional<QString>(chosen));
    QCOMPARE(entriesOf(chosen), QStringList());
    if (target == 0) {
        QCOMPARE(readBytes(pointed), QByteArray("milik pengguna"));
        QCOMPARE(entriesOf(outside), QStringList({"target.txt"}));
    } else if (target == 1) {
        QCOMPARE(entriesOf(outside), QStringList());
    } else {
        // The folder the link pointed to stays empty, so the probe did not write through the link.
        QCOMPARE(entriesOf(pointed), QStringList());
    }
}

// On a disk that is full the save fails with that cause, and the previous file stays whole. It
// needs a small file system of its own (a tmpfs, mounted where the test may mount one).
void TestDatabaseProvider::fullDiskNamesItsCause() {
    Fixture fx;
    const QString small = fx.path("small");
    QVERIFY(QDir().mkpath(small));
    // A 64 KiB tmpfs gives a file system that fills quickly. Mounting needs privilege, so without
    // it the test is skipped rather than failed.
    if (::mount("tmpfs", QFile::encodeName(small).constData(), "tmpfs", MS_NOSUID | MS_NODEV,
                "size=64k") != 0)
        QSKIP("a tmpfs cannot be mounted here (no privilege)");
    // A QCOMPARE failure returns from the function early, and this destructor still detaches the
    // mount then. db is declared later, so it is destroyed before the unmount.
    struct Unmount {
        QByteArray path;
        ~Unmount() { ::umount2(path.constData(), MNT_DETACH); }
    } unmount{QFile::encodeName(small)};
    auto db = fx.open();
    QVERIFY(QCoro::waitFor(db->setCustomStoragePath(small)));
    // A small regulation fits, giving a previous file to protect.
    QCOMPARE(outcomeOf(db->saveRegulation(regulationJson("r", "Kecil"), "r")),
             QStringLiteral("ok"));
    const QByteArray before = readBytes(small + "/r.json");
    boost::json::object big =
        boost::json::parse(regulationJson("r", "Besar").toStdString()).as_object();
    // A 128 KiB field cannot fit in 64 KiB, so the write runs out of space.
    big["penjelasan_umum"] = std::string(128 * 1024, 'x');
    test_support::LogCapture log;
    const auto failure =
        QCoro::waitFor(userFailureOf(db->saveRegulation(json_text::serialize(big), "r")));
    QCOMPARE(failure, std::optional<QString>(
                          QStringLiteral("berkas tidak dapat disimpan: ruang penyimpanan penuh")));
    const QStringList lines =
        linesStartingWith(log, QStringLiteral("Failed to save regulation offline: cannot write "));
    QCOMPARE(lines.size(), 1);
    // The log keeps the system's own words.
    QVERIFY2(lines.first().endsWith(QString::fromLocal8Bit(
                 std::make_error_code(std::errc::no_space_on_device).message())),
             qPrintable(lines.first()));
    QCOMPARE(readBytes(small + "/r.json"), before);
    QCOMPARE(entriesOf(small), QStringList({"r.json"}));
    QCOMPARE(titlesOf(*db), QStringList({"Kecil"}));
}

// Delete removes the copy in the current storage folder, the chosen one here. A reload then shows
// the default folder's copy of the same id, which until then was shadowed as a duplicate.
void TestDatabaseProvider::deleteRemovesOnlyTheStorageFolderCopy() {
    Fixture fx;
    const QString custom = fx.path("chosen");
    writeStored(custom + "/r.json", regulationJson("r", "Pilihan"));
    writeStored(fx.defaultFolder + "/r.json", regulationJson("r", "Dokumen"));
    writeStored(fx.defaultFolder + "/keep.json", regulationJson("keep", "Tetap"));
    QCoro::waitFor(writeEntry(fx.store.get(), "customStoragePath", custom));
    auto db = fx.open();
    QCOMPARE(titlesOf(*db), QStringList({"Pilihan", "Tetap"}));
    QSignalSpy changed(db.get(), &DatabaseProvider::libraryChanged);
    QCOMPARE(outcomeOf(db->deleteRegulation("r")), QStringLiteral("ok"));
    // The delete reloads, which emits libraryChanged at the start and at the end.
    QCOMPARE(changed.size(), 2);
    QVERIFY(!QFile::exists(custom + "/r.json"));
    // The default folder's copy is listed again.
    QCOMPARE(titlesOf(*db), QStringList({"Dokumen", "Tetap"}));
}

// Deleting an id with no file still succeeds and reloads, which picks up a file written after the
// start.
void TestDatabaseProvider::deleteOfAMissingFileReloads() {
    Fixture fx;
    auto db = fx.open();
    writeStored(fx.defaultFolder + "/new.json", regulationJson("new", "Baru"));
    QCOMPARE(outcomeOf(db->deleteRegulation("absent")), QStringLiteral("ok"));
    QCOMPARE(idsOf(*db), QStringList({"new"}));
}

void TestDatabaseProvider::deleteRefusesIds() {
    Fixture fx;
    // victim.json sits in the documents folder, the parent of the default folder, where
    // "../victim" would resolve.
    writeStored(fx.home.documentsDir() + "/victim.json", regulationJson("v", "V"));
    auto db = fx.open();
    test_support::LogCapture log;
    // A path escape, dots only, a character some file systems reserve, and a reserved device name.
    // Each must fail and log its failure.
    for (const QString& id : {QStringLiteral("../victim"), QStringLiteral("..."),
                              QStringLiteral("a|b"), QStringLiteral("COM3")}) {
        const auto failure = QCoro::waitFor(failureOf(db->deleteRegulation(id)));
        QVERIFY(failure);
        QVERIFY(log.contains("Failed to delete regulation: " + *failure));
    }
    QVERIFY(QFile::exists(fx.home.documentsDir() + "/victim.json"));
}

// A path entered with blanks around it is created and used trimmed. It is reported and stored
// exactly as entered. The probe leaves the new folder empty.
void TestDatabaseProvider::chosenFolderIsProbedAndKeptAsEntered() {
    Fixture fx;
    writeStored(fx.defaultFolder + "/d.json", regulationJson("d", "Dokumen"));
    auto db = fx.open();
    const QString folder = fx.path("pilihan/baru");
    const QString entered = "  " + folder + " \t";
    QSignalSpy folderChanged(db.get(), &DatabaseProvider::customStoragePathChanged);
    QSignalSpy libraryChanged(db.get(), &DatabaseProvider::libraryChanged);
    QVERIFY(QCoro::waitFor(db->setCustomStoragePath(entered)));
    QCOMPARE(folderChanged.size(), 1);  // the field
    QCOMPARE(libraryChanged.size(), 2); // the start and end of the reload
    QVERIFY(QFileInfo(folder).isDir());
    QCOMPARE(entriesOf(folder), QStringList()); // the probe file is gone
    QCOMPARE(db->customStoragePath(), std::optional<QString>(entered));
    QCOMPARE(QCoro::waitFor(fx.store->read("customStoragePath")), std::optional<QString>(entered));

    // The save goes into the trimmed folder. The list then shows both folders in title order.
    QCOMPARE(outcomeOf(db->saveRegulation(regulationJson("c", "Pilihan"), "c")),
             QStringLiteral("ok"));
    QVERIFY(QFile::exists(folder + "/c.json"));
    QCOMPARE(titlesOf(*db), QStringList({"Dokumen", "Pilihan"}));
}

// A folder under a regular file cannot be created. The call returns false, emits no signal, logs
// one validation line and leaves the previous choice both in memory and in the store.
void TestDatabaseProvider::chosenFolderThatCannotBeCreated() {
    Fixture fx;
    auto db = fx.open();
    const QString good = fx.path("good");
    QVERIFY(QCoro::waitFor(db->setCustomStoragePath(good)));
    writeBytes(fx.path("plain-file"), "x");
    const QString bad = fx.path("plain-file/regulations");
    test_support::LogCapture log;
    QSignalSpy folderChanged(db.get(), &DatabaseProvider::customStoragePathChanged);
    QSignalSpy libraryChanged(db.get(), &DatabaseProvider::libraryChanged);
    QVERIFY(!QCoro::waitFor(db->setCustomStoragePath(bad)));
    QCOMPARE(folderChanged.size() + libraryChanged.size(), 0);
    const QStringList lines = log.lines();
    QCOMPARE(lines.size(), 1);
    QVERIFY2(lines.first().startsWith("Validation failed for custom path " + bad + ": "),
             qPrintable(lines.first()));
    QCOMPARE(db->customStoragePath(), std::optional<QString>(good));
    QCOMPARE(QCoro::waitFor(fx.store->read("customStoragePath")), std::optional<QString>(good));
}

void TestDatabaseProvider::resetToDefaultFolder_data() {
    QTest::addColumn<std::optional<QString>>("path");
    // A null and a blank path both reset to the default folder.
    QTest::newRow("null") << std::optional<QString>();
    QTest::newRow("blank") << std::optional<QString>(" \t ");
}

void TestDatabaseProvider::resetToDefaultFolder() {
    QFETCH(std::optional<QString>, path);
    Fixture fx;
    const QString custom = fx.path("chosen");
    writeStored(custom + "/c.json", regulationJson("c", "Pilihan"));
    writeStored(fx.defaultFolder + "/d.json", regulationJson("d", "Dokumen"));
    QCoro::waitFor(writeEntry(fx.store.get(), "customStoragePath", custom));
    auto db = fx.open();
    // Sorted by title, so "Dokumen" from the default folder comes before "Pilihan" from the chosen
    // one.
    QCOMPARE(idsOf(*db), QStringList({"d", "c"}));
    // After the reset the setting is null, the stored entry is gone, and only the default folder
    // is listed.
    QVERIFY(QCoro::waitFor(db->setCustomStoragePath(path)));
    QCOMPARE(db->customStoragePath(), std::nullopt);
    QCOMPARE(QCoro::waitFor(fx.store->read("customStoragePath")), std::nullopt);
    QCOMPARE(idsOf(*db), QStringList({"d"}));
}

// A chosen folder removed from outside is skipped by the next load, without a scan line and
// without being recreated. A save creates it again and keeps the setting.
void TestDatabaseProvider::removedCustomFolderIsSkippedThenRecreated() {
    Fixture fx;
    auto db = fx.open();
    const QString custom = fx.path("chosen");
    QVERIFY(QCoro::waitFor(db->setCustomStoragePath(custom)));
    QVERIFY(QDir(custom).removeRecursively());
    test_support::LogCapture log;
    QCoro::waitFor(db->loadDownloadedLaws());
    QVERIFY(!QFileInfo::exists(custom));
    QVERIFY(!log.contains("Scanning directory: " + custom));
    QCOMPARE(outcomeOf(db->saveRegulation(regulationJson("n", "N"), "n")), QStringLiteral("ok"));
    QVERIFY(QFile::exists(custom + "/n.json"));
    QCOMPARE(db->customStoragePath(), std::optional<QString>(custom));
}

// When the chosen folder cannot be made again at save time, the save still succeeds in the default
// folder. The setting is reset and removed from the store, and the library reloads.
void TestDatabaseProvider::customFolderThatFailsOnSaveIsDropped() {
    Fixture fx;
    auto db = fx.open();
    const QString custom = fx.path("chosen");
    QVERIFY(QCoro::waitFor(db->setCustomStoragePath(custom)));
    // The chosen folder is replaced by a file: it cannot be created again.
    QVERIFY(QDir(custom).removeRecursively());
    writeBytes(custom, "not a folder");
    test_support::LogCapture log;
    QSignalSpy folderChanged(db.get(), &DatabaseProvider::customStoragePathChanged);
    QSignalSpy libraryChanged(db.get(), &DatabaseProvider::libraryChanged);
    QCOMPARE(outcomeOf(db->saveRegulation(regulationJson("n", "N"), "n")), QStringLiteral("ok"));
    QCOMPARE(folderChanged.size(), 1);  // the reset
    QCOMPARE(libraryChanged.size(), 2); // the reload
    const QStringList lines = log.lines();
    // The reset line comes first, then the external-storage fallback line. Lines after those are
    // not checked.
    QVERIFY(lines.size() >= 2);
    QVERIFY2(lines[0].startsWith("Failed to use custom directory " + custom + ": "),
             qPrintable(lines[0]));
    QVERIFY(lines[0].endsWith(". Resetting custom storage path and falling back to default."));
    QCOMPARE(lines[1], "Failed to get external storage directory: " + kNoExternal +
                           ". Falling back to internal documents.");
    QCOMPARE(db->customStoragePath(), std::nullopt);
    QCOMPARE(QCoro::waitFor(fx.store->read("customStoragePath")), std::nullopt);
    QVERIFY(QFile::exists(fx.defaultFolder + "/n.json"));
    QCOMPARE(idsOf(*db), QStringList({"n"}));
}

// The inner provider is destroyed before the next start. The setting it saved must be read at that
// start.
void TestDatabaseProvider::storedCustomFolderIsReadAtStart() {
    Fixture fx;
    {
        auto db = fx.open();
        QVERIFY(QCoro::waitFor(db->setCustomStoragePath(fx.path("chosen"))));
    }
    auto db = fx.open();
    QCOMPARE(db->customStoragePath(), std::optional<QString>(fx.path("chosen")));

    // A store that cannot be read: the setting stays null, the failure is logged.
    damageStoreFile(fx.home.dataDir());
    test_support::LogCapture log;
    auto failing = fx.open();
    QCOMPARE(failing->customStoragePath(), std::nullopt);
    QVERIFY(!log.lines().isEmpty());
    QVERIFY(log.lines().first().startsWith("Failed to read customStoragePath: "));
    QVERIFY(failing->errorMessage());
}

// The provider is not waited on, so the delete and the save begin before the initialisation has
// read the folder setting. Both must still act on the chosen folder.
void TestDatabaseProvider::workBeforeTheFolderSettingIsReadUsesIt() {
    Fixture fx;
    const QString custom = fx.path("chosen");
    writeStored(custom + "/old.json", regulationJson("old", "Pilihan"));
    writeStored(fx.defaultFolder + "/old.json", regulationJson("old", "Dokumen"));
    QCoro::waitFor(writeEntry(fx.store.get(), "customStoragePath", custom));
    DatabaseProvider db(fx.store.get(), fx.home.documentsDir());
    // Both are started before the initialisation has read the setting.
    auto deleting = failureOf(db.deleteRegulation("old"));
    auto saving = failureOf(db.saveRegulation(regulationJson("e", "Awal"), "e"));
    QCOMPARE(QCoro::waitFor(std::move(deleting)).value_or("ok"), QStringLiteral("ok"));
    QCOMPARE(QCoro::waitFor(std::move(saving)).value_or("ok"), QStringLiteral("ok"));
    QVERIFY(!QFile::exists(custom + "/old.json"));
    QVERIFY(QFile::exists(fx.defaultFolder + "/old.json"));
    QVERIFY(QFile::exists(custom + "/e.json"));
    QVERIFY(!QFile::exists(fx.defaultFolder + "/e.json"));
    QCoro::waitFor(db.waitUntilIdle());
    // After both, the chosen folder holds e ("Awal"). The default folder's old ("Dokumen") is no
    // longer shadowed.
    QCOMPARE(titlesOf(db), QStringList({"Awal", "Dokumen"}));
}

void TestDatabaseProvider::olderLoadThatEndsLaterIsDiscarded() {
    Fixture fx;
    const QString custom = fx.path("chosen");
    // The chosen folder holds a damaged file, which the test keeps the older load from opening.
    writeBytes(custom + "/slow.json", QByteArray(1024, 'A'));
    writeStored(custom + "/c.json", regulationJson("c", "Pilihan"));
    writeStored(fx.defaultFolder + "/d.json", regulationJson("d", "Dokumen"));
    QCoro::waitFor(writeEntry(fx.store.get(), "customStoragePath", custom));
    auto db = fx.open();
    QCOMPARE(idsOf(*db), QStringList({"d", "c"}));
    // Threads to spare beside the one that waits for the file.
    QThreadPool* pool = QThreadPool::globalInstance();
    const int threads = pool->maxThreadCount();
    // At least four pool threads, so the thread blocked opening slow.json leaves others for the
    // newer load.
    pool->setMaxThreadCount(std::max(threads, 4));

    test_support::LogCapture log;
    // The lease is taken before the load starts, so the load's first open of slow.json already
    // waits.
    HeldFile slow(custom + "/slow.json");
    auto older = db->loadDownloadedLaws();
    // Once the older load is reading its files, the folder is reset: the newer load scans the
    // default folder only, and ends first.
    QTRY_VERIFY(slow.isWaitedFor());
    QVERIFY(QCoro::waitFor(db->setCustomStoragePath(std::nullopt)));
    // While the older load waits, its scan line for the chosen folder is not in the log yet. The
    // newer load never scans that folder.
    QVERIFY(!log.contains("Scanning directory: " + custom));
    QCOMPARE(idsOf(*db), QStringList({"d"}));
    slow.release();
    // The older load, which did read the chosen folder, ends last. Its list must not replace the
    // newer one.
    QCoro::waitFor(std::move(older));
    pool->setMaxThreadCount(threads);
    QVERIFY(log.contains("Scanning directory: " + custom));
    QCOMPARE(idsOf(*db), QStringList({"d"}));
    // Its scan is logged once its reads finish. The damaged slow.json still sets no load error.
    QVERIFY(!db->errorMessage());
}

// updated_at comes from the stored file. A regulation without the field, and an id with no file,
// both give null.
void TestDatabaseProvider::localUpdatedAt() {
    Fixture fx;
    writeStored(fx.defaultFolder + "/with.json",
                regulationJson("with", "A", "2023-05-06T07:08:09Z"));
    writeStored(fx.defaultFolder + "/without.json", regulationJson("without", "B"));
    auto db = fx.open();
    QCOMPARE(db->getLocalUpdatedAt("with"), std::optional<QString>("2023-05-06T07:08:09Z"));
    QCOMPARE(db->getLocalUpdatedAt("without"), std::nullopt);
    QCOMPARE(db->getLocalUpdatedAt("absent"), std::nullopt);
    QVERIFY(db->isDownloaded("without"));
    QVERIFY(!db->isDownloaded("absent"));
}

namespace {

// The program that a test kills while it saves: saves a large regulation into the store of the
// given folders again and again, until it is killed.
QCoro::Task<void> saveForever(DatabaseProvider* db, QString json) {
    // Each save is awaited before the next starts, so at most one save is under way when the child
    // is killed. The loop never ends by itself.
    for (;;)
        co_await db->saveRegulation(json, kLargeId);
}

// Opens the store and the provider on the folders given by the test, and runs the event loop until
// the process is killed. The provider's own first load runs alongside the saves.
int runSaver(const QString& dataDir, const QString& documentsDir) {
    SecureStore store(storeOptions(dataDir));
    DatabaseProvider db(&store, documentsDir);
    async::startDetached(
        saveForever(&db, QString::fromStdString(fixture_gen::largeRegulationText())));
    return QCoreApplication::exec();
}

} // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    // Checked before QTest runs, so the child started in this mode does no test work and only
    // saves.
    if (argc == 4 && qstrcmp(argv[1], "--save-forever") == 0)
        return runSaver(QString::fromLocal8Bit(argv[2]), QString::fromLocal8Bit(argv[3]));
    TestDatabaseProvider test;
    // Otherwise the test functions run, with the command-line options handled by QTest.
    return QTest::qExec(&test, argc, argv);
}
#include "tst_database_provider.moc"
