/*
 * Keeps the list of downloaded regulations in step with the encrypted "<id>.json" files in the
 * storage folders, with the file and cipher work on thread pools and the results used on the UI
 * thread. The constructor starts initStorage, which reads the folder setting, wakes whatever waits
 * in storagePathRead, removes leftovers of interrupted saves and runs the first
 * loadDownloadedLaws. A load gets the pass phrase, derives the key and plans the scan at the same
 * time, waits for running own-file reads, decrypts every listed file, keeps the first copy of each
 * id and sorts by title. Save, delete and folder changes resolve the folder through getStorageDir,
 * do their file work on the pool and then reload. Activity and OwnFileRead count running work so
 * that waitUntilIdle and the scan resume through queued calls once the count reaches zero.
 */
#include "providers/database_provider.h"

#include "platform/directories.h"
#include "platform/secure_store.h"
#include "providers/content_pass_phrase.h"
#include "providers/regulation_folder.h"
#include "utils/async.h"
#include "utils/debug_log.h"
#include "utils/decryption.h"
#include "utils/ecma_regex.h"
#include "utils/failure_text.h"

#include <QCoro/QCoroFuture>
#include <QFuture>
#include <QMetaObject>
#include <QSet>
#include <QtConcurrent/QtConcurrentRun>

#include <openssl/crypto.h>

#include <algorithm>
#include <exception>
#include <utility>

