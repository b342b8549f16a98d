// The hand-over between starts of one data folder, in one process over real local sockets: links
// are handed over whole up to the longest a request holds and refused with a message beyond it;
// requests that come before the program can act on them wait, in order; a start that finds the
// folder's owner unreachable says so within seconds; and the socket lies where no other user can
// make one (with a second user where the test may become one).
#include "links/instance_owner.h"
#include "links/instance_request.h"
#include "links/single_instance.h"
#include "platform/process_lock.h"
#include "test_support.h"

#include <QCoro/QCoroTask>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QLocalServer>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QtTest>

#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <memory>

namespace {

using namespace std::chrono_literals;
using single_instance::Claim;

QCoro::Task<Claim> claimOf(QString dataDir, InstanceRequest request, single_instance::Timing t) {
    co_return co_await single_instance::claim(std::move(dataDir), std::move(request), t);
}

Claim claimNow(const QString& dataDir, const InstanceRequest& request,
               single_instance::Timing timing = {}) {
    return QCoro::waitFor(claimOf(dataDir, request, timing));
}

// A link whose "focus" takes bytes bytes of UTF-8: ASCII, or letters that encoding triples.
QUrl linkOfSize(qsizetype bytes, bool ascii) {
    const QString focus = ascii ? QString(bytes, u'a') : QString(bytes / 2, QChar(0x00E9));
    QUrl link(QStringLiteral("kavorind://viewer/uu-1"));
    link.setQuery(QStringLiteral("focus=") + focus);
    return link;
}

struct Stat {
    bool exists = false;
    uid_t owner = 0;
    int mode = 0;
    bool folder = false;
    bool socket = false;
};

Stat statOf(const QString& path) {
    struct stat st {};
    if (::lstat(QFile::encodeName(path).constData(), &st) != 0)
        return {};
    return {true, st.st_uid, int(st.st_mode & 07777), S_ISDIR(st.st_mode), S_ISSOCK(st.st_mode)};
}

// The user the second-user cases run as.
constexpr uid_t kOtherUser = 65534; // nobody

// Runs work as the other user in a child process; its exit status (0: work returned true), or -1
// when the child could not become that user.
template <typename Work> int asOtherUser(Work work) {
    const pid_t child = ::fork();
    if (child == 0) {
        if (::setgid(kOtherUser) != 0 || ::setuid(kOtherUser) != 0)
            ::_exit(3);
        ::_exit(work() ? 0 : 1);
    }
    int status = 0;
    if (child < 0 || ::waitpid(child, &status, 0) != child || !WIFEXITED(status))
        return -1;
    return WEXITSTATUS(status) == 3 ? -1 : WEXITSTATUS(status);
}

// Binds and listens on a Unix socket at path (a squatter's socket stays after it ends).
bool bindSocket(const char* path) {
    const int fd = ::socket(AF_UNIX, SOCK_STREAM, 0);
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    std::strncpy(address.sun_path, path, sizeof(address.sun_path) - 1);
    return fd >= 0 && ::bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof(address)) == 0 &&
           ::listen(fd, 4) == 0;
}

// A temporary folder as the system's: anyone may make entries, only their owner remove them.
class SharedTemporaryFolder {
public:
    SharedTemporaryFolder() {
        ::chmod(QFile::encodeName(root_.path()).constData(), 0755);
        path_ = root_.filePath(QStringLiteral("tmp"));
        QDir().mkdir(path_);
        ::chmod(QFile::encodeName(path_).constData(), 01777);
        old_ = qgetenv("TMPDIR");
        qputenv("TMPDIR", path_.toUtf8());
    }
    ~SharedTemporaryFolder() {
        qputenv("TMPDIR", old_);
        // What the other user left there goes with the folder (as root), or stays for the system.
    }
    QString path() const { return path_; }
    QString ownFolder() const {
        return path_ + QStringLiteral("/kavorind-") + QString::number(::getuid());
    }

private:
    QTemporaryDir root_;
    QString path_;
    QByteArray old_;
};

} // namespace

class TestInstanceOwner : public QObject {
    Q_OBJECT
private slots:
    void linksAreHandedOverWhole_data();
    void linksAreHandedOverWhole();
    void requestsWaitUntilPassedOn();
    void unreachableOwnerIsGivenUpOnWithinSeconds_data();
    void unreachableOwnerIsGivenUpOnWithinSeconds();
    void socketFolderIsTheUsersOwn();
    void anotherUserCannotTakeTheSocket();
};

void TestInstanceOwner::linksAreHandedOverWhole_data() {
    QTest::addColumn<QUrl>("link");
    QTest::addColumn<bool>("handedOver");
    QTest::newRow("short") << QUrl(QStringLiteral("kavorind://pustaka")) << true;
    QTest::newRow("over 64 KiB") << linkOfSize(100 * 1024, true) << true;
    // The longest argument Linux passes to a program (128 KiB), percent-encoding tripled.
    QTest::newRow("longest argument, not ASCII") << linkOfSize(128 * 1024, false) << true;
    QTest::newRow("longer than a request holds")
        << linkOfSize(InstanceRequest::kMaxLine + 1, true) << false;
}

