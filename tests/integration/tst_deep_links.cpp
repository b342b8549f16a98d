// The link handling against the local service: the start-up arguments and the link source, the
// registration at every start, the delay and the navigator, and viewer links for stored and
// fetched regulations with their failures.
#include "library_test_env.h"

#include "links/deep_link_helper.h"
#include "navigator.h"
#include "platform/link_source.h"
#include "platform/url_scheme_registration.h"
#include "utils/async.h"

#include <QDir>
#include <QElapsedTimer>
#include <QSemaphore>
#include <QSignalSpy>
#include <QThreadPool>
#include <QtTest>

#include <stdexcept>

using namespace std::chrono_literals;
using library_test::Env;
using library_test::MessageRecord;

// Stands in for the root's stack of pages.
// A link source with a chosen initial link, or one whose initial link fails.
class ScriptedSource : public LinkSource {
    Q_OBJECT
public:
    std::optional<QUrl> initial;
    QString initialError;
    QCoro::Task<std::optional<QUrl>> getInitialLink() override {
        if (!initialError.isEmpty())
            throw std::runtime_error(initialError.toStdString());
        co_return initial;
    }
};

// Holds every thread of the global pool, where the folder scan lists and reads its files, until
// released. It ends only once every held task has left it: a task woken by the release still
// touches the gate after its wait.
class PoolHold {
public:
    PoolHold()
        : threads_(QThreadPool::globalInstance()->maxThreadCount()) {
        for (int i = 0; i < threads_; ++i)
            QThreadPool::globalInstance()->start([this] {
                started_.release();
                gate_.acquire();
                left_.release();
            });
        started_.acquire(threads_);
    }
    ~PoolHold() {
        release();
        left_.acquire(threads_);
    }
    void release() {
        if (!released_)
            gate_.release(threads_);
        released_ = true;
    }

private:
    const int threads_;
    QSemaphore started_;
    QSemaphore gate_;
    QSemaphore left_;
    bool released_ = false;
};

// What the helper opened: "summary <id>", "viewer <id> <focus or ->".
struct Opened {
    QStringList items;
};

// A viewer made ahead of its link's routing: "prepared <id> <focus or ->", then "pushed <id>"
// or "dropped <id>" into the record.
class RecordedPreparedPage : public PreparedPage {
public:
    RecordedPreparedPage(QString id, bool pushes, QStringList* record)
        : id_(std::move(id))
        , pushes_(pushes)
        , record_(record) {}
    ~RecordedPreparedPage() override {
        if (!pushed_)
            *record_ << QStringLiteral("dropped ") + id_;
    }
    bool push() override {
        if (!pushes_)
            return false;
        pushed_ = true;
        *record_ << QStringLiteral("pushed ") + id_;
        return true;
    }

private:
    QString id_;
    bool pushes_;
    QStringList* record_;
    bool pushed_ = false;
};

class TestDeepLinks : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void cleanupTestCase();
    void startupArgumentsAndInitialLink();
    void secondInitializeDoesNothing();
    void failuresOfTheSourceAndRegistrationAreLogged();
    void linkBeforeTheNavigatorIsDropped();
    void startupArgumentCountsFromTheProcessStart();
    void startLinkIsRoutedOnce_data();
    void startLinkIsRoutedOnce();
    void viewerLinks_data();
    void viewerLinks();
    void storedRegulationOpensWithoutTheService();
    void viewerLinkWhileTheScanRuns_data();
    void viewerLinkWhileTheScanRuns();
    void viewerMadeDuringTheDelay_data();
    void viewerMadeDuringTheDelay();
    void idGoesIntoTheRequestAsOneSegment();

private:
    DeepLinkHelper::Dependencies deps(Env& env, ScriptedSource* source, Opened* opened);

    Navigator navigator_{nullptr};
    Messenger messenger_{nullptr};
    std::unique_ptr<test_support::PageRecord> host_;
    int registrations_ = 0;
};

void TestDeepLinks::initTestCase() {
    host_ = std::make_unique<test_support::PageRecord>(&navigator_);
}

void TestDeepLinks::cleanupTestCase() {
    host_.reset();
}