namespace {

// The secure-store entry of the chosen folder: read once by initStorage, written or removed by
// setCustomStoragePath, and removed by getStorageDir when the folder stops working.
const QString kCustomStoragePath = QStringLiteral("customStoragePath");

// The exception's message decoded as UTF-8; it is the log's text, while failure_text::of gives the
// user's.
QString errorText(const std::exception& e) {
    return QString::fromUtf8(e.what());
}

// Titles compare by their UTF-16 code units, so capitals sort before small letters and a
// character outside the basic plane sorts by its surrogates.
bool titleLess(const Law& a, const Law& b) {
    // Example: "Zeta" sorts before "alpha" because 'Z' is 0x5A and 'a' is 0x61; a shorter title
    // that is a prefix of another sorts first.
    return std::lexicographical_compare(a.title.utf16(), a.title.utf16() + a.title.size(),
                                        b.title.utf16(), b.title.utf16() + b.title.size());
}

// Pool work. Each returns the reason of a failure, or the empty text.

// Whether text is a regulation the store could list again.
QString regulationTextProblem(QString jsonText) {
    // Any exception from the conversion or from Law::fromJsonText becomes its message; the empty
    // text means the parse succeeded.
    try {
        const QByteArray utf8 = createUint8ListFromString(jsonText);
        Law::fromJsonText(std::string_view(utf8.constData(), std::size_t(utf8.size())));
        return QString();
    } catch (const std::exception& e) {
        return errorText(e);
    }
}

// The outcome of file work on the pool: empty texts, or the failure's text for the log and its
// cause for the user.
struct FileWork {
    QString logText;
    QString userText;
    bool failed() const { return !logText.isEmpty(); }
    // Both texts come from the same exception, so a failure always carries a log text and a user
    // text together.
    static FileWork of(const std::exception& e) { return {errorText(e), failure_text::of(e)}; }
};

// The key is derived here too: its first derivation starts the cipher library, which can take
// tens of milliseconds.
FileWork encryptAndReplace(QString jsonText, QString passPhrase, QString path) {
    // A failure is caught here and returned as text, so the thread stop below runs after success
    // and failure alike.
    FileWork outcome;
    try {
        const QByteArray cipher = decryption::encryptBytes(createUint8ListFromString(jsonText),
                                                           ContentKey::forPassPhrase(passPhrase));
        // The file holds the cipher text as base64, not raw bytes.
        regulation_folder::replaceFile(path, cipher.toBase64());
    } catch (const std::exception& e) {
        outcome = FileWork::of(e);
    }
    // Frees this pool thread's OpenSSL per-thread state, since the thread outlives the work.
    OPENSSL_thread_stop();
    return outcome;
}

FileWork removeFile(QString path) {
    try {
        regulation_folder::removeFileIfExists(path);
        // A file that is already absent counts as removed.
        return {};
    } catch (const std::exception& e) {
        return FileWork::of(e);
    }
}

// The custom folder as a place to save: created when missing and listed once.
QString customFolderProblem(QString folder) {
    try {
        regulation_folder::ensureFolder(folder, true);
        // A custom folder passes only when it can be created and then listed; getStorageDir drops
        // the setting otherwise.
        regulation_folder::probeListing(folder);
        return QString();
    } catch (const std::exception& e) {
        return errorText(e);
    }
}

// A folder the user chooses: created when missing, and a file can be written in it.
QString chosenFolderProblem(QString folder) {
    try {
        regulation_folder::ensureFolder(folder, true);
        // A chosen folder must also take a written file, a stricter check than the one for the
        // stored setting.
        regulation_folder::probeWriting(folder);
        return QString();
    } catch (const std::exception& e) {
        return errorText(e);
    }
}

// Sums the removed paths and failures over all folders; a failure in one folder does not stop the
// next.
regulation_folder::Cleanup removeInterruptedSaves(QStringList folders) {
    regulation_folder::Cleanup all;
    for (const QString& folder : folders) {
        regulation_folder::Cleanup one = regulation_folder::removeInterruptedSaves(folder);
        all.removed += one.removed;
        all.failed += one.failed;
    }
    return all;
}

// On a pool thread, which lives on after this work.
ContentKey deriveKey(QString passPhrase) {
    const ContentKey key = ContentKey::forPassPhrase(passPhrase);
    // Same reason as in encryptAndReplace: the pool thread lives on and keeps its OpenSSL state
    // otherwise.
    OPENSSL_thread_stop();
    return key;
}

std::optional<Law> readOwnFile(QString customFolder, QString documentsDir, QString id,
                               QString passPhrase) {
    // The key is derived anew on each call, on the single thread of ownFileReads_.pool, apart from
    // the scan's key.
    std::optional<Law> law = regulation_folder::readRegulationById(
        customFolder, documentsDir, id, ContentKey::forPassPhrase(passPhrase));
    OPENSSL_thread_stop();
    return law;
}

// Example: "com1.txt" gives base "COM1", size 4, last '1', so true; "NUL .txt" loses its trailing
// space and matches "NUL"; "COM10" has size 5 and is false.
bool isReservedDeviceName(const QString& id) {
    // Windows reserves these names with any extension ("NUL.tar.gz" is NUL), and ignores
    // trailing spaces before the extension.
    QString base = id.section(QLatin1Char('.'), 0, 0);
    while (base.endsWith(QLatin1Char(' ')))
        base.chop(1);
    base = base.toUpper();
    static const QStringList plain = {QStringLiteral("CON"),    QStringLiteral("PRN"),
                                      QStringLiteral("AUX"),    QStringLiteral("NUL"),
                                      QStringLiteral("CONIN$"), QStringLiteral("CONOUT$")};
    if (plain.contains(base))
        return true;
    if (base.size() == 4 &&
        (base.startsWith(QLatin1String("COM")) || base.startsWith(QLatin1String("LPT")))) {
        const QChar last = base.back();
        // Superscript one, two and three count as digits for COM and LPT as well.
        return (last >= QLatin1Char('0') && last <= QLatin1Char('9')) || last == QChar(0x00B9) ||
               last == QChar(0x00B2) || last == QChar(0x00B3);
    }
    return false;
}

} // namespace

// Counts the store's running work while it lives; resumes waitUntilIdle() when none is left.
class DatabaseProvider::Activity {
public:
    // Lives for the span of a coroutine, so the count also falls when the coroutine ends by an
    // exception.
    explicit Activity(DatabaseProvider* store)
        : store_(store) {
        ++store_->activities_;
    }
    Activity(const Activity&) = delete;
    Activity& operator=(const Activity&) = delete;
    ~Activity() {
        // Waiters are resumed only when the last piece of work ends; waitUntilIdle checks the
        // count again in case new work started first.
        if (--store_->activities_ == 0)
            store_->idleWaiters_.resumeAll(store_);
    }

private:
    DatabaseProvider* store_;
};