void TestInstanceOwner::linksAreHandedOverWhole() {
    QFETCH(QUrl, link);
    QFETCH(bool, handedOver);
    QTemporaryDir data;
    Claim first = claimNow(data.path(), InstanceRequest{});
    QCOMPARE(first.outcome, Claim::Outcome::Owner);
    QVERIFY(first.owner->isListening());
    first.owner->passRequestsOn();
    QSignalSpy received(first.owner.get(), &InstanceOwner::linkReceived);

    QElapsedTimer timer;
    timer.start();
    const Claim later = claimNow(data.path(), InstanceRequest{link});
    if (handedOver) {
        QCOMPARE(later.outcome, Claim::Outcome::HandedOver);
        QTRY_COMPARE(received.size(), 1);
        QCOMPARE(received.at(0).at(0).toUrl(), link);
        return;
    }
    QCOMPARE(later.outcome, Claim::Outcome::Failed);
    QVERIFY2(later.failure.startsWith(QStringLiteral(
                 "Tautan ini terlalu panjang untuk diteruskan ke KAVOrind yang sedang berjalan "
                 "(lebih dari 1 MB).")),
             qPrintable(later.failure.left(300)));
    QVERIFY(timer.elapsed() < 2000);
    test_support::spin(100);
    QCOMPARE(received.size(), 0);
}

void TestInstanceOwner::requestsWaitUntilPassedOn() {
    QTemporaryDir data;
    Claim first = claimNow(data.path(), InstanceRequest{});
    QCOMPARE(first.outcome, Claim::Outcome::Owner);
    QSignalSpy links(first.owner.get(), &InstanceOwner::linkReceived);
    QSignalSpy fronts(first.owner.get(), &InstanceOwner::activationRequested);
    // Taken on at once, before the program can act on them.
    const QUrl a(QStringLiteral("kavorind://viewer/a"));
    const QUrl b(QStringLiteral("kavorind://viewer/b"));
    QCOMPARE(claimNow(data.path(), InstanceRequest{a}).outcome, Claim::Outcome::HandedOver);
    QCOMPARE(claimNow(data.path(), InstanceRequest{}).outcome, Claim::Outcome::HandedOver);
    QCOMPARE(claimNow(data.path(), InstanceRequest{b}).outcome, Claim::Outcome::HandedOver);
    test_support::spin(50);
    QCOMPARE(links.size() + fronts.size(), 0);
    first.owner->passRequestsOn();
    QCOMPARE(links.size(), 2);
    QCOMPARE(links.at(0).at(0).toUrl(), a);
    QCOMPARE(links.at(1).at(0).toUrl(), b);
    QCOMPARE(fronts.size(), 1);
    // From then on at once.
    QCOMPARE(claimNow(data.path(), InstanceRequest{a}).outcome, Claim::Outcome::HandedOver);
    QTRY_COMPARE(links.size(), 3);
}

void TestInstanceOwner::unreachableOwnerIsGivenUpOnWithinSeconds_data() {
    QTest::addColumn<QString>("owner");
    // The lock is held, nothing listens (an owner whose socket is gone).
    QTest::newRow("not listening") << "lock";
    // A program of this user listens there and never answers (one that hangs).
    QTest::newRow("not answering") << "silent";
}

void TestInstanceOwner::unreachableOwnerIsGivenUpOnWithinSeconds() {
    QFETCH(QString, owner);
    QTemporaryDir data;
    const single_instance::Names names = single_instance::namesFor(data.path());
    const std::unique_ptr<ProcessLock> lock = ProcessLock::tryLock(names.lockFile);
    QVERIFY(lock);
    QLocalServer silent;
    if (owner == u"silent") {
        QLocalServer::removeServer(names.socket);
        QVERIFY(silent.listen(names.socket));
    }
    QElapsedTimer timer;
    timer.start();
    const Claim later =
        claimNow(data.path(), InstanceRequest{QUrl(QStringLiteral("kavorind://viewer/uu-9"))});
    QCOMPARE(later.outcome, Claim::Outcome::Failed);
    QCOMPARE(later.failure,
             QStringLiteral("KAVOrind sudah berjalan untuk folder data ini, tetapi tidak "
                            "menjawab. Tutup KAVOrind yang sedang berjalan, lalu coba lagi.\n\n"
                            "Tautan ini belum dibuka: kavorind://viewer/uu-9"));
    // The defaults: five seconds of looking, or of waiting for the answer.
    QVERIFY2(timer.elapsed() >= 4500 && timer.elapsed() < 8000,
             qPrintable(QString::number(timer.elapsed())));
}

