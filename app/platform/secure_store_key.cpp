#include "platform/secure_store_key.h"

#include "platform/secure_store.h"
#include "platform/secure_store_file.h"

#include <QCoro/QCoroSignal>
#include <QDir>
#include <QFileInfo>

#ifdef Q_OS_LINUX
#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusPendingCallWatcher>
#include <QDBusPendingReply>
#endif

#include <qt6keychain/keychain.h>

#include <memory>

namespace secure_store_key {

namespace {

// Jobs and watchers are deleted through the event loop: they may still be delivering the signal
// that resumed the coroutine.
struct DeleteLater {
    void operator()(QObject* object) const { object->deleteLater(); }
};

#ifdef Q_OS_LINUX
// The names a key service answers under on the session bus.
QStringList serviceNames() {
    return {QStringLiteral("org.freedesktop.secrets"), QStringLiteral("org.kde.kwalletd6"),
            QStringLiteral("org.kde.kwalletd5")};
}

QCoro::Task<QDBusMessage> busCall(QString method, QVariantList arguments) {
    QDBusMessage call = QDBusMessage::createMethodCall(
        QStringLiteral("org.freedesktop.DBus"), QStringLiteral("/org/freedesktop/DBus"),
        QStringLiteral("org.freedesktop.DBus"), method);
    call.setArguments(arguments);
    std::unique_ptr<QDBusPendingCallWatcher, DeleteLater> watcher(
        new QDBusPendingCallWatcher(QDBusConnection::sessionBus().asyncCall(call)));
    co_await qCoro(watcher.get(), &QDBusPendingCallWatcher::finished);
    co_return watcher->reply();
}

bool sessionBusConfigured() {
    // Without an address the bus library would launch a new bus (on X11); a key service there
    // would know nothing of the user's keys, and its unlock prompt could wait forever.
    if (!qEnvironmentVariableIsEmpty("DBUS_SESSION_BUS_ADDRESS"))
        return true;
    const QString runtime = qEnvironmentVariable("XDG_RUNTIME_DIR");
    return !runtime.isEmpty() && QFileInfo::exists(runtime + QStringLiteral("/bus"));
}
#endif

// The job is deleted by its owner here, after its result has been read.
void keepUntilRead(QKeychain::Job* job) {
    job->setAutoDelete(false);
}

// Waits for the job until deadline; false when it has not finished by then.
QCoro::Task<bool> finishedBy(QKeychain::Job* job, std::chrono::milliseconds deadline) {
    const auto finished = co_await qCoro(job, &QKeychain::Job::finished, deadline);
    co_return finished.has_value();
}

// A job that is not waited for any longer goes once it finishes (the key service may still
// answer it; a prompt may still be on the screen).
void abandon(QKeychain::Job* job) {
    QObject::connect(job, &QKeychain::Job::finished, job, &QObject::deleteLater);
}

QString noAnswer(std::chrono::milliseconds deadline) {
    return QStringLiteral("the key service did not answer within %1 s (a prompt nobody answered?)")
        .arg(std::chrono::duration_cast<std::chrono::seconds>(deadline).count());
}

} // namespace

QCoro::Task<bool> keyServiceReachable() {
#ifdef Q_OS_LINUX
    if (!sessionBusConfigured() || !QDBusConnection::sessionBus().isConnected())
        co_return false;
    const QStringList names = serviceNames();
    for (const QString& name : names) {
        QVariantList arguments;
        arguments.append(name);
        const QDBusMessage reply =
            co_await busCall(QStringLiteral("NameHasOwner"), std::move(arguments));
        if (reply.type() == QDBusMessage::ReplyMessage && reply.arguments().value(0).toBool())
            co_return true;
    }
    const QDBusMessage reply =
        co_await busCall(QStringLiteral("ListActivatableNames"), QVariantList());
    if (reply.type() != QDBusMessage::ReplyMessage)
        co_return false;
    const QStringList activatable = reply.arguments().value(0).toStringList();
    for (const QString& name : names)
        if (activatable.contains(name))
            co_return true;
    co_return false;
#else
    co_return true;
#endif
}

QCoro::Task<EntryRead> readEntry(QString service, QString entry,
                                 std::chrono::milliseconds deadline) {
    std::unique_ptr<QKeychain::ReadPasswordJob, DeleteLater> job(
        new QKeychain::ReadPasswordJob(service));
    keepUntilRead(job.get());
    job->setKey(entry);
    job->start();
    EntryRead result;
    if (!co_await finishedBy(job.get(), deadline)) {
        abandon(job.release());
        result.status = EntryRead::Status::failed;
        result.error = noAnswer(deadline);
        co_return result;
    }
    switch (job->error()) {
    case QKeychain::NoError:
        result.status = EntryRead::Status::found;
        result.data = job->binaryData();
        break;
    case QKeychain::EntryNotFound:
        result.status = EntryRead::Status::notFound;
        break;
    default:
        result.status = EntryRead::Status::failed;
        result.error = job->errorString();
        break;
    }
    co_return result;
}

QCoro::Task<void> writeEntry(QString service, QString entry, QByteArray data,
                             std::chrono::milliseconds deadline) {
    std::unique_ptr<QKeychain::WritePasswordJob, DeleteLater> job(
        new QKeychain::WritePasswordJob(service));
    keepUntilRead(job.get());
    job->setKey(entry);
    job->setBinaryData(data);
    job->start();
    if (!co_await finishedBy(job.get(), deadline)) {
        abandon(job.release());
        throw SecureStoreError(
            QStringLiteral("A new master key for the secure store could not be saved in the OS key "
                           "store: %1")
                .arg(noAnswer(deadline)));
    }
    if (job->error() != QKeychain::NoError)
        throw SecureStoreError(
            QStringLiteral("A new master key for the secure store could not be saved in the OS key "
                           "store: %1")
                .arg(job->errorString()));
}

std::optional<QByteArray> readKeyFile(const QString& path) {
    std::optional<QByteArray> key;
    try {
        key = secure_store_file::readIfExists(path);
    } catch (const SecureStoreError&) {
        throw SecureStoreError(QStringLiteral("Secure store key file %1 cannot be read.")
                                   .arg(QDir::toNativeSeparators(path)));
    }
    if (key && key->size() != secure_store_file::masterKeySize)
        throw SecureStoreError(QStringLiteral("Secure store key file %1 is damaged.")
                                   .arg(QDir::toNativeSeparators(path)));
    return key;
}

void writeKeyFile(const QString& path, const QByteArray& key) {
    secure_store_file::writeAtomically(path, key);
}

} // namespace secure_store_key
