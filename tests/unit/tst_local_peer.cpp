// Who is at the other end of a local socket: the same user, or another one (the case of a socket
// name taken first by another user in the shared temporary folder).
#include "platform/local_peer.h"

#include <QTemporaryDir>
#include <QtTest>

#include <cstring>

#include <signal.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

// A listening Unix socket at path that anyone may connect to; -1 when it cannot be made.
int listenAt(const QByteArray& path) {
    const int fd = ::socket(AF_UNIX, SOCK_STREAM, 0);
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    std::strncpy(address.sun_path, path.constData(), sizeof(address.sun_path) - 1);
    if (fd < 0 || ::bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof(address)) != 0 ||
        ::chmod(path.constData(), 0777) != 0 || ::listen(fd, 1) != 0)
        return -1;
    return fd;
}

// A child process that connects to path as uid (when it is not ours) and waits to be ended.
pid_t connectAs(const QByteArray& path, uid_t uid) {
    const pid_t child = ::fork();
    if (child != 0)
        return child;
    if (uid != ::getuid() && (::setgid(uid) != 0 || ::setuid(uid) != 0))
        ::_exit(1);
    const int fd = ::socket(AF_UNIX, SOCK_STREAM, 0);
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    std::strncpy(address.sun_path, path.constData(), sizeof(address.sun_path) - 1);
    if (::connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof(address)) != 0)
        ::_exit(2);
    ::pause();
    ::_exit(0);
}

} // namespace

class TestLocalPeer : public QObject {
    Q_OBJECT
private slots:
    void tellsTheUserApart_data();
    void tellsTheUserApart();
    void notASocketIsNoPeer();
};

void TestLocalPeer::tellsTheUserApart_data() {
    QTest::addColumn<bool>("otherUser");
    QTest::newRow("the same user") << false;
    QTest::newRow("another user") << true;
}

void TestLocalPeer::tellsTheUserApart() {
    QFETCH(bool, otherUser);
    if (otherUser && ::getuid() != 0)
        QSKIP("only a process of the administrator can start one of another user");
    QTemporaryDir dir;
    QVERIFY(::chmod(QFile::encodeName(dir.path()).constData(), 0777) == 0);
    const QByteArray path = QFile::encodeName(dir.filePath(QStringLiteral("s")));
    const int server = listenAt(path);
    QVERIFY(server >= 0);
    const pid_t child = connectAs(path, otherUser ? 65534 : ::getuid());
    const int connection = ::accept(server, nullptr, nullptr);
    QVERIFY(connection >= 0);
    const bool same = local_peer::isSameUser(connection);
    ::kill(child, SIGKILL);
    ::waitpid(child, nullptr, 0);
    ::close(connection);
    ::close(server);
    QCOMPARE(same, !otherUser);
}

void TestLocalPeer::notASocketIsNoPeer() {
    QVERIFY(!local_peer::isSameUser(-1));
    int ends[2];
    QVERIFY(::pipe(ends) == 0);
    const bool pipeIsPeer = local_peer::isSameUser(ends[0]);
    ::close(ends[0]);
    ::close(ends[1]);
    QVERIFY(!pipeIsPeer);
}

QTEST_GUILESS_MAIN(TestLocalPeer)
#include "tst_local_peer.moc"