// Counts a running readStoredRegulation while it lives.
class DatabaseProvider::OwnFileRead {
public:
    explicit OwnFileRead(DatabaseProvider* store)
        : store_(store) {
        // A scan that finds this count above zero waits before reading its files.
        ++store_->ownFileReads_.running;
    }
    OwnFileRead(const OwnFileRead&) = delete;
    OwnFileRead& operator=(const OwnFileRead&) = delete;
    ~OwnFileRead() {
        if (--store_->ownFileReads_.running == 0)
            store_->ownFileReads_.waiters.resumeAll(store_);
    }

private:
    DatabaseProvider* store_;
};

struct DatabaseProvider::WaitAwaiter {
    Waiters& waiters;
    // Always suspends; callers check their condition before they wait, and again after in a loop
    // when it can change back.
    bool await_ready() const noexcept { return false; }
    void await_suspend(std::coroutine_handle<> h) { waiters.handles.push_back(h); }
    void await_resume() const noexcept {}
};

void DatabaseProvider::Waiters::resumeAll(QObject* context) {
    // The list is emptied before the queued resumptions, so a resumed coroutine that waits again
    // joins a fresh list and is not resumed twice.
    for (std::coroutine_handle<> h : std::exchange(handles, {}))
        QMetaObject::invokeMethod(
            context, [h] { h.resume(); }, Qt::QueuedConnection);
}

DatabaseProvider::DatabaseProvider(SecureStore* store, QString documentsDir, QObject* parent)
    : QObject(parent)
    , storage_(store)
    , documentsDir_(std::move(documentsDir)) {
    // One thread of its own, so own-file reads never queue behind the scan's work on the global
    // pool.
    ownFileReads_.pool.setMaxThreadCount(1);
    // Started without being awaited; a failure is logged with this prefix.
    async::startDetached(initStorage(), QStringLiteral("Failed to load downloaded laws: "));
}

DatabaseProvider::~DatabaseProvider() = default;

// Examples: "a.b" and "law 1" pass; "..", "a/b", "x:y" and "nul.json" fail.
bool DatabaseProvider::isValidRegulationId(const QString& id) {
    if (id.isEmpty())
        return false;
    // "." and ".." name folders, not files.
    if (std::all_of(id.cbegin(), id.cend(), [](QChar c) { return c == QLatin1Char('.'); }))
        return false;
    for (QChar c : id) {
        // Control characters below 0x20, such as tab and newline, are refused.
        if (c.unicode() < 0x20)
            return false;
        switch (c.unicode()) {
        case '/':
        case '\\':
        case '<':
        case '>':
        case ':':
        case '"':
        case '|':
        case '?':
        case '*':
            return false;
        default:
            break;
        }
    }
    return !isReservedDeviceName(id);
}

void DatabaseProvider::refuseInvalidId(const QString& id) {
    if (!isValidRegulationId(id))
        throw RegulationIdError(
            QStringLiteral("invalid regulation id \"%1\": it cannot be used as a file name")
                .arg(id));
}

// Counted as an Activity, so waitUntilIdle waits for the first load too.
QCoro::Task<void> DatabaseProvider::initStorage() {
    Activity activity(this);
    try {
        customStoragePath_ = co_await storage_->read(kCustomStoragePath);
    } catch (const std::exception& e) {
        debug_log::failure(lcStorage(),
                           QStringLiteral("Failed to read customStoragePath: ") + errorText(e));
        // A failed read leaves the default folder for this run; the stored entry is not touched.
        customStoragePath_.reset();
    }
    // Set before the resumptions so that every later storagePathRead returns without waiting.
    storagePathRead_ = true;
    storagePathWaiters_.resumeAll(this);
    // What saves cut short by the end of an earlier run left in the folders saves write to.
    QStringList folders{defaultStorageFolder()};
    // The trimmed custom folder goes first and only once; a blank setting or one equal to the
    // default adds nothing.
    if (customStoragePath_ && !isEcmaBlank(*customStoragePath_) &&
        !folders.contains(ecmaTrim(*customStoragePath_)))
        folders.prepend(ecmaTrim(*customStoragePath_));
    QFuture<regulation_folder::Cleanup> cleaning =
        QtConcurrent::run(&removeInterruptedSaves, folders);
    // The first load starts only after the cleanup has finished.
    const regulation_folder::Cleanup cleanup = co_await cleaning;
    for (const QString& path : cleanup.removed)
        debug_log::line(lcStorage(),
                        QStringLiteral("Removed the temporary file of an interrupted save: ") +
                            path);
    for (const auto& [path, problem] : cleanup.failed)
        debug_log::failure(
            lcStorage(),
            QStringLiteral("Failed to remove the temporary file of an interrupted save %1: %2")
                .arg(path, problem));
    co_await loadDownloadedLaws();
}

