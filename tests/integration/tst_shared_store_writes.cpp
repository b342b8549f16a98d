// The values that holders on different handles of one store (or different programs on one data
// folder) read, change and write back: the content pass phrase, the stored token and the
// activity-log queue. Each is changed in one step of the store, so none undoes another's change.
#include "auth_test_env.h"
#include "library_test_env.h"

#include "providers/content_pass_phrase.h"
#include "providers/database_provider.h"
#include "utils/json_text.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QThread>
#include <QtTest>

#include <algorithm>
#include <memory>
#include <vector>

using auth_test::fastTiming;
using auth_test::kPassword;
using auth_test::kUser;
using fake_service::Reply;

namespace {

const QString kToken = QStringLiteral("auth_token");
const QString kQueue = QStringLiteral("pending_logs");

SecureStore::Options storeOptions(const QString& folder) {
    return SecureStore::Options{folder, QStringLiteral("KAVOrind-test"),
                                SecureStore::KeyService::KeyFileOnly};
}

// The account world with a second handle of the same store.
struct TwoHandles : auth_test::Env {
    SecureStore second{storeOptions(home.dataDir())};

    std::unique_ptr<AuthProvider> holder(SecureStore* on, AuthTiming timing) {
        auto p = std::make_unique<AuthProvider>(on, timing, &client);
        QCoro::waitFor(p->waitUntilInitialised());
        return p;
    }
};

// A timing whose heartbeat does not come within a test.
AuthTiming noHeartbeat() {
    AuthTiming t;
    t.heartbeatInterval = std::chrono::minutes(10);
    return t;
}

boost::json::object details(const QString& id) {
    boost::json::object d;
    d["regulationId"] = json_text::toJson(id);
    return d;
}

QStringList queuedIds(const std::optional<QString>& stored) {
    QStringList ids;
    if (!stored)
        return ids;
    json_text::ParseError ec;
    const boost::json::value v = json_text::parse(*stored, ec);
    if (ec || !v.is_array())
        return {QStringLiteral("<not a queue>")};
    for (const boost::json::value& e : v.get_array())
        ids << json_text::toQString(e.at("details").at("regulationId").as_string());
    ids.sort();
    return ids;
}

// The child program: waits for the go file, then saves one regulation into the data folder as a
// download does, and ends with 0 when it was saved.
QCoro::Task<int> saveOneRegulation(QString id) {
    SecureStore store(storeOptions(qEnvironmentVariable("KAVORIND_DATA_DIR")));
    DatabaseProvider database(&store, qEnvironmentVariable("KAVORIND_DOCUMENTS_DIR"));
    int status = 0;
    try {
        const QString json =
            json_text::serialize(library_test::regulation(id, QStringLiteral("Balapan ") + id));
        co_await database.saveRegulation(json, id);
    } catch (const std::exception& e) {
        std::fprintf(stderr, "not saved: %s\n", e.what());
        status = 1;
    }
    co_await database.waitUntilIdle();
    co_return status;
}

int childMain(const QString& id) {
    const QString go = qEnvironmentVariable("KAVORIND_SAVE_GO");
    for (int waited = 0; !QFile::exists(go); waited += 2) {
        if (waited > 60000)
            return 2;
        QThread::msleep(2);
    }
    return QCoro::waitFor(saveOneRegulation(id));
}

} // namespace

class TestSharedStoreWrites : public QObject {
    Q_OBJECT
private slots:
    void passPhraseIsMadeOnceByProgramsStartedTogether();
    void anotherSessionsTokenStays_data();
    void anotherSessionsTokenStays();
    void logQueueOfTwoHoldersKeepsEveryEntry();
};

void TestSharedStoreWrites::passPhraseIsMadeOnceByProgramsStartedTogether() {
    // Programs on a fresh data folder, each saving a regulation at the same moment: the first
    // save of each needs the pass phrase, which none of them finds.
    test_support::TempHome home;
    const QString go = home.path() + QStringLiteral("/go");
    const int count = 8;
    std::vector<std::unique_ptr<QProcess>> children;
    QStringList ids;
    for (int i = 0; i < count; ++i) {
        ids << QStringLiteral("uu-balapan-%1").arg(i);
        auto child = std::make_unique<QProcess>();
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("KAVORIND_SAVE_CHILD"), ids.last());
        env.insert(QStringLiteral("KAVORIND_SAVE_GO"), go);
        child->setProcessEnvironment(env);
        child->start(QCoreApplication::applicationFilePath(), QStringList());
        QVERIFY(child->waitForStarted());
        children.push_back(std::move(child));
    }
    QVERIFY(QFile(go).open(QIODevice::WriteOnly));
    for (auto& child : children) {
        QVERIFY(child->waitForFinished(90000));
        QVERIFY2(child->exitStatus() == QProcess::NormalExit && child->exitCode() == 0,
                 child->readAllStandardError().constData());
    }

    // A later program reads every one of them back.
    SecureStore store(storeOptions(home.dataDir()));
    DatabaseProvider database(&store, home.documentsDir());
    QCoro::waitFor(database.waitUntilIdle());
    QVERIFY2(!database.errorMessage(), qPrintable(database.errorMessage().value_or(QString())));
    QStringList read;
    for (const Law& law : database.laws())
        read << law.id;
    read.sort();
    QCOMPARE(read, ids);
    QCOMPARE(QDir(home.documentsDir() + QStringLiteral("/regulations"))
                 .entryList({QStringLiteral("*.json")}, QDir::Files)
                 .size(),
             count);
}

