#include "links/single_instance.h"

#include "links/instance_owner.h"
#include "platform/local_peer.h"
#include "platform/process_lock.h"
#include "utils/debug_log.h"

#include <QCoro/QCoroFuture>
#include <QCoro/QCoroTimer>
#include <QCryptographicHash>
#include <QDeadlineTimer>
#include <QDir>
#include <QFileInfo>
#include <QLocalSocket>
#include <QtConcurrent/QtConcurrentRun>

#ifdef Q_OS_UNIX
#include <unistd.h>
#endif

namespace single_instance {

namespace {

QString canonicalFolder(const QString& dataDir) {
    const QFileInfo info(dataDir);
    const QString canonical = info.canonicalFilePath();
    return canonical.isEmpty() ? QDir::cleanPath(info.absoluteFilePath()) : canonical;
}

// Who runs the program: two users never share an owner, even of one folder.
QString userKey() {
#ifdef Q_OS_UNIX
    return QString::number(::getuid());
#else
    return qEnvironmentVariable("USERNAME");
#endif
}

// Sends line and waits for the owner's answer line, with the socket's own blocking waits (on a
// worker thread).
bool sendAndWait(const QString& socket, const QByteArray& line, int timeoutMs) {
    QLocalSocket connection;
    connection.connectToServer(socket);
    if (!connection.waitForConnected(timeoutMs))
        return false;
    // A socket of that name made by another user (possible where it lies in the shared temporary
    // folder) is no owner: the link is not handed to it.
    if (!local_peer::isSameUser(connection.socketDescriptor())) {
        debug_log::failure(lcLinks(), QStringLiteral("The program listening on %1 runs as "
                                                     "another user; nothing was sent to it")
                                          .arg(socket));
        return false;
    }
    const QDeadlineTimer deadline(timeoutMs);
    connection.write(line);
    QByteArray answer;
    while (!answer.contains('\n')) {
        const int left = int(deadline.remainingTime());
        if (left <= 0)
            return false;
        if (connection.bytesToWrite() > 0) {
            if (!connection.waitForBytesWritten(left))
                return false;
            continue;
        }
        const bool more = connection.waitForReadyRead(left);
        // The owner closes the connection right after its answer: what came before stays.
        answer += connection.readAll();
        if (!more && !answer.contains('\n'))
            return false;
    }
    return answer.left(answer.indexOf('\n') + 1) == InstanceRequest::acceptedAnswer();
}

Claim failed(QString message) {
    Claim claim;
    claim.outcome = Claim::Outcome::Failed;
    claim.failure = std::move(message);
    return claim;
}

} // namespace

Names namesFor(const QString& dataDir) {
    const QString folder = canonicalFolder(dataDir);
    const QByteArray digest =
        QCryptographicHash::hash((userKey() + u'\n' + folder).toUtf8(), QCryptographicHash::Sha256)
            .toHex()
            .left(32);
    const QString name = QStringLiteral("kavorind-") + QString::fromLatin1(digest);
    Names names{name, QDir(folder).filePath(QStringLiteral("instance.lock"))};
#ifdef Q_OS_UNIX
    // In the user's own runtime folder where the system has one (no one else can make a socket
    // there), found by the user alone so that every start finds the same, whatever its
    // environment; otherwise the toolkit puts the socket into the temporary folder.
    const QFileInfo runtime(QStringLiteral("/run/user/") + userKey());
    if (runtime.isDir() && runtime.ownerId() == ::getuid())
        names.socket = runtime.absoluteFilePath() + u'/' + name;
#endif
    return names;
}

QCoro::Task<bool> handOver(QString socket, InstanceRequest request,
                           std::chrono::milliseconds timeout) {
    const QByteArray line = request.encode();
    const int timeoutMs = int(timeout.count());
    QFuture<bool> sending = QtConcurrent::run(
        [socket, line, timeoutMs] { return sendAndWait(socket, line, timeoutMs); });
    co_return co_await sending;
}

QCoro::Task<Claim> claim(QString dataDir, InstanceRequest request, Timing timing) {
    const Names names = namesFor(dataDir);
    const QDeadlineTimer deadline(timing.giveUpAfter);
    for (;;) {
        // Named: g++ 12 destroys an aggregate temporary of a co_await expression twice.
        QCoro::Task<bool> attempt = handOver(names.socket, request, timing.answerTimeout);
        const bool accepted = co_await std::move(attempt);
        if (accepted) {
            debug_log::line(lcLinks(),
                            request.link
                                ? QStringLiteral("Handed the link over to the program that runs "
                                                 "for this data folder")
                                : QStringLiteral("Asked the program that runs for this data "
                                                 "folder to come to the front"));
            Claim handedOver;
            handedOver.outcome = Claim::Outcome::HandedOver;
            co_return handedOver;
        }

        std::unique_ptr<ProcessLock> lock;
        QString lockFailure;
        try {
            lock = ProcessLock::tryLock(names.lockFile);
        } catch (const ProcessLockError& e) {
            lockFailure = e.message();
        }
        if (!lockFailure.isEmpty())
            co_return failed(QStringLiteral("Folder data KAVOrind %1 tidak dapat dipakai (%2).")
                                 .arg(QDir::toNativeSeparators(dataDir), lockFailure));
        if (lock) {
            Claim owner;
            owner.outcome = Claim::Outcome::Owner;
            owner.owner = std::make_unique<InstanceOwner>(std::move(lock), names.socket,
                                                          timing.answerTimeout);
            co_return owner;
        }
        // The lock is held: its owner is starting and listens soon, or it no longer answers.
        if (deadline.hasExpired())
            co_return failed(QStringLiteral(
                "KAVOrind sudah berjalan untuk folder data ini, tetapi tidak menjawab. Tutup "
                "KAVOrind yang sedang berjalan, lalu coba lagi."));
        co_await QCoro::sleepFor(timing.retry);
    }
}

} // namespace single_instance