QCoro::Task<void> DatabaseProvider::storagePathRead() {
    // No loop is needed: the flag only ever goes from false to true, and the waiters are resumed
    // once, after it is set.
    if (!storagePathRead_) {
        WaitAwaiter waiting{storagePathWaiters_};
        co_await waiting;
    }
}

QCoro::Task<void> DatabaseProvider::waitUntilIdle() {
    // Rechecked after each resumption, since work that started before the queued resume ran keeps
    // the count above zero.
    while (activities_ > 0) {
        WaitAwaiter waiting{idleWaiters_};
        co_await waiting;
    }
}

QCoro::Task<QString> DatabaseProvider::getEncryptionKey() {
    co_return co_await content_pass_phrase::get(storage_);
}

QCoro::Task<void> DatabaseProvider::loadDownloadedLaws() {
    Activity activity(this);
    // Example: load 1 starts, then load 2; load 1 ends last, sees latestLoad_ 2 and discards its
    // list.
    const quint64 load = ++latestLoad_;
    errorMessage_.reset();
    // Screens see the cleared error at the start of every load.
    emit libraryChanged();
    try {
        const QString passPhrase = co_await getEncryptionKey();
        // Deriving the key, resolving and listing the folders and reading the files run on the
        // pool; the lines are written here, in the order of the scan.
        QFuture<ContentKey> deriving = QtConcurrent::run(&deriveKey, passPhrase);
        QFuture<regulation_folder::ScanPlan> planning = QtConcurrent::run(
            &regulation_folder::planScan, customStoragePath_.value_or(QString()), documentsDir_);
        const regulation_folder::ScanPlan plan = co_await planning;
        // Both pool jobs were started above; awaiting the plan first does not delay the key.
        const ContentKey key = co_await deriving;
        for (const QString& line : plan.resolveLines)
            debug_log::line(lcStorage(), line);
        debug_log::line(lcStorage(),
                        QStringLiteral("=== KAVOrind Storage Multi-Directory Diagnostic ==="));

        // The files of all listings in plan order; the outcomes below are taken in that same order
        // through the counter next.
        QList<regulation_folder::FileEntry> files;
        for (const regulation_folder::FolderListing& listing : plan.listings)
            files += listing.regulationFiles;
        // A regulation read from its own file (a link at start) is waited for: it gets the
        // machine first.
        while (ownFileReads_.running > 0) {
            WaitAwaiter waiting{ownFileReads_.waiters};
            co_await waiting;
        }
        QList<regulation_folder::FileOutcome> outcomes =
            co_await regulation_folder::readRegulationFiles(files, key);

        QList<Law> result;
        QSet<QString> seen;
        qsizetype next = 0;
        for (const regulation_folder::FolderListing& listing : plan.listings) {
            debug_log::line(lcStorage(), QStringLiteral("Scanning directory: ") + listing.folder);
            if (!listing.exists)
                continue;
            if (listing.listError) {
                debug_log::failure(lcStorage(), QStringLiteral("Failed to list files in %1: %2")
                                                    .arg(listing.folder, *listing.listError));
                continue;
            }
            debug_log::line(lcStorage(),
                            QStringLiteral("Files found in %1: %2")
                                .arg(listing.folder, QString::number(listing.entryCount)));
            for (const regulation_folder::FileEntry& entry : listing.regulationFiles) {
                const QString& path = entry.path;
                regulation_folder::FileOutcome& outcome = outcomes[next++];
                if (!outcome.law) {
                    debug_log::failure(
                        lcStorage(),
                        QStringLiteral("Error processing file %1: %2").arg(path, outcome.error));
                    continue;
                }
                // The first copy of an id in plan order wins; later copies in other folders are
                // skipped without a log line.
                if (seen.contains(outcome.law->id))
                    continue;
                seen.insert(outcome.law->id);
                debug_log::line(lcStorage(),
                                QStringLiteral("Successfully loaded and decrypted: \"%1\" from %2")
                                    .arg(outcome.law->title, path));
                result.append(std::move(*outcome.law));
            }
        }
        // Stable, so equal titles keep the scan order.
        std::stable_sort(result.begin(), result.end(), &titleLess);
        // An older load that ends after a newer one discards its list.
        if (load == latestLoad_)
            releaseLaws(std::exchange(laws_, std::move(result)));
        else
            releaseLaws(std::move(result));
    } catch (const std::exception& e) {
        // The log has the failure's own text, the screens its cause for the user.
        debug_log::failure(lcStorage(),
                           QStringLiteral("Failed to load downloaded laws: ") + errorText(e));
        // An older load's failure neither sets the message nor touches the newer outcome; laws_
        // stays as it was.
        if (load == latestLoad_)
            errorMessage_ = failure_text::of(e);
    }
    // Emitted after success and failure alike.
    emit libraryChanged();
}

