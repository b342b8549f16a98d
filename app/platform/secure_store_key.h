#pragma once

#include <QByteArray>
#include <QCoro/QCoroTask>
#include <QString>

#include <chrono>
#include <optional>

// Where the secure store's master key lives: an entry of the operating system's key store
// (through QtKeychain's asynchronous jobs) or an owner-only key file. The tasks run on the calling
// thread's event loop and never block it.
namespace secure_store_key {

// Whether an OS key service can be asked. On Linux that is a session bus on which a Secret Service
// (or KWallet) runs or can be started; without a session bus nothing is started. Elsewhere the
// key store is part of the system and always reachable.
QCoro::Task<bool> keyServiceReachable();

struct EntryRead {
    enum class Status { found, notFound, failed };
    Status status = Status::failed;
    QByteArray data; // when found
    QString error;   // when failed: the key service's own text
};

// Reads the entry from the OS key store. A locked keyring also answers notFound. A key service
// that has not answered within deadline (a prompt of the system that nobody answers) gives
// failed; its request goes on without being waited for.
QCoro::Task<EntryRead> readEntry(QString service, QString entry,
                                 std::chrono::milliseconds deadline);

// Stores data under the entry. Throws SecureStoreError, also when the key service refuses (a
// prompt of the system cancelled) or has not answered within deadline.
QCoro::Task<void> writeEntry(QString service, QString entry, QByteArray data,
                             std::chrono::milliseconds deadline);

// The key in the key file at path, or nullopt when there is no such file. Throws SecureStoreError
// when the file cannot be read or does not hold a key.
std::optional<QByteArray> readKeyFile(const QString& path);

// Writes key to a new owner-only key file at path. Throws SecureStoreError.
void writeKeyFile(const QString& path, const QByteArray& key);

} // namespace secure_store_key
