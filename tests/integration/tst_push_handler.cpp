// The background push handler: deleting a downloaded regulation through a fresh regulation store
// on the application's own secure store and documents folder.
#include "application.h"
#include "providers/database_provider.h"
#include "test_support.h"
#include "utils/json_text.h"

#include <QCoro/QCoroTask>
#include <QDir>
#include <QFile>
#include <QtTest>

namespace {

// Builds the smallest regulation text the store is given here: an object with only "id" and
// "title", e.g. id "r1" gives {"id":"r1","title":"Peraturan r1"}.
QString regulationJson(const QString& id) {
    boost::json::object o;
    o["id"] = json_text::toJson(id);
    o["title"] = json_text::toJson(QStringLiteral("Peraturan ") + id);
    return json_text::serialize(o);
}

// Turns a thrown std::exception from saveRegulation into false, so callers can QVERIFY the waited
// result. id is taken by value so the coroutine frame keeps its own copy across the suspension.
QCoro::Task<bool> saved(DatabaseProvider* db, QString id) {
    try {
        co_await db->saveRegulation(regulationJson(id), id);
    } catch (const std::exception&) {
        co_return false;
    }
    co_return true;
}

// Ids in the order db->laws() holds them; the tests compare against ordered lists.
QStringList idsOf(const DatabaseProvider* db) {
    QStringList ids;
    for (const Law& law : db->laws())
        ids << law.id;
    return ids;
}

} // namespace

class TestPushHandler : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void init();
    void deletesThroughAFreshStore();
    void otherDataChangesNothing_data();
    void otherDataChangesNothing();
    void deletesFromTheChosenFolder();
    void cleanupTestCase();

private:
    // Where the default folder keeps a regulation: <documents>/regulations/<id>.json.
    QString file(const QString& id) const { return folder_ + QLatin1Char('/') + id + ".json"; }

    // home_ is created before app_ and outlives it. db_ points into app_ and is valid only until
    // cleanupTestCase resets app_.
    std::unique_ptr<test_support::TempHome> home_;
    std::unique_ptr<Application> app_;
    DatabaseProvider* db_ = nullptr;
    QString folder_;
};

void TestPushHandler::initTestCase() {
    // Before anything opens the application's secure store.
    home_ = std::make_unique<test_support::TempHome>();
    app_ = std::make_unique<Application>(Application::Options::fromEnvironment());
    db_ = &app_->database();
    // Waits until the store has finished its own start-up work before any test runs.
    QCoro::waitFor(db_->waitUntilIdle());
    folder_ = home_->documentsDir() + "/regulations";
}

// Runs before every test. It restores the default folder, then saves r1 and r2, so each test
// starts with both in the screens' store. The last step proves both are listed.
void TestPushHandler::init() {
    QVERIFY(QCoro::waitFor(db_->setCustomStoragePath(std::nullopt)));
    for (const QString& id : {QStringLiteral("r1"), QStringLiteral("r2")})
        QVERIFY(QCoro::waitFor(saved(db_, id)));
    QCOMPARE(idsOf(db_), QStringList({"r1", "r2"}));
}

// The push handler deletes through a store of its own. db_ keeps its stale list until
// loadDownloadedLaws rereads the folder.
void TestPushHandler::deletesThroughAFreshStore() {
    QCoro::waitFor(app_->handlePushMessage(
        QVariantMap{{"action", "DELETE_LOCAL_LAW"}, {"regulationId", "r1"}}));
    QVERIFY(!QFile::exists(file("r1")));
    QVERIFY(QFile::exists(file("r2")));
    // The store the screens use is not told.
    QCOMPARE(idsOf(db_), QStringList({"r1", "r2"}));
    QCoro::waitFor(db_->loadDownloadedLaws());
    QCOMPARE(idsOf(db_), QStringList({"r2"}));
}

// Rows that must leave both files in place. The action match is case-sensitive, and regulationId
// must be a single text. An id that is not downloaded, an id refused as a path, and an empty map
// also do nothing.
void TestPushHandler::otherDataChangesNothing_data() {
    QTest::addColumn<QVariantMap>("data");
    QTest::newRow("other action") << QVariantMap{{"action", "OPEN_LAW"}, {"regulationId", "r1"}};
    QTest::newRow("action in lower case")
        << QVariantMap{{"action", "delete_local_law"}, {"regulationId", "r1"}};
    QTest::newRow("no id") << QVariantMap{{"action", "DELETE_LOCAL_LAW"}};
    QTest::newRow("id is not a text")
        << QVariantMap{{"action", "DELETE_LOCAL_LAW"}, {"regulationId", 1}};
    QTest::newRow("id is a list") << QVariantMap{{"action", "DELETE_LOCAL_LAW"},
                                                 {"regulationId", QStringList{"r1"}}};
    QTest::newRow("not downloaded")
        << QVariantMap{{"action", "DELETE_LOCAL_LAW"}, {"regulationId", "r9"}};
    QTest::newRow("refused id swallowed")
        << QVariantMap{{"action", "DELETE_LOCAL_LAW"}, {"regulationId", "../r1"}};
    QTest::newRow("empty") << QVariantMap();
}

void TestPushHandler::otherDataChangesNothing() {
    QFETCH(QVariantMap, data);
    // QCoro::waitFor rethrows an exception from the task, so a row such as "../r1" also proves
    // nothing escapes handlePushMessage.
    QCoro::waitFor(app_->handlePushMessage(data));
    QVERIFY(QFile::exists(file("r1")));
    QVERIFY(QFile::exists(file("r2")));
}

// After switching to a custom folder, r3 is saved there. The push deletes it from that folder,
// while r1 in the default folder is untouched. The next init switches back to the default folder.
void TestPushHandler::deletesFromTheChosenFolder() {
    const QString chosen = home_->path() + "/chosen";
    QVERIFY(QCoro::waitFor(db_->setCustomStoragePath(chosen)));
    QVERIFY(QCoro::waitFor(saved(db_, "r3")));
    QVERIFY(QFile::exists(chosen + "/r3.json"));
    // The fresh store reads the chosen folder before it deletes.
    QCoro::waitFor(app_->handlePushMessage(
        QVariantMap{{"action", "DELETE_LOCAL_LAW"}, {"regulationId", "r3"}}));
    QVERIFY(!QFile::exists(chosen + "/r3.json"));
    QVERIFY(QFile::exists(file("r1")));
}

void TestPushHandler::cleanupTestCase() {
    // Gives pending background work up to five seconds before the application, and with it db_'s
    // target, is destroyed.
    app_->finishBackgroundWork(std::chrono::seconds(5));
    app_.reset();
}

QTEST_GUILESS_MAIN(TestPushHandler)
#include "tst_push_handler.moc"
