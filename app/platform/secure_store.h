#pragma once

#include <QCoro/QCoroTask>
#include <QObject>
#include <QString>

#include <memory>
#include <optional>
#include <stdexcept>

// A failed read, write or delete of the secure store (the store cannot be opened, the key service
// refused, the disk is full, ...). "Absent" is not a failure: a read of a missing key gives
// nullopt.
class SecureStoreError : public std::runtime_error {
public:
    explicit SecureStoreError(const QString& message)
        : std::runtime_error(message.toStdString()) {}
    QString message() const { return QString::fromStdString(what()); }
};

// The per-user secure key-value store of short texts.
//
// One encrypted, integrity-checked file per user under a master key that the operating system's
// key store keeps (Secret Service on Linux, Credential Manager on Windows), or an owner-only key
// file where no key service is reachable. Operations are asynchronous and applied in the order
// they are made: a read sees every earlier write. The file is replaced atomically.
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
        QString keyServiceName = QStringLiteral("KAVOrind"); // name of the OS key-store entry
        KeyService keyService = KeyService::Automatic;
    };

    explicit SecureStore(Options options, QObject* parent = nullptr);
    ~SecureStore() override;

    // The store of the running application, in directories::appDataDir().
    static SecureStore& instance();

    // The value stored under key, or nullopt when the key is absent. Throws SecureStoreError.
    QCoro::Task<std::optional<QString>> read(QString key);
    // Stores value under key. Throws SecureStoreError.
    QCoro::Task<void> write(QString key, QString value);
    // Removes key (nothing happens when it is absent). Throws SecureStoreError.
    QCoro::Task<void> remove(QString key);

private:
    struct Impl;
    std::unique_ptr<Impl> d;
};
