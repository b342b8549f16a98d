#include "platform/secure_store.h"

#include "platform/process_lock.h"
#include "platform/secure_store_file.h"
#include "platform/secure_store_key.h"
#include "utils/debug_log.h"
#include "utils/json_text.h"

#include <QCoreApplication>
#include <QCoro/QCoroFuture>
#include <QCoro/QCoroTimer>
#include <QDeadlineTimer>
#include <QDir>
#include <QFileInfo>
#include <QPointer>
#include <QThreadPool>
#include <QtConcurrent/QtConcurrentRun>

#include <openssl/crypto.h>

#include <chrono>
#include <coroutine>
#include <deque>
#include <exception>
#include <functional>
#include <map>
#include <mutex>
#include <utility>

using secure_store_file::KeySource;

namespace {

using namespace std::chrono_literals;

const QString storeFileName = QStringLiteral("secure_store.dat");
const QString keyFileName = QStringLiteral("secure_store.key");
const QString lockFileName = QStringLiteral("secure_store.lock");

// How long a write waits for another process that holds the folder's lock, and how often it
// looks again. Operations take milliseconds; the wait covers a prompt of the key service in the
// other process (which waits for it no longer than its deadline, 30 s by default).
constexpr auto lockWait = 40s;
constexpr auto lockRetry = 20ms;

QString absoluteFolder(const QString& folder) {
    return QDir::cleanPath(QFileInfo(folder).absoluteFilePath());
}

QString native(const QString& path) {
    return QDir::toNativeSeparators(path);
}

// The operations on one folder, from every SecureStore of that folder in this process: one runs
// at a time, the others wait in the order they were made.
struct FolderState {
    QString folder;
    QString storePath;
    QString keyPath;
    QString lockPath;
    bool busy = false;
    std::deque<std::coroutine_handle<>> waiting;
};

// The right of one operation to run; handed to the next waiting operation when it ends.
class Turn {
public:
    explicit Turn(std::shared_ptr<FolderState> folder)
        : folder_(std::move(folder)) {}
    Turn(Turn&& other) noexcept = default;
    Turn(const Turn&) = delete;
    Turn& operator=(const Turn&) = delete;
    Turn& operator=(Turn&&) = delete;
    ~Turn() {
        if (!folder_)
            return;
        if (folder_->waiting.empty()) {
            folder_->busy = false;
            return;
        }
        // The folder stays busy: the turn passes to the next operation, which resumes from the
        // event loop rather than inside the one that is ending.
        const std::coroutine_handle<> next = folder_->waiting.front();
        folder_->waiting.pop_front();
        if (QCoreApplication* app = QCoreApplication::instance())
            QMetaObject::invokeMethod(
                app, [next] { next.resume(); }, Qt::QueuedConnection);
        else
            next.resume();
    }

private:
    std::shared_ptr<FolderState> folder_;
};

struct TurnAwaiter {
    std::shared_ptr<FolderState> folder;
    bool await_ready() noexcept {
        if (folder->busy)
            return false;
        folder->busy = true;
        return true;
    }
    void await_suspend(std::coroutine_handle<> waiter) { folder->waiting.push_back(waiter); }
    Turn await_resume() noexcept { return Turn(folder); }
};

std::shared_ptr<FolderState> folderState(const QString& folder) {
    static std::mutex mutex;
    static std::map<QString, std::weak_ptr<FolderState>> states;
    const std::lock_guard<std::mutex> guard(mutex);
    std::erase_if(states, [](const auto& entry) { return entry.second.expired(); });
    std::weak_ptr<FolderState>& slot = states[folder];
    std::shared_ptr<FolderState> state = slot.lock();
    if (!state) {
        state = std::make_shared<FolderState>();
        state->folder = folder;
        state->storePath = folder + QLatin1Char('/') + storeFileName;
        state->keyPath = folder + QLatin1Char('/') + keyFileName;
        state->lockPath = folder + QLatin1Char('/') + lockFileName;
        slot = state;
    }
    return state;
}

struct MasterKey {
    KeySource source = KeySource::osKeyStore;
    QByteArray bytes;
};

// What one SecureStore knows; shared with its running operations, which finish even when the
// SecureStore object goes away first.
struct StoreState {
    SecureStore::Options options;
    std::shared_ptr<FolderState> folder;
    QString entry;                // the OS key-store entry of the master key
    std::optional<MasterKey> key; // once found
    // Tells the SecureStore (while it lives) where the key was found; on the main thread.
    std::function<void(KeySource)> keyFound;
};

enum class Kind { read, write, remove, update };

// One operation on a key: the value of a write, the change of an update.
struct Operation {
    Kind kind = Kind::read;
    QString name;
    QString value;
    SecureStore::Change change;
};

// File work and cryptography run here, one task at a time.
QThreadPool& workerPool() {
    static QThreadPool pool;
    static std::once_flag once;
    std::call_once(once, [] { pool.setMaxThreadCount(1); });
    return pool;
}

struct WorkResult {
    std::optional<QByteArray> content; // of the store file, when it exists
    std::optional<QString> value;      // of a read
    QString error;
};

// Starts work on the worker thread. (Awaited as a named future: g++ 12 destroys a lambda that is
// a temporary of a co_await expression twice.)
QFuture<WorkResult> startWork(std::function<WorkResult()> work) {
    return QtConcurrent::run(&workerPool(), [work = std::move(work)] {
        WorkResult result;
        try {
            result = work();
        } catch (const SecureStoreError& e) {
            result.error = e.message();
        } catch (const std::exception& e) {
            result.error =
                QStringLiteral("Secure store failure: %1").arg(QString::fromUtf8(e.what()));
        }
        // The thread belongs to a pool: free OpenSSL's per-thread state after every task.
        OPENSSL_thread_stop();
        return result;
    });
}

WorkResult readStoreFile(const QString& path) {
    WorkResult result;
    result.content = secure_store_file::readIfExists(path);
    return result;
}

WorkResult apply(const std::optional<QByteArray>& content, const MasterKey& key,
                 const Operation& op, const QString& path, bool failBeforeReplace) {
    WorkResult result;
    boost::json::object values;
    if (content)
        values = secure_store_file::decrypt(*content, key.bytes, path);
    const boost::json::string jsonName = json_text::toJson(op.name);
    const auto it = values.find(jsonName);
    switch (op.kind) {
    case Kind::read:
        if (it != values.end())
            result.value = json_text::toQString(it->value().get_string());
        return result;
    case Kind::write: {
        boost::json::string jsonValue = json_text::toJson(op.value);
        if (it != values.end() && it->value().get_string() == jsonValue)
            return result;
        values[jsonName] = std::move(jsonValue);
        break;
    }
    case Kind::remove:
        if (it == values.end())
            return result;
        values.erase(it);
        break;
    case Kind::update: {
        std::optional<QString> current;
        if (it != values.end())
            current = json_text::toQString(it->value().get_string());
        result.value = op.change(current);
        if (result.value == current)
            return result;
        if (result.value)
            values[jsonName] = json_text::toJson(*result.value);
        else
            values.erase(it);
        break;
    }
    }
    secure_store_file::writeAtomically(
        path, secure_store_file::encrypt(values, key.source, key.bytes), failBeforeReplace);
    return result;
}

QString cannotOpen(const StoreState& store, const QString& reason) {
    return QStringLiteral("Secure store file %1 cannot be opened: %2. It was left unchanged.")
        .arg(native(store.folder->storePath), reason);
}

// The one line an automatic store writes when its master key is (or becomes) the key file's;
// refusal: why the key service that is there did not keep a new key.
void logKeyFile(const StoreState& store, bool noKeyService, const QString& refusal = {}) {
    const QString path = native(store.folder->keyPath);
    if (!refusal.isEmpty())
        debug_log::line(lcStore(), QStringLiteral("Secure store: the key service did not keep the "
                                                  "master key (%1), so it is kept in the key file "
                                                  "%2")
                                       .arg(refusal, path));
    else
        debug_log::line(lcStore(),
                        noKeyService ? QStringLiteral("Secure store: no key service reachable, the "
                                                      "master key is kept in the key file %1")
                                           .arg(path)
                                     : QStringLiteral("Secure store: the master key is kept in the "
                                                      "key file %1")
                                           .arg(path));
}

// The key in the key file, made when there is none yet (there is no store file either).
MasterKey keyFileKey(const StoreState& store) {
    std::optional<QByteArray> bytes = secure_store_key::readKeyFile(store.folder->keyPath);
    if (!bytes) {
        bytes = secure_store_file::newMasterKey();
        secure_store_key::writeKeyFile(store.folder->keyPath, *bytes);
    }
    return MasterKey{KeySource::keyFile, *bytes};
}

// The key in the OS key store, made when there is none yet (there is no store file either).
QCoro::Task<MasterKey> osKey(std::shared_ptr<StoreState> store) {
    const secure_store_key::EntryRead read = co_await secure_store_key::readEntry(
        store->options.keyServiceName, store->entry, store->options.keyServiceDeadline);
    switch (read.status) {
    case secure_store_key::EntryRead::Status::found:
        if (read.data.size() != secure_store_file::masterKeySize)
            throw SecureStoreError(QStringLiteral(
                "The master key of the secure store in the OS key store is damaged."));
        co_return MasterKey{KeySource::osKeyStore, read.data};
    case secure_store_key::EntryRead::Status::notFound:
        break;
    case secure_store_key::EntryRead::Status::failed:
        throw SecureStoreError(
            QStringLiteral("The master key of the secure store cannot be read from the OS key "
                           "store: %1")
                .arg(read.error));
    }
    MasterKey key{KeySource::osKeyStore, secure_store_file::newMasterKey()};
    co_await secure_store_key::writeEntry(store->options.keyServiceName, store->entry, key.bytes,
                                          store->options.keyServiceDeadline);
    co_return key;
}

// The key of an existing store file, from where its header says it is kept. Never makes one.
QCoro::Task<MasterKey> keyOfStoreFile(std::shared_ptr<StoreState> store, KeySource source) {
    const SecureStore::KeyService mode = store->options.keyService;
    if (source == KeySource::keyFile) {
        if (mode == SecureStore::KeyService::OsOnly)
            throw SecureStoreError(cannotOpen(
                *store, QStringLiteral("its master key is in the key file %1, and this store uses "
                                       "only the OS key store")
                            .arg(native(store->folder->keyPath))));
        const std::optional<QByteArray> bytes =
            secure_store_key::readKeyFile(store->folder->keyPath);
        if (!bytes)
            throw SecureStoreError(cannotOpen(
                *store,
                QStringLiteral("its key file %1 is missing").arg(native(store->folder->keyPath))));
        if (mode == SecureStore::KeyService::Automatic)
            logKeyFile(*store, false);
        co_return MasterKey{KeySource::keyFile, *bytes};
    }

    if (mode == SecureStore::KeyService::KeyFileOnly)
        throw SecureStoreError(cannotOpen(
            *store, QStringLiteral("its master key is in the OS key store, which this store does "
                                   "not use")));
    if (!co_await secure_store_key::keyServiceReachable())
        throw SecureStoreError(cannotOpen(
            *store, QStringLiteral("its master key is in the OS key store, and no key service is "
                                   "reachable")));
    const secure_store_key::EntryRead read = co_await secure_store_key::readEntry(
        store->options.keyServiceName, store->entry, store->options.keyServiceDeadline);
    switch (read.status) {
    case secure_store_key::EntryRead::Status::found:
        break;
    case secure_store_key::EntryRead::Status::notFound:
        // Also the answer of a locked keyring: the file exists, so its key must exist somewhere.
        throw SecureStoreError(cannotOpen(
            *store, QStringLiteral("its master key was not found in the OS key store (the keyring "
                                   "may be locked)")));
    case secure_store_key::EntryRead::Status::failed:
        throw SecureStoreError(
            cannotOpen(*store, QStringLiteral("the OS key store failed: %1").arg(read.error)));
    }
    if (read.data.size() != secure_store_file::masterKeySize)
        throw SecureStoreError(
            cannotOpen(*store, QStringLiteral("its master key in the OS key store is damaged")));
    co_return MasterKey{KeySource::osKeyStore, read.data};
}

// The key for a store file that does not exist yet: the one a previous run made, else a new one.
QCoro::Task<MasterKey> keyForNewStoreFile(std::shared_ptr<StoreState> store) {
    switch (store->options.keyService) {
    case SecureStore::KeyService::KeyFileOnly:
        co_return keyFileKey(*store);
    case SecureStore::KeyService::Automatic: {
        // A key file is only ever made when no key service was reachable, or the one there did
        // not keep a new key; it stays in use.
        if (QFileInfo::exists(store->folder->keyPath)) {
            MasterKey key = keyFileKey(*store);
            logKeyFile(*store, false);
            co_return key;
        }
        const bool reachable = co_await secure_store_key::keyServiceReachable();
        if (!reachable) {
            MasterKey key = keyFileKey(*store);
            logKeyFile(*store, true);
            co_return key;
        }
        // No store file depends on a key yet: one that the key service will not keep (it
        // refuses, fails, or its prompt is cancelled or left unanswered) goes to the key file.
        std::optional<MasterKey> key;
        QString refusal;
        try {
            key = co_await osKey(store);
        } catch (const SecureStoreError& e) {
            refusal = e.message();
        }
        if (key)
            co_return *key;
        MasterKey fileKey = keyFileKey(*store);
        logKeyFile(*store, false, refusal);
        co_return fileKey;
    }
    case SecureStore::KeyService::OsOnly:
        if (!co_await secure_store_key::keyServiceReachable())
            throw SecureStoreError(
                QStringLiteral("The secure store cannot be used: no OS key service is reachable."));
        co_return co_await osKey(store);
    }
    throw SecureStoreError(QStringLiteral("The secure store has an unknown key service setting."));
}

QCoro::Task<MasterKey> findMasterKey(std::shared_ptr<StoreState> store,
                                     std::optional<KeySource> fileSource) {
    // A copy: QCoro 0.8 moves from a non-const lvalue that is co_returned.
    if (fileSource && store->key && store->key->source == *fileSource)
        co_return MasterKey(*store->key);
    // A new store file always looks the key up again: its key file or entry may have been
    // removed along with the old store file, and a file under a key kept nowhere is lost.
    // (No co_await inside a conditional expression: g++ 12 destroys its temporaries twice.)
    std::optional<MasterKey> key;
    if (fileSource)
        key = co_await keyOfStoreFile(store, *fileSource);
    else
        key = co_await keyForNewStoreFile(store);
    store->key = key;
    if (store->keyFound)
        store->keyFound(key->source);
    co_return *key;
}

// Takes the folder's lock against other processes, waiting without blocking the event loop while
// another process holds it.
QCoro::Task<std::unique_ptr<ProcessLock>> lockFolder(std::shared_ptr<FolderState> folder) {
    const QDeadlineTimer deadline(lockWait);
    for (;;) {
        std::unique_ptr<ProcessLock> lock;
        try {
            lock = ProcessLock::tryLock(folder->lockPath);
        } catch (const ProcessLockError& e) {
            throw SecureStoreError(QStringLiteral("Secure store ") + e.message());
        }
        if (lock)
            co_return lock;
        if (deadline.hasExpired())
            throw SecureStoreError(
                QStringLiteral(
                    "The secure store in %1 is in use by another program (lock file %2).")
                    .arg(native(folder->folder), native(folder->lockPath)));
        co_await QCoro::sleepFor(lockRetry);
    }
}

QCoro::Task<std::optional<QString>> perform(std::shared_ptr<StoreState> store, Operation op) {
    const std::shared_ptr<FolderState> folder = store->folder;
    // Named: g++ 12 destroys an aggregate temporary of a co_await expression twice.
    TurnAwaiter nextTurn{folder};
    const Turn turn = co_await nextTurn;

    std::unique_ptr<ProcessLock> processLock;
    if (op.kind != Kind::read) {
        // Reads need no lock: the file is only ever replaced whole, by a rename.
        secure_store_file::makeOwnerOnlyFolder(folder->folder);
        processLock = co_await lockFolder(folder);
    }

    const QString storePath = folder->storePath;
    const QFuture<WorkResult> reading = startWork([storePath] { return readStoreFile(storePath); });
    WorkResult snapshot = co_await reading;
    if (!snapshot.error.isEmpty())
        throw SecureStoreError(snapshot.error);

    std::optional<QString> updated;
    if (!snapshot.content && op.kind == Kind::update) {
        // No store yet: what the change makes of an absent value decides whether one is made.
        const QFuture<WorkResult> changing = startWork([change = op.change] {
            WorkResult result;
            result.value = change(std::nullopt);
            return result;
        });
        const WorkResult changed = co_await changing;
        if (!changed.error.isEmpty())
            throw SecureStoreError(changed.error);
        if (!changed.value)
            co_return std::nullopt;
        updated = changed.value;
        op = Operation{Kind::write, op.name, *changed.value, {}};
    }
    if (!snapshot.content && op.kind != Kind::write)
        co_return std::nullopt;

    std::optional<KeySource> source;
    if (snapshot.content)
        source = secure_store_file::readHeader(*snapshot.content, storePath).source;
    const MasterKey key = co_await findMasterKey(store, source);

    const bool failBeforeReplace = store->options.failBeforeReplaceForTesting;
    const QFuture<WorkResult> applying =
        startWork([content = std::move(snapshot.content), key, op, storePath, failBeforeReplace] {
            return apply(content, key, op, storePath, failBeforeReplace);
        });
    const WorkResult result = co_await applying;
    if (!result.error.isEmpty())
        throw SecureStoreError(result.error);
    co_return updated ? updated : result.value;
}

} // namespace