// The external folder is used only when its path can be found and ensureFolder accepts it; a
// failure of the documents folder below reaches the caller.
QString DatabaseProvider::getDefaultStorageDir() {
    try {
        const QString folder = directories::externalStorageDir() + QLatin1String("/regulations");
        regulation_folder::ensureFolder(folder, false);
        return folder;
    } catch (const std::exception& e) {
        debug_log::failure(lcStorage(),
                           QStringLiteral("Failed to get external storage directory: %1. Falling "
                                          "back to internal documents.")
                               .arg(errorText(e)));
    }
    const QString folder = documentsDir_ + QLatin1String("/regulations");
    regulation_folder::ensureFolder(folder, true);
    return folder;
}

// Only a failure to find the external path falls back, so this can name the external folder where
// getDefaultStorageDir would use the documents one.
QString DatabaseProvider::defaultStorageFolder() const {
    try {
        return directories::externalStorageDir() + QLatin1String("/regulations");
    } catch (const std::exception&) {
    }
    return documentsDir_ + QLatin1String("/regulations");
}

QCoro::Task<QString> DatabaseProvider::getStorageDir() {
    // A save or delete that comes before the initialisation has read the chosen folder would
    // otherwise go to the default folder.
    co_await storagePathRead();
    if (customStoragePath_ && !isEcmaBlank(*customStoragePath_)) {
        // A copy, compared below with the setting after the check's await to find a change made
        // meanwhile.
        const QString stored = *customStoragePath_;
        const QString folder = ecmaTrim(stored);
        QFuture<QString> probing = QtConcurrent::run(&customFolderProblem, folder);
        const QString problem = co_await probing;
        if (problem.isEmpty())
            co_return folder;
        debug_log::failure(lcStorage(),
                           QStringLiteral("Failed to use custom directory %1: %2. Resetting custom "
                                          "storage path and falling back to default.")
                               .arg(stored, problem));
        // Only the setting that failed is dropped, not one chosen while it was checked.
        if (customStoragePath_ == stored) {
            customStoragePath_.reset();
            try {
                // A failed removal is swallowed; the next run reads the entry again and checks the
                // folder again.
                co_await storage_->remove(kCustomStoragePath);
            } catch (const std::exception&) {
                // The setting stays dropped for this run.
            }
            emit customStoragePathChanged();
        }
    }
    // Runs the default folder's creation synchronously on the UI thread.
    co_return getDefaultStorageDir();
}

// Order: id check before any file work, then the parse check, folder, pass phrase, the write and
// the reload; each failure is logged here and passed on to the caller.
QCoro::Task<void> DatabaseProvider::saveRegulation(QString jsonText, QString regulationId) {
    Activity activity(this);
    try {
        refuseInvalidId(regulationId);
        // A text the library could not list again is not stored.
        QFuture<QString> checking = QtConcurrent::run(&regulationTextProblem, jsonText);
        const QString notARegulation = co_await checking;
        if (!notARegulation.isEmpty())
            throw LawFormatError(notARegulation.toStdString());

        const QString folder = co_await getStorageDir();
        const QString passPhrase = co_await getEncryptionKey();
        // Example: folder "/x/regulations" and id "abc" give "/x/regulations/abc.json".
        const QString path = folder + QLatin1Char('/') + regulationId + QLatin1String(".json");
        QFuture<FileWork> writing =
            QtConcurrent::run(&encryptAndReplace, jsonText, passPhrase, path);
        const FileWork written = co_await writing;
        if (written.failed())
            throw regulation_folder::FolderError(written.logText, written.userText);
        // The reload does not throw, so once the write has succeeded the save does not fail.
        co_await loadDownloadedLaws();
    } catch (const std::exception& e) {
        debug_log::failure(lcStorage(),
                           QStringLiteral("Failed to save regulation offline: ") + errorText(e));
        throw;
    }
}