DeepLinkHelper::Dependencies TestDeepLinks::deps(Env& env, ScriptedSource* source, Opened* opened) {
    DeepLinkHelper::Dependencies d;
    d.linkSource = source;
    const QString folder = env.home.path() + QStringLiteral("/applications");
    d.registerScheme = [this, folder] {
        ++registrations_;
        url_scheme_registration::writeDesktopEntry(folder, QStringLiteral("/opt/k/kavorind"));
    };
    d.navigator = &navigator_;
    d.client = &env.client;
    d.database = env.db.get();
    d.messenger = &messenger_;
    d.openSummary = [opened](QString id) {
        opened->items << QStringLiteral("summary ") + id;
    };
    d.openViewer = [opened](Law law, std::optional<QString> focus) {
        opened->items << QStringLiteral("viewer %1 %2").arg(law.id, focus.value_or("-"));
    };
    d.routeDelay = 30ms;
    d.fetchTimeout = 400ms;
    return d;
}

void TestDeepLinks::startupArgumentsAndInitialLink() {
    Env env;
    ScriptedSource source;
    source.initial = QUrl(QStringLiteral("kavorind://preview/uu-2"));
    Opened opened;
    test_support::LogCapture log;
    host_->pushed.clear();
    DeepLinkHelper helper(deps(env, &source, &opened));
    const int before = registrations_;

    // Only the second argument has a link prefix; the one after it is ignored.
    QCoro::waitFor(
        helper.initialize({QStringLiteral("--flag"), QStringLiteral("kavorind://pustaka"),
                           QStringLiteral("kavorind://preview/ignored")}));
    QVERIFY(helper.isInitialized());
    QCOMPARE(registrations_, before + 1);
    QVERIFY(QFile::exists(env.home.path() + QStringLiteral("/applications/") +
                          url_scheme_registration::desktopEntryFileName()));
    QVERIFY(log.contains(QStringLiteral("Received Deep Link URI: kavorind://pustaka")));
    QVERIFY(log.contains(QStringLiteral("Received Deep Link URI: kavorind://preview/uu-2")));
    // Nothing acts before the delay.
    QVERIFY(host_->pushed.isEmpty());
    QVERIFY(opened.items.isEmpty());

    QTRY_COMPARE(host_->pushed.size(), 1);
    QVERIFY(host_->pushed.first().endsWith(QStringLiteral("/pustaka_screen/PustakaScreen.qml")));
    QTRY_COMPARE(opened.items, QStringList{QStringLiteral("summary uu-2")});

    // A later link of the source is routed too.
    emit source.linkReceived(QUrl(QStringLiteral("kavorind://settings")));
    QTRY_COMPARE(host_->pushed.size(), 2);
}

void TestDeepLinks::secondInitializeDoesNothing() {
    Env env;
    ScriptedSource source;
    Opened opened;
    DeepLinkHelper helper(deps(env, &source, &opened));
    QCoro::waitFor(helper.initialize({}));
    const int after = registrations_;
    QCoro::waitFor(helper.initialize({QStringLiteral("kavorind://preview/x")}));
    QCOMPARE(registrations_, after);

    // One subscription: a streamed link opens one screen.
    emit source.linkReceived(QUrl(QStringLiteral("kavorind://preview/once")));
    QTRY_COMPARE(opened.items.size(), 1);
    library_test::spin(100);
    QCOMPARE(opened.items, QStringList{QStringLiteral("summary once")});
}

void TestDeepLinks::failuresOfTheSourceAndRegistrationAreLogged() {
    Env env;
    ScriptedSource source;
    source.initialError = QStringLiteral("platform gone");
    Opened opened;
    test_support::LogCapture log;
    DeepLinkHelper::Dependencies d = deps(env, &source, &opened);
    d.registerScheme = [] {
        throw url_scheme_registration::RegistrationError("read-only");
    };
    DeepLinkHelper helper(std::move(d));
    QCoro::waitFor(helper.initialize({QStringLiteral("kavorind://preview/still-routed")}));
    QVERIFY(log.contains(QStringLiteral("Failed to register Windows protocol: read-only")));
    QVERIFY(log.contains(QStringLiteral("DeepLink getInitialLink error: platform gone")));
    emit source.streamError(QStringLiteral("closed"));
    QVERIFY(log.contains(QStringLiteral("DeepLink stream error: closed")));
    QTRY_COMPARE(opened.items, QStringList{QStringLiteral("summary still-routed")});
}

