#include "links/single_instance.h"

#include "links/instance_owner.h"
#include "platform/local_peer.h"
#include "platform/process_lock.h"
#include "utils/debug_log.h"
#include "utils/failure_text.h"

#include <QCoro/QCoroFuture>
#include <QCoro/QCoroTimer>
#include <QCryptographicHash>
#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLocalSocket>
#include <QtConcurrent/QtConcurrentRun>

#ifdef Q_OS_UNIX
#include <cerrno>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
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

#ifdef Q_OS_UNIX

// Why no one but the user can make a socket in folder, or why that is not sure (empty: sure).
// With maySettle, a missing folder is made owner-only, and one of the user's own that others may
// enter is made so.
QString notOwnFolder(const QString& folder, bool maySettle) {
    const QByteArray path = QFile::encodeName(folder);
    if (maySettle && ::mkdir(path.constData(), S_IRWXU) != 0 && errno != EEXIST)
        return QStringLiteral("folder %1 tidak dapat dibuat").arg(folder);
    struct stat info {};
    if (::lstat(path.constData(), &info) != 0)
        return QStringLiteral("folder %1 tidak ada").arg(folder);
    if (!S_ISDIR(info.st_mode))
        return QStringLiteral("%1 bukan folder").arg(folder);
    if (info.st_uid != ::getuid())
        return QStringLiteral("folder %1 milik pengguna lain").arg(folder);
    if ((info.st_mode & (S_IWGRP | S_IWOTH)) == 0)
        return QString();
    // Only a folder that is the user's own can be taken back; what others may have put there
    // meanwhile is no owner (the peer's user is checked) and the owner replaces it.
    if (maySettle && ::chmod(path.constData(), S_IRWXU) == 0)
        return QString();
    return QStringLiteral("pengguna lain dapat menulis di folder %1").arg(folder);
}

// Whether path fits a Unix socket's address.
bool fitsSocketAddress(const QString& path) {
    return QFile::encodeName(path).size() < qsizetype(sizeof(sockaddr_un::sun_path));
}

#endif

// Sends line and waits for the owner's answer line, with the socket's own blocking waits (on a
// worker thread).
HandOver sendAndWait(const QString& socket, const QByteArray& line, int timeoutMs) {
    QLocalSocket connection;
    connection.connectToServer(socket);
    if (!connection.waitForConnected(timeoutMs))
        return HandOver::NoOwner;
    // A socket of that name made by another user is no owner: the link is not handed to it.
    if (!local_peer::isSameUser(connection.socketDescriptor())) {
        debug_log::failure(lcLinks(), QStringLiteral("The program listening on %1 runs as "
                                                     "another user; nothing was sent to it")
                                          .arg(socket));
        return HandOver::OtherUser;
    }
    if (line.size() > InstanceRequest::kMaxLine + 1)
        return HandOver::TooLong;
    const QDeadlineTimer deadline(timeoutMs);
    connection.write(line);
    QByteArray answer;
    while (!answer.contains('\n')) {
        const int left = int(deadline.remainingTime());
        if (left <= 0)
            return HandOver::NoAnswer;
        if (connection.bytesToWrite() > 0) {
            if (!connection.waitForBytesWritten(left))
                return connection.state() == QLocalSocket::ConnectedState ? HandOver::NoAnswer
                                                                          : HandOver::Refused;
            continue;
        }
        const bool more = connection.waitForReadyRead(left);
        // The owner closes the connection right after its answer: what came before stays.
        answer += connection.readAll();
        if (!more && !answer.contains('\n'))
            return connection.state() == QLocalSocket::ConnectedState ? HandOver::NoAnswer
                                                                      : HandOver::Refused;
    }
    return answer.left(answer.indexOf('\n') + 1) == InstanceRequest::acceptedAnswer()
               ? HandOver::Accepted
               : HandOver::Refused;
}

Claim failed(QString message) {
    Claim claim;
    claim.outcome = Claim::Outcome::Failed;
    claim.failure = std::move(message);
    return claim;
}

// What the user reads when the running program cannot take the request, and what is lost.
QString unreachable(const QString& why, const InstanceRequest& request) {
    QString text = why;
    if (request.link) {
        QString link = request.link->toDisplayString();
        if (link.size() > 200)
            link = link.left(200) + QStringLiteral("…");
        text += QStringLiteral("\n\nTautan ini belum dibuka: ") + link;
    }
    return text;
}