void TestInstanceOwner::socketFolderIsTheUsersOwn() {
    if (QFileInfo(QStringLiteral("/run/user/") + QString::number(::getuid())).isDir())
        QSKIP("this user has a runtime folder of the system's, where the socket lies");
    const SharedTemporaryFolder tmp;
    QTemporaryDir data;
    const QString own = tmp.ownFolder();

    // Made owner-only when missing, whatever the umask.
    const mode_t before = ::umask(0);
    const single_instance::Names names = single_instance::namesFor(data.path());
    ::umask(before);
    QCOMPARE(QFileInfo(names.socket).absolutePath(), own);
    QCOMPARE(statOf(own).mode, 0700);
    QVERIFY(names.problem.isEmpty());

    // One of the user's own that others could enter is taken back.
    QVERIFY(::chmod(QFile::encodeName(own).constData(), 0777) == 0);
    QCOMPARE(single_instance::namesFor(data.path()).socket, names.socket);
    QCOMPARE(statOf(own).mode, 0700);

    // A link in its place is not followed: the data folder holds the socket then.
    QVERIFY(QDir(own).removeRecursively());
    QTemporaryDir elsewhere;
    QVERIFY(QFile::link(elsewhere.path(), own));
    const QString inData =
        QFileInfo(data.path()).canonicalFilePath() + QStringLiteral("/instance.socket");
    QCOMPARE(single_instance::namesFor(data.path()).socket, inData);
    QVERIFY(QFile::remove(own));

    // Nor is a data folder that others may write in used; then no socket at all, and why.
    QVERIFY(QFile(own).open(QIODevice::WriteOnly));
    QVERIFY(::chmod(QFile::encodeName(data.path()).constData(), 0777) == 0);
    const single_instance::Names none = single_instance::namesFor(data.path());
    QVERIFY(none.socket.isEmpty());
    QVERIFY2(none.problem.contains(QStringLiteral("bukan folder")), qPrintable(none.problem));
    QVERIFY2(none.problem.contains(QStringLiteral("pengguna lain dapat menulis")),
             qPrintable(none.problem));
    // The start that owns the folder then runs unreachable; a later one says so within seconds.
    Claim first = claimNow(data.path(), InstanceRequest{});
    QCOMPARE(first.outcome, Claim::Outcome::Owner);
    QVERIFY(!first.owner->isListening());
    const Claim later = claimNow(data.path(), InstanceRequest{});
    QCOMPARE(later.outcome, Claim::Outcome::Failed);
    QVERIFY2(later.failure.contains(QStringLiteral("KAVOrind tidak dapat dihubungi: ")),
             qPrintable(later.failure));
}

void TestInstanceOwner::anotherUserCannotTakeTheSocket() {
    if (::getuid() != 0)
        QSKIP("needs root, to run a second user (nobody) beside this one");
    if (QFileInfo(QStringLiteral("/run/user/") + QString::number(::getuid())).isDir())
        QSKIP("this user has a runtime folder of the system's, where the socket lies");
    const SharedTemporaryFolder tmp;
    QTemporaryDir data;
    ::chmod(QFile::encodeName(data.path()).constData(), 0755);

    // Once the user's folder is there, the other user can make no socket in it.
    const single_instance::Names names = single_instance::namesFor(data.path());
    const QByteArray socket = QFile::encodeName(names.socket);
    QCOMPARE(asOtherUser([&socket] { return !bindSocket(socket.constData()) && errno == EACCES; }),
             0);
    QVERIFY(!statOf(names.socket).exists);

    // The other user takes the folder's name before the user's first start (and, for good
    // measure, the name of a socket in the temporary folder itself).
    QVERIFY(QDir(tmp.ownFolder()).removeRecursively());
    const QByteArray own = QFile::encodeName(tmp.ownFolder());
    const QByteArray loose =
        QFile::encodeName(tmp.path() + u'/' + QFileInfo(names.socket).fileName());
    QCOMPARE(asOtherUser([&own, &loose] {
                 return ::mkdir(own.constData(), 0777) == 0 &&
                        ::chmod(own.constData(), 0777) == 0 && bindSocket(loose.constData());
             }),
             0);
    QCOMPARE(statOf(tmp.ownFolder()).owner, kOtherUser);

    // The user's own folder holds the socket then, and the hand-over works.
    Claim first = claimNow(data.path(), InstanceRequest{});
    QCOMPARE(first.outcome, Claim::Outcome::Owner);
    QCOMPARE(first.owner->socketName(),
             QFileInfo(data.path()).canonicalFilePath() + QStringLiteral("/instance.socket"));
    QVERIFY(first.owner->isListening());
    first.owner->passRequestsOn();
    QSignalSpy received(first.owner.get(), &InstanceOwner::linkReceived);
    const QUrl link(QStringLiteral("kavorind://viewer/uu-1"));
    QElapsedTimer timer;
    timer.start();
    QCOMPARE(claimNow(data.path(), InstanceRequest{link}).outcome, Claim::Outcome::HandedOver);
    QVERIFY(timer.elapsed() < 2000);
    QTRY_COMPARE(received.size(), 1);
    QCOMPARE(received.at(0).at(0).toUrl(), link);
}

QTEST_GUILESS_MAIN(TestInstanceOwner)
#include "tst_instance_owner.moc"