void TestDeepLinks::linkBeforeTheNavigatorIsDropped() {
    Env env;
    ScriptedSource source;
    Opened opened;
    DeepLinkHelper helper(deps(env, &source, &opened));
    host_->detach();
    const int routing = async::runningDetached();
    helper.handleUri(QUrl(QStringLiteral("kavorind://preview/early")));
    // Past the delay: the routing has ended.
    QTRY_COMPARE(async::runningDetached(), routing);
    host_->attach();
    library_test::spin(60);
    QVERIFY(opened.items.isEmpty());
}

void TestDeepLinks::startupArgumentCountsFromTheProcessStart() {
    Env env;
    ScriptedSource source;
    Opened opened;
    host_->pushed.clear();
    DeepLinkHelper::Dependencies d = deps(env, &source, &opened);
    d.routeDelay = 600ms;
    // The program was started 450 ms ago: its argument's link is routed 150 ms from now.
    const auto started = std::chrono::steady_clock::now() - 450ms;
    d.processStart = [started] {
        return started;
    };
    DeepLinkHelper helper(std::move(d));
    QElapsedTimer clock;
    clock.start();
    QCoro::waitFor(helper.initialize({QStringLiteral("kavorind://pustaka")}));
    QTRY_COMPARE_WITH_TIMEOUT(host_->pushed.size(), 1, 2000);
    QVERIFY2(clock.elapsed() < 450, qPrintable(QString::number(clock.elapsed())));
    QVERIFY2(std::chrono::steady_clock::now() - started >= 600ms, "routed before its delay");

    // A link that arrives later waits the whole delay from its own arrival.
    clock.restart();
    emit source.linkReceived(QUrl(QStringLiteral("kavorind://settings")));
    QTRY_COMPARE_WITH_TIMEOUT(host_->pushed.size(), 2, 3000);
    QVERIFY2(clock.elapsed() >= 600, qPrintable(QString::number(clock.elapsed())));
}

// The window of a start with a link waits until the link is routed: that moment comes once, with
// the link's screen already pushed, or once the regulation is being fetched; a start link waits
// for a navigator that comes after its delay. A start without a link has nothing to wait for.
void TestDeepLinks::startLinkIsRoutedOnce_data() {
    QTest::addColumn<QString>("argument"); // empty: no link among the arguments
    QTest::addColumn<bool>("navigator");
    // What stands when the start link counts as routed: a pushed page, what the helper opened,
    // "waiting" (the fetch's indicator) or "nothing".
    QTest::addColumn<QString>("shown");
    QTest::newRow("a screen") << "kavorind://pustaka" << true << "page";
    QTest::newRow("a summary") << "kavorind://preview/uu-2" << true << "summary uu-2";
    QTest::newRow("a stored regulation")
        << "kavorind://viewer/uu-simpan" << true << "viewer uu-simpan -";
    QTest::newRow("a regulation being fetched") << "kavorind://viewer/uu-net" << true << "waiting";
    QTest::newRow("waits for the navigator") << "kavorind://pustaka" << false << "page";
    QTest::newRow("no link") << "" << true << "";
}