QCoro::Task<void> DatabaseProvider::deleteRegulation(QString regulationId) {
    Activity activity(this);
    try {
        // An invalid id throws before any folder is resolved or created.
        refuseInvalidId(regulationId);
        const QString folder = co_await getStorageDir();
        const QString path = folder + QLatin1Char('/') + regulationId + QLatin1String(".json");
        QFuture<FileWork> removing = QtConcurrent::run(&removeFile, path);
        const FileWork removed = co_await removing;
        if (removed.failed())
            throw regulation_folder::FolderError(removed.logText, removed.userText);
        co_await loadDownloadedLaws();
    } catch (const std::exception& e) {
        debug_log::failure(lcStorage(),
                           QStringLiteral("Failed to delete regulation: ") + errorText(e));
        throw;
    }
}

// Counted as an Activity for its whole run, the validation and the reload included.
QCoro::Task<bool> DatabaseProvider::setCustomStoragePath(std::optional<QString> path) {
    Activity activity(this);
    // The initialisation must not overwrite the new choice with the stored one.
    co_await storagePathRead();
    // Null and blank both mean the default folder.
    const bool chosen = path && !isEcmaBlank(*path);
    if (chosen) {
        // The trimmed path is checked, but the path is kept as entered; example: " /data/regs " is
        // checked as "/data/regs", and getStorageDir trims it again.
        QFuture<QString> validating = QtConcurrent::run(&chosenFolderProblem, ecmaTrim(*path));
        const QString problem = co_await validating;
        if (!problem.isEmpty()) {
            debug_log::failure(
                lcStorage(),
                QStringLiteral("Validation failed for custom path %1: %2").arg(*path, problem));
            // A refused folder returns before the setting, the signal or the secure store are
            // touched.
            co_return false;
        }
        customStoragePath_ = path;
    } else {
        customStoragePath_.reset();
    }
    emit customStoragePathChanged();
    try {
        if (customStoragePath_)
            co_await storage_->write(kCustomStoragePath, QString(*customStoragePath_));
        else
            co_await storage_->remove(kCustomStoragePath);
    } catch (const std::exception& e) {
        // A failed write is only logged: the setting holds for this run and the result is still
        // true.
        debug_log::failure(lcStorage(),
                           QStringLiteral("Failed to save customStoragePath: ") + errorText(e));
    }
    co_await loadDownloadedLaws();
    co_return true;
}

QCoro::Task<std::optional<Law>> DatabaseProvider::readStoredRegulation(QString regulationId) {
    Activity activity(this);
    // An invalid id returns before any counting, so no scan waits for it.
    if (!isValidRegulationId(regulationId))
        co_return std::nullopt;
    // Counted from here, so that a scan that gets the pass phrase at the same moment waits too.
    OwnFileRead counted(this);
    // Both secure-store reads at once: the file read waits for the later one only.
    QCoro::Task<QString> gettingKey = getEncryptionKey();
    co_await storagePathRead();
    QString passPhrase;
    try {
        passPhrase = co_await std::move(gettingKey);
    } catch (const std::exception&) {
        // The scan reports it.
        co_return std::nullopt;
    }
    // Reads the setting after storagePathRead, so a folder chosen in an earlier run is used.
    QFuture<std::optional<Law>> read =
        QtConcurrent::run(&ownFileReads_.pool, &readOwnFile, customStoragePath_.value_or(QString()),
                          documentsDir_, regulationId, passPhrase);
    co_return co_await read;
}

std::optional<QString> DatabaseProvider::getLocalUpdatedAt(const QString& regulationId) const {
    // Each id appears at most once in laws_ because the load keeps only the first copy.
    for (const Law& law : laws_)
        if (law.id == regulationId)
            return law.updatedAt;
    return std::nullopt;
}

bool DatabaseProvider::isDownloaded(const QString& regulationId) const {
    return std::any_of(laws_.cbegin(), laws_.cend(),
                       [&](const Law& law) { return law.id == regulationId; });
}