void TestSharedStoreWrites::anotherSessionsTokenStays_data() {
    QTest::addColumn<QString>("end"); // how the first session ends
    QTest::newRow("ended by the service") << "service";
    QTest::newRow("local sign-out") << "local";
    QTest::newRow("sign-out") << "logout";
}

void TestSharedStoreWrites::anotherSessionsTokenStays() {
    // Two holders of one store: the first signs in, the second takes the account over; when the
    // first session ends, the token of the second stays stored.
    QFETCH(QString, end);
    TwoHandles env;
    auto first = env.holder(&env.store, end == u"service" ? fastTiming() : noHeartbeat());
    QVERIFY(QCoro::waitFor(first->login(kUser, kPassword)).success());
    auto second = env.holder(&env.second, noHeartbeat());
    QVERIFY(QCoro::waitFor(second->login(kUser, kPassword, true)).success());
    const QString secondToken = env.service.activeToken(kUser);
    QCOMPARE(env.stored(kToken), std::optional<QString>(secondToken));

    if (end == u"service") {
        QTRY_VERIFY_WITH_TIMEOUT(!first->isSignedIn(), 5000);
        QTRY_COMPARE(async::runningDetached(), 0);
    } else if (end == u"local") {
        QCoro::waitFor(first->logoutLocally());
    } else {
        QCoro::waitFor(first->logout());
    }
    QVERIFY(!first->isSignedIn());
    QCOMPARE(env.stored(kToken), std::optional<QString>(secondToken));
    QVERIFY(second->isSignedIn());
    // The next start is signed in as the second session.
    {
        SecureStore third(storeOptions(env.home.dataDir()));
        auto later = env.holder(&third, noHeartbeat());
        QVERIFY(later->isSignedIn());
        QCOMPARE(later->token(), std::optional<QString>(secondToken));
    }

    // The session that holds the stored token deletes it when it ends.
    QCoro::waitFor(second->logoutLocally());
    QCOMPARE(env.stored(kToken), std::nullopt);
}

void TestSharedStoreWrites::logQueueOfTwoHoldersKeepsEveryEntry() {
    // Both log while the service refuses every upload, so every entry stays queued.
    TwoHandles env;
    env.service.script("POST", QStringLiteral("/logs/sync"), Reply::answer(500, "{}"));
    auto first = env.holder(&env.store, noHeartbeat());
    auto second = env.holder(&env.second, noHeartbeat());
    const int count = 40;
    std::vector<QCoro::Task<void>> logging;
    QStringList ids;
    for (int i = 0; i < count; ++i) {
        ids << QStringLiteral("a%1").arg(i, 2, 10, QLatin1Char('0'))
            << QStringLiteral("b%1").arg(i, 2, 10, QLatin1Char('0'));
        logging.push_back(
            first->logActivity(QStringLiteral("VIEW_REGULATION"), details(ids[2 * i])));
        logging.push_back(
            second->logActivity(QStringLiteral("VIEW_REGULATION"), details(ids[2 * i + 1])));
    }
    for (auto& task : logging)
        QCoro::waitFor(task);
    ids.sort();
    QCOMPARE(queuedIds(env.stored(kQueue)), ids);

    // Accepted at last: each entry is sent, and the queue is gone.
    env.service.clearScripts();
    QCoro::waitFor(second->logActivity(QStringLiteral("VIEW_REGULATION"), details("last")));
    QCoro::waitFor(first->syncPendingLogs());
    QStringList uploaded;
    for (const boost::json::array& upload : env.service.logUploads())
        uploaded << queuedIds(json_text::serialize(upload));
    uploaded.removeDuplicates();
    uploaded.sort();
    ids << QStringLiteral("last");
    ids.sort();
    QCOMPARE(uploaded, ids);
    QCOMPARE(env.stored(kQueue), std::nullopt);
}

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    const QString child = qEnvironmentVariable("KAVORIND_SAVE_CHILD");
    if (!child.isEmpty())
        return childMain(child);
    TestSharedStoreWrites test;
    QTEST_SET_MAIN_SOURCE_PATH
    return QTest::qExec(&test, argc, argv);
}

#include "tst_shared_store_writes.moc"