void TestDeepLinks::startLinkIsRoutedOnce() {
    QFETCH(QString, argument);
    QFETCH(bool, navigator);
    QFETCH(QString, shown);
    Env env;
    env.storeRegulation(library_test::regulation(QStringLiteral("uu-simpan"),
                                                 QStringLiteral("Undang-Undang Simpanan")));
    env.service.addRegulation(library_test::regulation(QStringLiteral("uu-net"),
                                                       QStringLiteral("Undang-Undang Jaringan")));
    env.service.script("GET", QStringLiteral("/regulations/uu-net"),
                       fake_service::Reply::delayed(200ms));
    ScriptedSource source;
    Opened opened;
    host_->pushed.clear();
    if (!navigator)
        host_->detach();
    DeepLinkHelper helper(deps(env, &source, &opened));
    QStringList atRouted;
    connect(&helper, &DeepLinkHelper::startLinkRouted, this, [&] {
        QStringList now = opened.items;
        if (!host_->pushed.isEmpty())
            now << QStringLiteral("page");
        if (helper.waiting())
            now << QStringLiteral("waiting");
        atRouted << (now.isEmpty() ? QStringLiteral("nothing") : now.join(u','));
    });
    QCoro::waitFor(helper.initialize(
        argument.isEmpty() ? QStringList() : QStringList{QStringLiteral("--x"), argument}));
    QCOMPARE(helper.startLinkPending(), !argument.isEmpty());
    if (!navigator) {
        // Past the delay, the root's navigator comes late: the start link is routed then.
        library_test::spin(100);
        QVERIFY(atRouted.isEmpty() && helper.startLinkPending());
        host_->attach();
    }
    if (argument.isEmpty()) {
        library_test::spin(100);
        QVERIFY(atRouted.isEmpty());
        return;
    }
    QTRY_COMPARE(atRouted.size(), 1);
    QCOMPARE(atRouted.first(), shown);
    QVERIFY(!helper.startLinkPending());
    // A later link is routed as any other; the start's moment does not come again.
    host_->attach();
    emit source.linkReceived(QUrl(QStringLiteral("kavorind://settings")));
    QTRY_VERIFY(!host_->pushed.isEmpty());
    QTRY_VERIFY(!helper.waiting());
    library_test::spin(50);
    QCOMPARE(atRouted.size(), 1);
}

void TestDeepLinks::viewerLinks_data() {
    // "service", "404", "silent", "not json", "array", "refused", "refused bare"
    QTest::addColumn<QString>("answer");
    QTest::addColumn<QString>("opened"); // empty: nothing opened
    QTest::addColumn<QString>("message");

    QTest::newRow("fetched") << "service"
                             << "viewer uu-net pasal-3" << QString();
    QTest::newRow("not found") << "404" << QString() << "Gagal memuat peraturan (Kode: 404)";
    QTest::newRow("time-out") << "silent" << QString()
                              << "Terjadi kesalahan saat membuka link: server tidak merespons "
                                 "dalam 400 milidetik";
    QTest::newRow("not json")
        << "not json" << QString()
        << "Terjadi kesalahan saat membuka link: jawaban server tidak dapat dibaca";
    QTest::newRow("not an object") << "array" << QString()
                                   << "Terjadi kesalahan saat membuka link: data peraturan "
                                      "tidak valid";
    // A refusal answered with 200 is a failure, not an empty regulation.
    QTest::newRow("refused") << "refused" << QString() << "Peraturan tidak ditemukan";
    QTest::newRow("refused without a message")
        << "refused bare" << QString() << "Gagal memuat peraturan (Kode: 200)";
}

void TestDeepLinks::viewerLinks() {
    QFETCH(QString, answer);
    QFETCH(QString, opened);
    QFETCH(QString, message);
    Env env;
    env.service.addRegulation(library_test::regulation(QStringLiteral("uu-net"),
                                                       QStringLiteral("Undang-Undang Jaringan")));
    const QString path = QStringLiteral("/regulations/uu-net");
    if (answer == u"404")
        env.service.script("GET", path, fake_service::Reply::json(404, boost::json::object{}));
    else if (answer == u"silent")
        env.service.script("GET", path, fake_service::Reply::noAnswer());
    else if (answer == u"not json")
        env.service.script("GET", path, fake_service::Reply::malformedJson(200));
    else if (answer == u"array")
        env.service.script("GET", path, fake_service::Reply::json(200, boost::json::array{1}));
    else if (answer == u"refused")
        env.service.script(
            "GET", path,
            fake_service::Reply::json(
                200, boost::json::object{
                         {"success", false},
                         {"message", "Peraturan tidak ditemukan"},
                         {"data", library_test::regulation(QStringLiteral("uu-net"),
                                                           QStringLiteral("Jaringan"))}}));
    else if (answer == u"refused bare")
        env.service.script("GET", path,
                           fake_service::Reply::json(200, boost::json::object{{"success", false}}));

    ScriptedSource source;
    Opened record;
    MessageRecord messages(&messenger_);
    test_support::LogCapture log;
    DeepLinkHelper helper(deps(env, &source, &record));
    QList<bool> waiting;
    connect(&helper, &DeepLinkHelper::waitingChanged, this, [&] { waiting << helper.waiting(); });

    helper.handleUri(QUrl(QStringLiteral("kavorind://viewer/uu-net?focus=pasal-3")));
    QTRY_COMPARE(waiting, (QList<bool>{true, false}));
    library_test::spin(20);
    QCOMPARE(record.items, opened.isEmpty() ? QStringList() : QStringList{opened});
    if (message.isEmpty()) {
        QVERIFY(messages.texts().isEmpty());
    } else {
        QCOMPARE(messages.texts().size(), 1);
        QVERIFY2(messages.texts().first().startsWith(message),
                 qPrintable(messages.texts().first()));
        QCOMPARE(messages.shown().first().color, Messenger::failureColor());
    }
    // A failure with an error (not a status) also leaves a debug line.
    const bool logged =
        log.lines().filter(QStringLiteral("Error opening viewer via DeepLink: ")).size();
    QCOMPARE(logged, message.startsWith(QStringLiteral("Terjadi")));
    // The fetched regulation is not stored.
    QVERIFY(!env.db->isDownloaded(QStringLiteral("uu-net")));
}