struct SecureStore::Impl {
    std::shared_ptr<StoreState> state;
    KeyPlace place = KeyPlace::Unknown;
};

SecureStore::SecureStore(Options options, QObject* parent)
    : QObject(parent)
    , d(std::make_unique<Impl>()) {
    auto state = std::make_shared<StoreState>();
    const QString folder = absoluteFolder(options.folder);
    state->folder = folderState(folder);
    state->entry = keyEntryName(folder);
    state->options = std::move(options);
    state->keyFound = [self = QPointer<SecureStore>(this)](KeySource source) {
        if (!self)
            return;
        const KeyPlace place =
            source == KeySource::keyFile ? KeyPlace::KeyFile : KeyPlace::KeyService;
        if (std::exchange(self->d->place, place) != place)
            emit self->keyPlaceChanged();
    };
    d->state = std::move(state);
}

SecureStore::KeyPlace SecureStore::keyPlace() const {
    return d->place;
}

QString SecureStore::keyFile() const {
    return d->state->folder->keyPath;
}

SecureStore::~SecureStore() = default;

// (The operation is named: g++ 12 destroys an aggregate temporary of a co_await expression twice.)
QCoro::Task<std::optional<QString>> SecureStore::read(QString key) {
    Operation op{Kind::read, std::move(key), QString(), {}};
    co_return co_await perform(d->state, std::move(op));
}

QCoro::Task<void> SecureStore::write(QString key, QString value) {
    Operation op{Kind::write, std::move(key), std::move(value), {}};
    co_await perform(d->state, std::move(op));
}

QCoro::Task<void> SecureStore::remove(QString key) {
    Operation op{Kind::remove, std::move(key), QString(), {}};
    co_await perform(d->state, std::move(op));
}

QCoro::Task<std::optional<QString>> SecureStore::update(QString key, Change change) {
    Operation op{Kind::update, std::move(key), QString(), std::move(change)};
    co_return co_await perform(d->state, std::move(op));
}

QString SecureStore::storeFilePath(const QString& folder) {
    return absoluteFolder(folder) + QLatin1Char('/') + storeFileName;
}

QString SecureStore::keyFilePath(const QString& folder) {
    return absoluteFolder(folder) + QLatin1Char('/') + keyFileName;
}

QString SecureStore::keyEntryName(const QString& folder) {
    return QStringLiteral("secure_store:") + absoluteFolder(folder);
}
