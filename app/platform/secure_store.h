#pragma once

#include "utils/failure_text.h"

#include <QCoro/QCoroTask>
#include <QObject>
#include <QString>

#include <chrono>
#include <functional>
#include <memory>
#include <optional>
#include <stdexcept>

// A failed read, write or delete of the secure store (the store cannot be opened, the key service
// refused, the disk is full, ...). "Absent" is not a failure: a read of a missing key gives
// nullopt.
class SecureStoreError : public UserFailure {
public:
    explicit SecureStoreError(const QString& message)
        : UserFailure(message, failure_text::secureStore()) {}
    QString message() const { return QString::fromStdString(what()); }
};

// The per-user secure key-value store of short texts.
//
// One encrypted, integrity-checked file per user ("secure_store.dat" in Options.folder,
// AES-256-GCM) under a 32-byte master key that the operating system's key store keeps (Secret
// Service on Linux, Credential Manager on Windows), or an owner-only key file ("secure_store.key")
// where no key service is reachable, or where the one that is refuses, fails or does not answer
// in time when a new key is to be kept (a prompt of the system that is cancelled or left
// unanswered). No request to the key service is waited for longer than
// Options.keyServiceDeadline. Operations are asynchronous and applied in the order they are
// made: a read sees every earlier write. The file is replaced atomically and is owner-only, as is
// the folder.
//
// A store file that exists but cannot be opened (wrong or missing master key, damage) is never
// replaced: every operation fails with SecureStoreError and the file stays as it is. A new master
// key is made only when neither the store file nor a master key exists.
//
// Every SecureStore of one folder (in this process) shares one queue, and every operation reads
// the file afresh, so several holders of the same folder never undo each other's writes; writes,
// deletes and updates also hold a lock on the file "secure_store.lock" in the folder against
// other processes of the application (see ProcessLock). A value that is read, changed and
// written back goes through update(), which no other write can come between.
// SecureStores are used from the application's main (UI) thread; file work and cryptography run
// on a worker thread and the results come back on the main thread.
class SecureStore : public QObject {
    Q_OBJECT
public:
    enum class KeyService {
        Automatic,   // the OS key store, else the key file
        KeyFileOnly, // never ask the OS key store
        OsOnly,      // the OS key store only (fail when it is not reachable)
    };

    struct Options {
        QString folder; // where the store file (and a fallback key file) live
        QString keyServiceName = QStringLiteral("KAVOrind"); // service of the OS key-store entry
        KeyService keyService = KeyService::Automatic;
        // Tests only: every write and delete fails after the new content is written to the
        // temporary file, before it replaces the store file (as a full disk or a crash at that
        // moment would); the store file keeps its previous content.
        bool failBeforeReplaceForTesting = false;
        // The longest wait for one request to the OS key store.
        std::chrono::milliseconds keyServiceDeadline = std::chrono::seconds(30);
    };

    // Where the master key of the store is kept, once an operation has found it.
    enum class KeyPlace {
        Unknown,    // no operation has needed it yet
        KeyService, // the OS key store
        KeyFile,    // the key file, keyFilePath(folder)
    };

    explicit SecureStore(Options options, QObject* parent = nullptr);
    ~SecureStore() override;

    KeyPlace keyPlace() const;
    // The key file of this store (whether or not it is in use).
    QString keyFile() const;

    // The value stored under key, or nullopt when the key is absent. Throws SecureStoreError.
    QCoro::Task<std::optional<QString>> read(QString key);
    // Stores value under key. Throws SecureStoreError.
    QCoro::Task<void> write(QString key, QString value);
    // Removes key (nothing happens when it is absent). Throws SecureStoreError.
    QCoro::Task<void> remove(QString key);

    // What an update makes of the value under a key: the stored value (nullopt when absent) in,
    // the value to store out (nullopt: the key is removed).
    using Change = std::function<std::optional<QString>(const std::optional<QString>& stored)>;
    // Reads the value under key, applies change and stores its outcome, as one step that no
    // other operation on the store comes between, from this process or another (the step holds
    // the folder's lock). Returns the value stored afterwards. Nothing is written when the
    // outcome equals the stored value. change runs once, on the store's worker thread: it must
    // only compute from its argument and what it holds by value. Throws SecureStoreError, also
    // when change throws.
    QCoro::Task<std::optional<QString>> update(QString key, Change change);

    // The store file, the fallback key file and the name of the OS key-store entry (under
    // Options.keyServiceName) of the store in folder.
    static QString storeFilePath(const QString& folder);
    static QString keyFilePath(const QString& folder);
    static QString keyEntryName(const QString& folder);

signals:
    void keyPlaceChanged();

private:
    struct Impl;
    std::unique_ptr<Impl> d;
};