void TestDeepLinks::storedRegulationOpensWithoutTheService() {
    Env env;
    env.storeRegulation(
        library_test::regulation(QStringLiteral("uu-local"), QStringLiteral("Simpanan")));
    env.service.clearRequests();
    ScriptedSource source;
    Opened record;
    DeepLinkHelper helper(deps(env, &source, &record));
    QSignalSpy waiting(&helper, &DeepLinkHelper::waitingChanged);
    helper.handleUri(QUrl(QStringLiteral("kavorind://viewer/uu-local?focus=closing_section")));
    QTRY_COMPARE(record.items, QStringList{QStringLiteral("viewer uu-local closing_section")});
    QCOMPARE(env.service.requests("GET", QStringLiteral("*")).size(), 0);
    QCOMPARE(waiting.size(), 0);
}

void TestDeepLinks::viewerLinkWhileTheScanRuns_data() {
    // "own file", "renamed" (in another file), "swapped" (its file holds another regulation),
    // "none" (not stored)
    QTest::addColumn<QString>("stored");
    QTest::addColumn<bool>("beforeTheScan");
    QTest::newRow("stored as its own file") << "own file" << true;
    // Only the scan can tell which file holds it.
    QTest::newRow("stored under another name") << "renamed" << false;
    QTest::newRow("its file holds another") << "swapped" << false;
    QTest::newRow("not stored") << "none" << false;
}

void TestDeepLinks::viewerLinkWhileTheScanRuns() {
    QFETCH(QString, stored);
    QFETCH(bool, beforeTheScan);
    Env env;
    env.service.addRegulation(library_test::regulation(QStringLiteral("uu-link"),
                                                       QStringLiteral("Undang-Undang Jaringan")));
    const QString folder = env.home.documentsDir() + QStringLiteral("/regulations/");
    const auto storeAs = [&](const QString& id, const QString& fileName) {
        env.storeRegulation(library_test::regulation(id, QStringLiteral("Simpanan ") + id));
        if (fileName != id + QStringLiteral(".json"))
            QVERIFY(QFile::rename(folder + id + QStringLiteral(".json"), folder + fileName));
    };
    if (stored == u"own file")
        storeAs(QStringLiteral("uu-link"), QStringLiteral("uu-link.json"));
    if (stored == u"renamed")
        storeAs(QStringLiteral("uu-link"), QStringLiteral("salinan.json"));
    if (stored == u"swapped") {
        storeAs(QStringLiteral("uu-link"), QStringLiteral("salinan.json"));
        storeAs(QStringLiteral("uu-lain"), QStringLiteral("uu-link.json"));
    }
    env.service.clearRequests();

    // A store at start: its first scan is held.
    auto hold = std::make_unique<PoolHold>();
    DatabaseProvider db(&env.store, env.home.documentsDir());
    ScriptedSource source;
    Opened record;
    DeepLinkHelper::Dependencies d = deps(env, &source, &record);
    d.database = &db;
    DeepLinkHelper helper(std::move(d));
    const QStringList opened{QStringLiteral("viewer uu-link -")};
    helper.handleUri(QUrl(QStringLiteral("kavorind://viewer/uu-link")));

    if (beforeTheScan) {
        QTRY_COMPARE(record.items, opened);
        QVERIFY(!db.isIdle());
        QCOMPARE(db.lawCount(), 0);
    } else {
        // Past the delay and the file's read: nothing happens before the scan has ended.
        library_test::spin(200);
        QVERIFY(record.items.isEmpty());
        QCOMPARE(env.service.requests("GET", QStringLiteral("*")).size(), 0);
    }
    hold->release();
    QCoro::waitFor(db.waitUntilIdle());
    QTRY_COMPARE(record.items, opened);
    // A stored regulation opens without the service.
    QCOMPARE(env.service.requests("GET", QStringLiteral("*")).size(), stored == u"none" ? 1 : 0);
    hold.reset();
}