QString notAnswering(const Names& names) {
    QString text = QStringLiteral("KAVOrind sudah berjalan untuk folder data ini, tetapi tidak "
                                  "menjawab. Tutup KAVOrind yang sedang berjalan, lalu coba lagi.");
    if (names.socket.isEmpty())
        text +=
            QStringLiteral(" (KAVOrind tidak dapat dihubungi: ") + names.problem + QLatin1Char(')');
    return text;
}

} // namespace

Names namesFor(const QString& dataDir) {
    const QString folder = canonicalFolder(dataDir);
    const QByteArray digest =
        QCryptographicHash::hash((userKey() + u'\n' + folder).toUtf8(), QCryptographicHash::Sha256)
            .toHex()
            .left(32);
    const QString name = QStringLiteral("kavorind-") + QString::fromLatin1(digest);
    Names names;
    names.lockFile = QDir(folder).filePath(QStringLiteral("instance.lock"));
#ifdef Q_OS_UNIX
    // The user's own runtime folder where the system has one, found by the user alone so that
    // every start finds the same, whatever its environment.
    const QString runtime = QStringLiteral("/run/user/") + userKey();
    if (notOwnFolder(runtime, false).isEmpty()) {
        names.socket = runtime + u'/' + name;
        return names;
    }
    // Else a folder of the user's own in the temporary folder: there the name of a socket is
    // one that anyone can compute and take first.
    const QString own =
        QDir::cleanPath(QDir::tempPath()) + QStringLiteral("/kavorind-") + userKey();
    const QString ownProblem = notOwnFolder(own, true);
    if (ownProblem.isEmpty() && fitsSocketAddress(own + u'/' + name)) {
        names.socket = own + u'/' + name;
        return names;
    }
    // Someone else took that folder's name: the data folder, which is the user's.
    const QString inData = folder + QStringLiteral("/instance.socket");
    const QString dataProblem = notOwnFolder(folder, false);
    if (dataProblem.isEmpty() && fitsSocketAddress(inData)) {
        names.socket = inData;
        return names;
    }
    names.problem =
        !ownProblem.isEmpty() ? ownProblem : QStringLiteral("alamat soket terlalu panjang");
    if (!dataProblem.isEmpty())
        names.problem += QStringLiteral("; ") + dataProblem;
#else
    names.socket = name;
#endif
    return names;
}

QCoro::Task<HandOver> handOver(QString socket, InstanceRequest request,
                               std::chrono::milliseconds timeout) {
    const QByteArray line = request.encode();
    const int timeoutMs = int(timeout.count());
    QFuture<HandOver> sending = QtConcurrent::run(
        [socket, line, timeoutMs] { return sendAndWait(socket, line, timeoutMs); });
    co_return co_await sending;
}

QCoro::Task<Claim> claim(QString dataDir, InstanceRequest request, Timing timing) {
    const Names names = namesFor(dataDir);
    if (names.socket.isEmpty())
        debug_log::failure(lcLinks(), QStringLiteral("No folder of this user's own can hold the "
                                                     "socket of later starts: ") +
                                          names.problem);
    const QDeadlineTimer deadline(timing.giveUpAfter);
    for (;;) {
        HandOver answer = HandOver::NoOwner;
        if (!names.socket.isEmpty()) {
            // Named: g++ 12 destroys an aggregate temporary of a co_await expression twice.
            QCoro::Task<HandOver> attempt = handOver(names.socket, request, timing.answerTimeout);
            answer = co_await std::move(attempt);
        }
        switch (answer) {
        case HandOver::Accepted: {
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
        case HandOver::TooLong:
            co_return failed(unreachable(
                QStringLiteral("Tautan ini terlalu panjang untuk diteruskan ke KAVOrind yang "
                               "sedang berjalan (lebih dari %1).")
                    .arg(failure_text::sizeText(InstanceRequest::kMaxLine)),
                request));
        case HandOver::Refused:
            co_return failed(unreachable(
                QStringLiteral("KAVOrind yang sedang berjalan untuk folder data ini tidak "
                               "menerima permintaan ini. Tutup KAVOrind yang sedang berjalan, "
                               "lalu coba lagi."),
                request));
        case HandOver::NoAnswer:
        case HandOver::OtherUser:
            co_return failed(unreachable(notAnswering(names), request));
        case HandOver::NoOwner:
            break;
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
            // At once: a later start that finds the lock taken looks for this one only briefly.
            owner.owner->listen();
            co_return owner;
        }
        // The lock is held: its owner has just taken it and listens in a moment, or it cannot be
        // reached.
        if (deadline.hasExpired())
            co_return failed(unreachable(notAnswering(names), request));
        co_await QCoro::sleepFor(timing.retry);
    }
}

} // namespace single_instance