void TestDeepLinks::viewerMadeDuringTheDelay_data() {
    QTest::addColumn<bool>("pushes");
    QTest::addColumn<bool>("withNavigator");
    QTest::addColumn<QStringList>("expected");
    QTest::newRow("pushed instead of made")
        << true << true << QStringList{"prepared uu-link 7", "pushed uu-link"};
    // The usual opening takes over; the page made ahead goes.
    QTest::newRow("cannot be pushed")
        << false << true
        << QStringList{"prepared uu-link 7", "viewer uu-link 7", "dropped uu-link"};
    QTest::newRow("link dropped") << true << false
                                  << QStringList{"prepared uu-link 7", "dropped uu-link"};
}

void TestDeepLinks::viewerMadeDuringTheDelay() {
    QFETCH(bool, pushes);
    QFETCH(bool, withNavigator);
    QFETCH(QStringList, expected);
    Env env;
    env.storeRegulation(
        library_test::regulation(QStringLiteral("uu-link"), QStringLiteral("Simpanan uu-link")));
    // The store's first scan is held: the regulation comes from its own file.
    auto hold = std::make_unique<PoolHold>();
    DatabaseProvider db(&env.store, env.home.documentsDir());
    ScriptedSource source;
    Opened record;
    DeepLinkHelper::Dependencies d = deps(env, &source, &record);
    d.database = &db;
    d.routeDelay = 150ms;
    d.prepareViewer = [&record, pushes](const Law& law, std::optional<QString> focus) {
        record.items << QStringLiteral("prepared %1 %2").arg(law.id, focus.value_or("-"));
        return std::make_unique<RecordedPreparedPage>(law.id, pushes, &record.items);
    };
    DeepLinkHelper helper(std::move(d));
    if (!withNavigator)
        host_->detach();
    const int routing = async::runningDetached();
    helper.handleUri(QUrl(QStringLiteral("kavorind://viewer/uu-link?focus=7")));
    // Made while the link waits.
    QTRY_COMPARE(record.items.value(0), QStringLiteral("prepared uu-link 7"));
    QCOMPARE(record.items.size(), 1);
    QTRY_COMPARE(async::runningDetached(), routing);
    QCOMPARE(record.items, expected);
    host_->attach();
    hold->release();
    QCoro::waitFor(db.waitUntilIdle());
    hold.reset();
}

void TestDeepLinks::idGoesIntoTheRequestAsOneSegment() {
    Env env;
    ScriptedSource source;
    Opened record;
    MessageRecord messages(&messenger_);
    DeepLinkHelper helper(deps(env, &source, &record));
    helper.handleUri(QUrl(QStringLiteral("kavorind://viewer/..%2F..%2Fauth%2Fprofile")));
    QTRY_COMPARE(messages.texts().size(), 1);
    const QList<fake_service::Request> sent = env.service.requests("GET", QStringLiteral("*"));
    QCOMPARE(sent.size(), 1);
    QCOMPARE(sent.first().path, QByteArray("/api/regulations/..%2F..%2Fauth%2Fprofile"));
    QVERIFY(!sent.first().hasHeader("Authorization"));
    QCOMPARE(messages.texts().first(), QStringLiteral("Gagal memuat peraturan (Kode: 404)"));
}

QTEST_MAIN(TestDeepLinks)
#include "tst_deep_links.moc"
