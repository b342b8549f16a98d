// The synchronisation of the three lists (folders, notes, bookmarks) against the local service
// over real HTTP: the merge rules, answers that change nothing, the loads and their bad input,
// the store failing, working without a token, and the order of uploads and merges when changes
// and requests overlap. Every test runs once per list.
#include "sync_test_env.h"

#include <QSignalSpy>
#include <QtTest>

#include <ctime>

using namespace sync_test;
using fake_service::Reply;

namespace {

const QString kTime = QStringLiteral("2024-01-01T10:00:00.000Z");

boost::json::array list(Kind k, std::initializer_list<QString> labels) {
    boost::json::array a;
    for (const QString& l : labels)
        a.push_back(record(k, l, l, kTime));
    return a;
}

QByteArray envelope(Kind k, const boost::json::value& payload) {
    boost::json::object o;
    o["success"] = true;
    o[kindName(k).toStdString()] = payload;
    return QByteArray::fromStdString(boost::json::serialize(o));
}

bool logged(const test_support::LogCapture& log, const QString& prefix) {
    for (const QString& line : log.lines())
        if (line.startsWith(prefix))
            return true;
    return false;
}

QString timeKey(Kind k) {
    return k == Kind::folders ? QStringLiteral("updatedAt") : QStringLiteral("timestamp");
}

void addKindRows(const char* suffix = "") {
    for (Kind k : {Kind::folders, Kind::annotations, Kind::bookmarks})
        QTest::newRow(qPrintable(kindName(k) + QLatin1String(suffix))) << int(k);
}

} // namespace

class TestListSync : public QObject {
    Q_OBJECT
private slots:
    void mergeRules_data();
    void mergeRules();
    void answersThatChangeNothing_data();
    void answersThatChangeNothing();
    void unreadableElementsGoBackAsReceived_data();
    void unreadableElementsGoBackAsReceived();
    void loadReadsTheListThenFetches_data();
    void loadReadsTheListThenFetches();
    void badStoredLists_data();
    void badStoredLists();
    void storeFailure_data();
    void storeFailure();
    void unreadListIsNeverSavedOver_data();
    void unreadListIsNeverSavedOver();
    void withoutTokenNothingIsSent_data();
    void withoutTokenNothingIsSent();
    void changesNotifyBeforeWaiting_data();
    void changesNotifyBeforeWaiting();
    void quickChangesEndInTheNewestList_data();
    void quickChangesEndInTheNewestList();
    void uploadsRunOneAtATime_data();
    void uploadsRunOneAtATime();
    void deletionDuringFetchStaysDeleted_data();
    void deletionDuringFetchStaysDeleted();
    void bookmarkToggledOffDuringFetchStaysOff();
    void idsStayUniqueInOneMillisecond_data();
    void idsStayUniqueInOneMillisecond();
    void localChangesSurviveEveryOrder_data();
    void localChangesSurviveEveryOrder();
    void unmergedListIsFetchedBeforeUpload_data();
    void unmergedListIsFetchedBeforeUpload();
    void failedFetchHoldsTheUploadBack_data();
    void failedFetchHoldsTheUploadBack();
    void changeBeforeTheLoadEndsIsKept_data();
    void changeBeforeTheLoadEndsIsKept();
    void laterEditWinsAcrossZones_data();
    void laterEditWinsAcrossZones();
    void deletedWhileSignedOutComesBack_data();
    void deletedWhileSignedOutComesBack();
    void failedUploadsAreLogged_data();
    void failedUploadsAreLogged();
    void destroyedWhileWorking_data();
    void destroyedWhileWorking();
};

// ---- the merge ----

void TestListSync::mergeRules_data() {
    QTest::addColumn<int>("kind");
    addKindRows();
}

void TestListSync::mergeRules() {
    QFETCH(int, kind);
    const Kind k = Kind(kind);
    Env env;
    env.signIn();
    const QString t = QStringLiteral("2024-01-01T10:00:00.000Z");
    boost::json::array local{
        record(k, "a", "a-local", t),
        record(k, "b", "b-local", QStringLiteral("2024-01-01T10:00:00.000001Z")),
        record(k, "c", "c-local", t),
        record(k, "e", "e-local", t),
        record(k, "f", "f-local", QStringLiteral("2024-01-01T17:00:00.000Z")),
    };
    boost::json::array remote{
        record(k, "d", "d-remote", t),
        // One microsecond later: replaces in place (a millisecond clock would call it equal).
        record(k, "b", "b-remote", QStringLiteral("2024-01-01T10:00:00.000002Z")),
        record(k, "a", "a-remote", t),                                          // equal
        record(k, "c", "c-remote", QStringLiteral("2024-01-01T09:00:00.000Z")), // earlier
        record(k, "e", "e-remote", std::nullopt), // no time: never replaces
        // The same instant in another zone.
        record(k, "f", "f-remote", QStringLiteral("2024-01-02T00:00:00.000+07:00")),
        record(k, "g", "g-remote", std::nullopt), // new, without a time: appended
    };
    env.putList(k, local);
    env.serviceHas(k, remote);

    auto h = env.settled(k);
    const QStringList expected{"a-local", "b-remote", "c-local", "e-local",
                               "f-local", "d-remote", "g-remote"};
    QCOMPARE(h->labels(), expected);
    QCOMPARE(labelsOfText(k, env.stored(storeKey(k))), expected);
    // The merged list goes back whole, and is what the service now holds.
    QCOMPARE(env.uploads(k).size(), 1);
    QCOMPARE(env.serviceLabels(k), expected);
    QCOMPARE(text(env.service.list(kUser, kindName(k))), text(h->json()));
    // The request carried the stored token.
    QCOMPARE(env.fetches(k).size(), 1);
    QVERIFY(env.fetches(k).first().header("Authorization").startsWith("Bearer "));
}

// ---- answers that change nothing ----

namespace {

struct BadAnswer {
    const char* name;
    bool logged;
    Reply (*reply)(Kind);
};

const BadAnswer kBadAnswers[] = {
    {"status 500", false,
     [](Kind) {
         return Reply::answer(500, R"({"success":false,"message":"Server error"})");
     }},
    {"status 401", false,
     [](Kind) {
         return Reply::answer(401, R"({"success":false,"message":"Token tidak valid"})");
     }},
    {"success false", false,
     [](Kind k) {
         boost::json::object o;
         o["success"] = false;
         o[kindName(k).toStdString()] = list(k, {"d"});
         return Reply::json(200, o);
     }},
    {"no payload", false,
     [](Kind) {
         return Reply::answer(200, R"({"success":true})");
     }},
    {"payload null", false,
     [](Kind k) {
         return Reply::answer(200, envelope(k, boost::json::value(nullptr)));
     }},
    {"not JSON", true,
     [](Kind) {
         return Reply::malformedJson(200);
     }},
    {"a JSON list", true,
     [](Kind) {
         return Reply::answer(200, R"([{"success":true}])");
     }},
    {"success not a boolean", true,
     [](Kind k) {
         boost::json::object o;
         o["success"] = "true";
         o[kindName(k).toStdString()] = list(k, {"d"});
         return Reply::json(200, o);
     }},
    {"payload not a list", true,
     [](Kind k) {
         return Reply::answer(200, envelope(k, record(k, "d", "d", kTime)));
     }},
    {"no answer", true,
     [](Kind) {
         return Reply::noAnswer();
     }},
    {"connection closed", true,
     [](Kind) {
         return Reply::closeConnection();
     }},
    {"answer cut short", true,
     [](Kind k) {
         return Reply::truncated(200, envelope(k, list(k, {"d"})));
     }},
};

} // namespace

void TestListSync::answersThatChangeNothing_data() {
    QTest::addColumn<int>("kind");
    QTest::addColumn<int>("answer");
    for (Kind k : {Kind::folders, Kind::annotations, Kind::bookmarks})
        for (int i = 0; i < int(std::size(kBadAnswers)); ++i)
            QTest::newRow(qPrintable(kindName(k) + QStringLiteral(": ") + kBadAnswers[i].name))
                << int(k) << i;
}

void TestListSync::answersThatChangeNothing() {
    QFETCH(int, kind);
    QFETCH(int, answer);
    const Kind k = Kind(kind);
    const BadAnswer& bad = kBadAnswers[answer];
    Env env;
    env.client.setDefaultTimeout(300ms);
    env.signIn();
    env.putList(k, list(k, {"a"}));
    const std::optional<QString> before = env.stored(storeKey(k));
    env.serviceHas(k, list(k, {"s"}));
    env.service.script("GET", QLatin1Char('/') + kindName(k), bad.reply(k));
    test_support::LogCapture log;

    auto h = env.settled(k);
    QCOMPARE(h->labels(), QStringList{"a"});
    // (QtNetwork sends a GET again once when the connection closes without an answer.)
    QVERIFY(!env.fetches(k).isEmpty());
    QCOMPARE(env.uploads(k).size(), 0);
    QCOMPARE(env.serviceLabels(k), QStringList{"s"});
    QCOMPARE(env.stored(storeKey(k)), before);
    const QString prefix = QStringLiteral("Error fetching/merging ") + kindName(k) + ": ";
    QCOMPARE(logged(log, prefix), bad.logged);
    // A pull-to-refresh meets the same answer: still nothing changes.
    QCoro::waitFor(h->fetchAndMerge());
    QCOMPARE(h->labels(), QStringList{"a"});
    QCOMPARE(env.uploads(k).size(), 0);
}

// ---- loads ----

void TestListSync::unreadableElementsGoBackAsReceived_data() {
    QTest::addColumn<int>("kind");
    QTest::addColumn<QByteArray>("element"); // as the service sends it
    QTest::addColumn<bool>("sentBack");      // else left out: the service refuses non-objects
    for (Kind k : {Kind::folders, Kind::annotations, Kind::bookmarks}) {
        const QByteArray time = timeKey(k).toUtf8();
        const QByteArray label = labelKey(k);
        QTest::newRow(qPrintable(kindName(k) + ": not an object"))
            << int(k) << QByteArray("1.0E2") << false;
        QTest::newRow(qPrintable(kindName(k) + ": a field of the wrong kind"))
            << int(k) << QByteArray(R"({ "id" : "x", ")" + label + R"(" : 7, "extra":"\u00e9\/"})")
            << true;
        QTest::newRow(qPrintable(kindName(k) + ": a time that is not ISO-8601"))
            << int(k) << QByteArray(R"({"id":"x",")" + time + R"(":"kemarin"})") << true;
        QTest::newRow(qPrintable(kindName(k) + ": a time that is a number"))
            << int(k) << QByteArray(R"({"id":"x",")" + time + R"(":1.70e12})") << true;
    }
}

void TestListSync::unreadableElementsGoBackAsReceived() {
    QFETCH(int, kind);
    QFETCH(QByteArray, element);
    QFETCH(bool, sentBack);
    const Kind k = Kind(kind);
    Env env;
    env.signIn();
    env.putList(k, list(k, {"a"}));
    const QByteArray readable = QByteArray::fromStdString(
        boost::json::serialize(record(k, QStringLiteral("d"), QStringLiteral("d"), kTime)));
    env.service.script("GET", QLatin1Char('/') + kindName(k),
                       Reply::answer(200, R"({"success":true,")" + kindName(k).toUtf8() + R"(":[)" +
                                              readable + ", " + element + "]}"));
    test_support::LogCapture log;
    const QString kept = (sentBack ? QStringLiteral("Keeping an unreadable element of ") +
                                         kindName(k) + QStringLiteral(" as received: \"")
                                   : QStringLiteral("Leaving out an element of ") + kindName(k) +
                                         QStringLiteral(" that is not an object: \"")) +
                         kindName(k) + QStringLiteral("\"[1]: ");
    const QByteArray uploadEnd = sentBack ? "}," + element + "]}" : QByteArray("}]}");
    const auto keptLines = [&] {
        int n = 0;
        for (const QString& line : log.lines())
            n += line.startsWith(kept) ? 1 : 0;
        return n;
    };

    // The readable rest merges and goes up with the element exactly as received at its end (an
    // element that is not an object is left out).
    auto h = env.settled(k);
    QCOMPARE(h->labels(), (QStringList{"a", "d"}));
    QCOMPARE(labelsOfText(k, env.stored(storeKey(k))), (QStringList{"a", "d"}));
    QCOMPARE(env.uploads(k).size(), 1);
    QVERIFY2(env.uploads(k).last().body.endsWith(uploadEnd),
             env.uploads(k).last().body.constData());
    QCOMPARE(keptLines(), 1);

    // Received again: named no more; every later upload still carries it.
    QCoro::waitFor(h->fetchAndMerge());
    h->add(QStringLiteral("n"));
    QCoro::waitFor(h->idle());
    QCOMPARE(h->labels(), (QStringList{"a", "d", "n"}));
    QCOMPARE(keptLines(), 1);
    QCOMPARE(env.uploads(k).size(), 3);
    QVERIFY(env.uploads(k).last().body.endsWith(uploadEnd));
    QCOMPARE(env.service.list(kUser, kindName(k)).size(), std::size_t(sentBack ? 4 : 3));
    QVERIFY(!logged(log, QStringLiteral("Error fetching/merging ")));
}

void TestListSync::loadReadsTheListThenFetches_data() {
    QTest::addColumn<int>("kind");
    addKindRows();
}

void TestListSync::loadReadsTheListThenFetches() {
    QFETCH(int, kind);
    const Kind k = Kind(kind);
    Env env;
    env.putList(k, list(k, {"a", "b"}));
    {
        // Without a token: the stored list, one notification, no request.
        BusyStore busy(env);
        auto h = env.holder(k);
        QSignalSpy changed(h->object(), h->listChanged());
        busy.release();
        QCoro::waitFor(h->idle());
        QCOMPARE(h->labels(), (QStringList{"a", "b"}));
        QCOMPARE(changed.size(), 1);
        QVERIFY(env.service.requests().isEmpty());
    }
    env.signIn();
    env.serviceHas(k, list(k, {"c"}));
    auto h = env.settled(k);
    QCOMPARE(h->labels(), (QStringList{"a", "b", "c"}));
    QCOMPARE(env.fetches(k).size(), 1);
    QCOMPARE(env.serviceLabels(k), (QStringList{"a", "b", "c"}));
}

void TestListSync::badStoredLists_data() {
    QTest::addColumn<int>("kind");
    QTest::addColumn<QString>("storedText");
    QTest::addColumn<QString>("logPrefix"); // empty: nothing logged
    QTest::addColumn<bool>("notified");
    QTest::addColumn<bool>("fetched");
    const QList<QPair<const char*, QString>> texts{
        {"empty text", QString()},
        {"not JSON", QStringLiteral("[{\"id\":")},
        {"an object", QStringLiteral("{\"id\":\"a\"}")},
        {"null", QStringLiteral("null")},
        {"elements not objects", QStringLiteral("[1,2]")},
        {"a field of the wrong kind", QStringLiteral("[{\"id\":\"a\",\"%1\":5}]")},
        {"a time that is not ISO-8601", QStringLiteral("[{\"id\":\"a\",\"%2\":\"besok\"}]")},
    };
    for (Kind k : {Kind::folders, Kind::annotations, Kind::bookmarks}) {
        for (const auto& [name, t] : texts) {
            QString stored = t;
            if (stored.contains(QLatin1String("%1")))
                stored = stored.arg(QLatin1String(labelKey(k)));
            else if (stored.contains(QLatin1String("%2")))
                stored = stored.arg(timeKey(k));
            const bool empty = stored.isEmpty();
            const QString row = kindName(k) + QStringLiteral(": ") + QLatin1String(name);
            switch (k) {
            case Kind::folders:
                // An empty text counts as nothing stored; anything unreadable stops the load.
                QTest::newRow(qPrintable(row))
                    << int(k) << stored
                    << (empty ? QString() : QStringLiteral("Error loading user folders: ")) << false
                    << empty;
                break;
            case Kind::annotations:
                QTest::newRow(qPrintable(row))
                    << int(k) << stored << QStringLiteral("Error parsing annotations: ") << true
                    << true;
                break;
            case Kind::bookmarks:
                QTest::newRow(qPrintable(row))
                    << int(k) << stored << QStringLiteral("Error parsing bookmarks: ") << true
                    << true;
                break;
            }
        }
    }
}

void TestListSync::badStoredLists() {
    QFETCH(int, kind);
    QFETCH(QString, storedText);
    QFETCH(QString, logPrefix);
    QFETCH(bool, notified);
    QFETCH(bool, fetched);
    const Kind k = Kind(kind);
    Env env;
    env.signIn();
    env.put(storeKey(k), storedText);
    env.serviceHas(k, list(k, {"s"}));
    test_support::LogCapture log;

    BusyStore busy(env);
    auto h = env.holder(k);
    QSignalSpy changed(h->object(), h->listChanged());
    busy.release();
    QCoro::waitFor(h->idle());
    if (logPrefix.isEmpty())
        QVERIFY2(log.lines().filter(QStringLiteral("Error")).isEmpty(),
                 qPrintable(log.lines().join('\n')));
    else
        QVERIFY2(logged(log, logPrefix), qPrintable(log.lines().join('\n')));
    // The load's own notification, and the merge's when it fetched.
    QCOMPARE(changed.size(), int(notified) + int(fetched));
    QCOMPARE(env.fetches(k).size(), int(fetched));
    QCOMPARE(h->labels(), fetched ? QStringList{"s"} : QStringList{});

    // The next change writes a readable list over the unreadable text.
    h->add(QStringLiteral("n"));
    QCoro::waitFor(h->idle());
    QVERIFY(labelsOfText(k, env.stored(storeKey(k))).contains(QStringLiteral("n")));
    // Nothing the service held is lost: an unmerged list is fetched before it is uploaded.
    QVERIFY(env.serviceLabels(k).contains(QStringLiteral("s")));
    QVERIFY(env.serviceLabels(k).contains(QStringLiteral("n")));
}

void TestListSync::storeFailure_data() {
    QTest::addColumn<int>("kind");
    QTest::addColumn<QString>("logPrefix");
    QTest::newRow("folders") << int(Kind::folders) << "Error loading user folders: ";
    QTest::newRow("annotations") << int(Kind::annotations) << "Error loading annotations: ";
    QTest::newRow("bookmarks") << int(Kind::bookmarks) << "Error loading settings: ";
}

void TestListSync::storeFailure() {
    QFETCH(int, kind);
    QFETCH(QString, logPrefix);
    const Kind k = Kind(kind);
    Env env;
    env.signIn();
    env.damageStore();
    QFile file(SecureStore::storeFilePath(env.home.dataDir()));
    QVERIFY(file.open(QIODevice::ReadOnly));
    const QByteArray damaged = file.readAll();
    file.close();
    test_support::LogCapture log;

    BusyStore busy(env);
    auto h = env.holder(k);
    QSignalSpy changed(h->object(), h->listChanged());
    busy.release();
    QCoro::waitFor(h->idle());
    QVERIFY2(logged(log, logPrefix), qPrintable(log.lines().join('\n')));
    QCOMPARE(changed.size(), 0);
    QVERIFY(!logged(log, QStringLiteral("Error fetching/merging ")));
    QVERIFY(env.service.requests().isEmpty());

    // A change still shows; its save fails with a debug line; the user's file stays as it was.
    h->add(QStringLiteral("n"));
    QCOMPARE(h->labels(), QStringList{"n"});
    QCoro::waitFor(h->idle());
    QVERIFY(logged(log, QStringLiteral("Error saving ") + kindName(k) + ": "));
    QVERIFY(logged(log, QStringLiteral("Error syncing ") + kindName(k) + " (offline): "));
    QVERIFY(file.open(QIODevice::ReadOnly));
    QCOMPARE(file.readAll(), damaged);
}

void TestListSync::unreadListIsNeverSavedOver_data() {
    QTest::addColumn<int>("kind");
    QTest::addColumn<bool>("retryByFetch"); // else by the next change
    for (Kind k : {Kind::folders, Kind::annotations, Kind::bookmarks}) {
        QTest::newRow(qPrintable(kindName(k) + ": retried by a refresh")) << int(k) << true;
        QTest::newRow(qPrintable(kindName(k) + ": retried by the next change")) << int(k) << false;
    }
}

void TestListSync::unreadListIsNeverSavedOver() {
    QFETCH(int, kind);
    QFETCH(bool, retryByFetch);
    const Kind k = Kind(kind);
    Env env;
    env.signIn();
    env.putList(k, list(k, {"a", "b"}));
    env.serviceHas(k, list(k, {"s"}));
    env.lockStore();
    auto h = env.settled(k);
    QVERIFY(h->isLoaded());
    QVERIFY(h->loadFailed());

    // A change shows and is kept; nothing is written over the stored list or sent.
    h->add(QStringLiteral("n"));
    QCoro::waitFor(h->idle());
    QCOMPARE(h->labels(), QStringList{"n"});
    QVERIFY(h->loadFailed());
    QVERIFY(env.uploads(k).isEmpty());
    QVERIFY(env.fetches(k).isEmpty());

    env.unlockStore();
    QCOMPARE(labelsOfText(k, env.stored(storeKey(k))), (QStringList{"a", "b"}));
    QSignalSpy changed(h->object(), h->listChanged());
    QStringList expected;
    if (retryByFetch) {
        QCoro::waitFor(h->fetchAndMerge());
        expected = QStringList{"a", "b", "n", "s"};
    } else {
        h->add(QStringLiteral("m"));
        QCoro::waitFor(h->idle());
        expected = QStringList{"a", "b", "n", "m", "s"};
    }
    QCoro::waitFor(h->idle());
    QVERIFY(!h->loadFailed());
    QVERIFY(changed.size() >= 1);
    QCOMPARE(h->labels(), expected);
    QCOMPARE(labelsOfText(k, env.stored(storeKey(k))), expected);
    QCOMPARE(env.serviceLabels(k), expected);
    // The service's copy was merged before anything was sent.
    QCOMPARE(env.service.requests().first().method, QByteArray("GET"));
}

// ---- without a token ----

void TestListSync::withoutTokenNothingIsSent_data() {
    QTest::addColumn<int>("kind");
    addKindRows();
}

void TestListSync::withoutTokenNothingIsSent() {
    QFETCH(int, kind);
    const Kind k = Kind(kind);
    Env env;
    auto h = env.settled(k);
    test_support::LogCapture log;
    h->add(QStringLiteral("a"));
    h->add(QStringLiteral("b"));
    h->remove(QStringLiteral("a"));
    QCoro::waitFor(h->idle());
    QCoro::waitFor(h->fetchAndMerge());
    QCoro::waitFor(h->upload());
    QCOMPARE(h->labels(), QStringList{"b"});
    QCOMPARE(labelsOfText(k, env.stored(storeKey(k))), QStringList{"b"});
    QVERIFY(env.service.requests().isEmpty());
    QVERIFY2(log.lines().isEmpty(), qPrintable(log.lines().join('\n')));
}

// ---- change and notify before the first wait ----

void TestListSync::changesNotifyBeforeWaiting_data() {
    QTest::addColumn<int>("kind");
    addKindRows();
}

void TestListSync::changesNotifyBeforeWaiting() {
    QFETCH(int, kind);
    const Kind k = Kind(kind);
    Env env;
    env.signIn();
    auto h = env.settled(k);
    QSignalSpy changed(h->object(), h->listChanged());
    h->add(QStringLiteral("a"));
    // No event has run yet: the list and the notification are there already.
    QCOMPARE(h->labels(), QStringList{"a"});
    QCOMPARE(changed.size(), 1);
    h->remove(QStringLiteral("a"));
    QCOMPARE(h->labels(), QStringList{});
    QCOMPARE(changed.size(), 2);
    QCoro::waitFor(h->idle());
    QCOMPARE(env.serviceLabels(k), QStringList{});
}

// ---- overlapping changes and requests ----

void TestListSync::quickChangesEndInTheNewestList_data() {
    QTest::addColumn<int>("kind");
    addKindRows();
}

void TestListSync::quickChangesEndInTheNewestList() {
    QFETCH(int, kind);
    const Kind k = Kind(kind);
    Env env;
    env.signIn();
    auto h = env.settled(k);
    // The texts are made on a worker thread; the writes and uploads still end in the newest list.
    QStringList expected;
    for (int i = 0; i < 25; ++i) {
        const QString label = QStringLiteral("r%1").arg(i);
        h->add(label);
        expected << label;
        if (i % 5 == 4) {
            h->remove(QStringLiteral("r%1").arg(i - 2));
            expected.removeAll(QStringLiteral("r%1").arg(i - 2));
        }
    }
    QCOMPARE(h->labels(), expected);
    QCoro::waitFor(h->idle());
    QCOMPARE(labelsOfText(k, env.stored(storeKey(k))), expected);
    QCOMPARE(env.serviceLabels(k), expected);
}

void TestListSync::uploadsRunOneAtATime_data() {
    QTest::addColumn<int>("kind");
    addKindRows();
}

void TestListSync::uploadsRunOneAtATime() {
    QFETCH(int, kind);
    const Kind k = Kind(kind);
    const QString path = QLatin1Char('/') + kindName(k) + QStringLiteral("/sync");
    Env env;
    env.signIn();
    env.serviceHas(k, list(k, {"a", "b", "c"}));
    auto h = env.settled(k);
    QCOMPARE(env.uploads(k).size(), 1);

    // The first deletion's upload is slow to be answered; the second deletion comes while it is
    // under way. The service applies each upload when it answers it.
    env.service.script("POST", path, Reply::delayed(400ms).once());
    h->remove(QStringLiteral("a"));
    QVERIFY(env.service.waitForRequests("POST", path, 2));
    h->remove(QStringLiteral("b"));
    QCoro::waitFor(h->idle());

    const auto uploads = env.uploads(k);
    QCOMPARE(uploads.size(), 3);
    QCOMPARE(labelsOf(k, uploads[1].json().at(kindName(k).toStdString()).as_array()),
             (QStringList{"b", "c"}));
    QCOMPARE(labelsOf(k, uploads[2].json().at(kindName(k).toStdString()).as_array()),
             QStringList{"c"});
    // The newest list arrived last: neither deletion comes back.
    QCOMPARE(env.serviceLabels(k), QStringList{"c"});
    QCoro::waitFor(h->fetchAndMerge());
    QCOMPARE(h->labels(), QStringList{"c"});
}

void TestListSync::deletionDuringFetchStaysDeleted_data() {
    QTest::addColumn<int>("kind");
    addKindRows();
}

void TestListSync::deletionDuringFetchStaysDeleted() {
    QFETCH(int, kind);
    const Kind k = Kind(kind);
    const QString path = QLatin1Char('/') + kindName(k);
    Env env;
    env.signIn();
    env.serviceHas(k, list(k, {"a", "b"}));
    auto h = env.settled(k);
    QCOMPARE(h->labels(), (QStringList{"a", "b"}));

    // A pull-to-refresh whose answer (the copy as it was when asked) comes late; meanwhile the
    // user deletes b and adds c.
    env.service.script("GET", path,
                       Reply::answer(200, envelope(k, list(k, {"a", "b"}))).after(300ms).once());
    async::startDetached(h->fetchAndMerge());
    QVERIFY(env.service.waitForRequests("GET", path, 2));
    h->remove(QStringLiteral("b"));
    h->add(QStringLiteral("c"));
    QCoro::waitFor(h->idle());
    QCOMPARE(h->labels(), (QStringList{"a", "c"}));
    QCOMPARE(env.serviceLabels(k), (QStringList{"a", "c"}));
    QCOMPARE(labelsOfText(k, env.stored(storeKey(k))), (QStringList{"a", "c"}));
}

void TestListSync::bookmarkToggledOffDuringFetchStaysOff() {
    // The viewer's toggle takes the bookmark of a provision out by its node, not its id.
    Env env;
    env.signIn();
    env.serviceHas(Kind::bookmarks, list(Kind::bookmarks, {"a", "b"}));
    auto h = env.settled(Kind::bookmarks);
    SettingsProvider& p = static_cast<BookmarksHolder&>(*h).p;
    QCOMPARE(h->labels(), (QStringList{"a", "b"}));
    const BookmarkItem b = p.bookmarks().at(1);
    env.service.script(
        "GET", QStringLiteral("/bookmarks"),
        Reply::answer(200, envelope(Kind::bookmarks, list(Kind::bookmarks, {"a", "b"})))
            .after(300ms)
            .once());
    async::startDetached(h->fetchAndMerge());
    QVERIFY(env.service.waitForRequests("GET", QStringLiteral("/bookmarks"), 2));
    QCoro::waitFor(p.toggleBookmark(
        b.lawId, b.lawTitle,
        NodeFields(b.nodeId, b.nodeType, b.nodeNumber, b.nodeTitle, b.nodeContent)));
    QVERIFY(!p.isBookmarked(b.lawId, b.nodeId));
    QCoro::waitFor(h->idle());
    QCOMPARE(h->labels(), QStringList{"a"});
    QCOMPARE(env.serviceLabels(Kind::bookmarks), QStringList{"a"});
    // Toggled on again: a new bookmark of the same provision.
    QCoro::waitFor(p.toggleBookmark(
        b.lawId, b.lawTitle,
        NodeFields(b.nodeId, b.nodeType, b.nodeNumber, b.nodeTitle, b.nodeContent)));
    QCoro::waitFor(h->idle());
    QVERIFY(p.isBookmarked(b.lawId, b.nodeId));
    QCOMPARE(env.serviceLabels(Kind::bookmarks).size(), 2);
}

void TestListSync::idsStayUniqueInOneMillisecond_data() {
    QTest::addColumn<int>("kind");
    addKindRows();
}

void TestListSync::idsStayUniqueInOneMillisecond() {
    QFETCH(int, kind);
    const Kind k = Kind(kind);
    Env env;
    auto h = env.settled(k);
    // Many records on one provision at once: most share a clock reading.
    for (int i = 0; i < 30; ++i)
        h->add(QStringLiteral("p"));
    const QStringList ids = h->ids();
    QCOMPARE(ids.size(), 30);
    QCOMPARE(QSet<QString>(ids.cbegin(), ids.cend()).size(), 30);
    const QString removed = ids[3];
    h->removeId(removed);
    QCoro::waitFor(h->idle());
    QCOMPARE(h->ids().size(), 29);
    QVERIFY(!h->ids().contains(removed));
}

namespace {

// How the upload of a change and a pull-to-refresh overlap.
enum class Order {
    fetchWhileUploadIsSlow,    // the fetch is answered before the upload is applied
    fetchAfterFailedUpload,    // the upload is refused; then a fetch
    fetchAfterCutUpload,       // the upload's answer breaks off; then a fetch
    twoFetchesWhileSlow,       // two fetches answered before the upload is applied
    changeWhileFetchIsSlow,    // the change is made while the fetch's answer is awaited
    restartAfterRefusedUpload, // the upload is refused; the program quits and starts again
    restartAfterNoAnswer,      // the upload gets no answer; the program quits and starts again
    restartAfterOfflineStart,  // started without the service; changed, quit, started online
};

bool restarts(Order o) {
    return o == Order::restartAfterRefusedUpload || o == Order::restartAfterNoAnswer ||
           o == Order::restartAfterOfflineStart;
}

} // namespace

void TestListSync::localChangesSurviveEveryOrder_data() {
    QTest::addColumn<int>("kind");
    QTest::addColumn<bool>("edit"); // the change: b relabelled "b2" (else b deleted)
    // The service's records carry a zone-less time written an hour to the east, which reads an
    // hour ahead of this device's clock: the edit's own time is earlier than the version it edits.
    QTest::addColumn<bool>("ahead");
    QTest::addColumn<int>("order");
    const QList<QPair<const char*, Order>> orders = {
        {"fetch while the upload is slow", Order::fetchWhileUploadIsSlow},
        {"fetch after a refused upload", Order::fetchAfterFailedUpload},
        {"fetch after an upload cut short", Order::fetchAfterCutUpload},
        {"two fetches while the upload is slow", Order::twoFetchesWhileSlow},
        {"change while the fetch is slow", Order::changeWhileFetchIsSlow},
        {"restart after a refused upload", Order::restartAfterRefusedUpload},
        {"restart after an upload without answer", Order::restartAfterNoAnswer},
        {"restart after a start without the service", Order::restartAfterOfflineStart},
    };
    for (Kind k : {Kind::folders, Kind::annotations, Kind::bookmarks})
        for (bool edit : {false, true})
            for (bool ahead : {false, true}) {
                if (edit && k == Kind::bookmarks)
                    continue; // a bookmark has no edit of its own
                if (ahead && !edit)
                    continue;
                for (const auto& [name, order] : orders)
                    QTest::newRow(qPrintable(
                        kindName(k) +
                        (edit ? (ahead ? ": edit of a time ahead, " : ": edit, ") : ": delete, ") +
                        name))
                        << int(k) << edit << ahead << int(order);
            }
}

void TestListSync::localChangesSurviveEveryOrder() {
    QFETCH(int, kind);
    QFETCH(bool, edit);
    QFETCH(bool, ahead);
    QFETCH(int, order);
    const Kind k = Kind(kind);
    const Order o = Order(order);
    const QString path = QLatin1Char('/') + kindName(k);
    const QString syncPath = path + QStringLiteral("/sync");
    const QString time =
        ahead ? IsoDateTime::fromMicrosecondsSinceEpoch(
                    IsoDateTime::now().microsecondsSinceEpoch() + 3'600'000'000, false)
                    .toIsoString()
              : kTime;
    boost::json::array copy;
    for (const char* label : {"a", "b"})
        copy.push_back(record(k, label, label, time));
    Env env;
    const QString token = env.signIn();
    env.serviceHas(k, copy);
    std::unique_ptr<Holder> h;
    if (o == Order::restartAfterOfflineStart) {
        // Merged once, in an earlier run; this run starts without the service.
        env.settled(k).reset();
        env.service.script("*", QStringLiteral("*"), Reply::closeConnection());
    }
    h = env.settled(k);
    QCOMPARE(h->labels(), (QStringList{"a", "b"}));
    env.service.clearRequests();
    const QStringList expected = edit ? QStringList{"a", "b2"} : QStringList{"a"};
    const auto makeChange = [&] {
        if (edit)
            QVERIFY(h->relabel(h->idOf(QStringLiteral("b")), QStringLiteral("b2")));
        else
            h->remove(QStringLiteral("b"));
        QCOMPARE(h->labels(), expected);
    };

    switch (o) {
    case Order::fetchWhileUploadIsSlow:
    case Order::twoFetchesWhileSlow:
        env.service.script("POST", syncPath, Reply::delayed(400ms).once());
        makeChange();
        QVERIFY(env.service.waitForRequests("POST", syncPath, 1));
        async::startDetached(h->fetchAndMerge());
        if (o == Order::twoFetchesWhileSlow)
            async::startDetached(h->fetchAndMerge());
        QVERIFY(env.service.waitForRequests("GET", path, o == Order::twoFetchesWhileSlow ? 2 : 1));
        break;
    case Order::fetchAfterFailedUpload:
    case Order::fetchAfterCutUpload:
        env.service.script("POST", syncPath,
                           o == Order::fetchAfterFailedUpload
                               ? Reply::answer(500, R"({"success":false})").once()
                               : Reply::truncated(200, R"({"success":true})").once());
        makeChange();
        QCoro::waitFor(h->idle());
        QCOMPARE(env.serviceLabels(k), (QStringList{"a", "b"}));
        async::startDetached(h->fetchAndMerge());
        break;
    case Order::changeWhileFetchIsSlow:
        env.service.script("GET", path, Reply::answer(200, envelope(k, copy)).after(400ms).once());
        async::startDetached(h->fetchAndMerge());
        QVERIFY(env.service.waitForRequests("GET", path, 1));
        makeChange();
        break;
    case Order::restartAfterRefusedUpload:
    case Order::restartAfterNoAnswer:
    case Order::restartAfterOfflineStart:
        if (o != Order::restartAfterOfflineStart)
            env.service.script("POST", syncPath,
                               o == Order::restartAfterRefusedUpload
                                   ? Reply::answer(500, R"({"success":false})")
                                   : Reply::closeConnection());
        makeChange();
        QCoro::waitFor(h->idle());
        QCOMPARE(env.serviceLabels(k), (QStringList{"a", "b"}));
        QCOMPARE(labelsOfText(k, env.stored(storeKey(k))), expected);
        {
            // Kept beside the list, with no token in it.
            const std::optional<QString> pending =
                env.stored(storeKey(k) + QStringLiteral("_pending"));
            QVERIFY(pending);
            QVERIFY2(pending->contains(QStringLiteral("\"id\":\"b\"")), qPrintable(*pending));
            QVERIFY(!pending->contains(token));
        }
        h.reset();
        env.service.clearScripts();
        h = env.holder(k);
        break;
    }
    QCoro::waitFor(h->idle());
    QCOMPARE(h->labels(), expected);
    QCOMPARE(labelsOfText(k, env.stored(storeKey(k))), expected);
    QCOMPARE(env.serviceLabels(k), expected);
    // The last list the service received is the changed one.
    const auto uploads = env.uploads(k);
    QVERIFY(!uploads.isEmpty());
    json_text::ParseError ec;
    const boost::json::value last = json_text::parse(uploads.last().body.toStdString(), ec);
    QVERIFY(!ec);
    QCOMPARE(labelsOf(k, last.at(kindName(k).toStdString()).as_array()), expected);
    // The service has taken the change: nothing is pending any more.
    json_text::ParseError pendingError;
    const boost::json::value pending = json_text::parse(
        env.stored(storeKey(k) + QStringLiteral("_pending")).value_or(QStringLiteral("{}")),
        pendingError);
    QVERIFY(!pendingError && pending.is_object());
    for (const char* key : {"deleted", "changed"}) {
        const boost::json::value* entries = pending.get_object().if_contains(key);
        QCOMPARE(entries ? text(*entries) : QStringLiteral("absent"), QStringLiteral("[]"));
    }
    if (restarts(o)) {
        // And the start after that keeps it.
        h = env.settled(k);
        QCOMPARE(h->labels(), expected);
        QCOMPARE(env.serviceLabels(k), expected);
    }
}

void TestListSync::unmergedListIsFetchedBeforeUpload_data() {
    QTest::addColumn<int>("kind");
    QTest::addColumn<bool>("newToken"); // signed in again after a merge under another token
    for (Kind k : {Kind::folders, Kind::annotations, Kind::bookmarks}) {
        QTest::newRow(qPrintable(kindName(k) + QStringLiteral(": signed in after the load")))
            << int(k) << false;
        QTest::newRow(qPrintable(kindName(k) + QStringLiteral(": a new token"))) << int(k) << true;
    }
}

void TestListSync::unmergedListIsFetchedBeforeUpload() {
    QFETCH(int, kind);
    QFETCH(bool, newToken);
    const Kind k = Kind(kind);
    Env env;
    env.putList(k, list(k, {"x"}));
    std::unique_ptr<Holder> h;
    if (newToken) {
        env.signIn();
        h = env.settled(k);
        QCOMPARE(env.serviceLabels(k), QStringList{"x"});
        // Meanwhile another device adds y; this device signs in again.
        env.serviceHas(k, list(k, {"x", "y"}));
        env.signIn();
    } else {
        // Loaded while signed out (no fetch); then signed in, which starts no fetch of this list.
        h = env.settled(k);
        env.serviceHas(k, list(k, {"y"}));
        env.signIn();
    }
    env.service.clearRequests();

    h->add(QStringLiteral("z"));
    QCoro::waitFor(h->idle());
    // The service's copy was fetched and merged before anything was uploaded over it.
    const auto requests = env.service.requests();
    QVERIFY(requests.size() >= 2);
    QCOMPARE(requests[0].method, QByteArray("GET"));
    QCOMPARE(h->labels(), (QStringList{"x", "z", "y"}));
    QCOMPARE(env.serviceLabels(k), (QStringList{"x", "z", "y"}));
    QCOMPARE(env.uploads(k).size(), 1);
}

void TestListSync::failedFetchHoldsTheUploadBack_data() {
    QTest::addColumn<int>("kind");
    addKindRows();
}

void TestListSync::failedFetchHoldsTheUploadBack() {
    QFETCH(int, kind);
    const Kind k = Kind(kind);
    const QString path = QLatin1Char('/') + kindName(k);
    Env env;
    env.putList(k, list(k, {"x"}));
    auto h = env.settled(k);
    env.serviceHas(k, list(k, {"y"}));
    env.signIn();

    env.service.script("GET", path, Reply::answer(503, R"({"success":false})"));
    h->add(QStringLiteral("z"));
    QCoro::waitFor(h->idle());
    QCOMPARE(env.fetches(k).size(), 1);
    QCOMPARE(env.uploads(k).size(), 0);
    QCOMPARE(env.serviceLabels(k), QStringList{"y"});
    QCOMPARE(h->labels(), (QStringList{"x", "z"}));

    // The next change, with the service answering again, merges and uploads.
    env.service.clearScripts();
    h->add(QStringLiteral("w"));
    QCoro::waitFor(h->idle());
    QCOMPARE(h->labels(), (QStringList{"x", "z", "w", "y"}));
    QCOMPARE(env.serviceLabels(k), (QStringList{"x", "z", "w", "y"}));
}

void TestListSync::changeBeforeTheLoadEndsIsKept_data() {
    QTest::addColumn<int>("kind");
    addKindRows();
}

void TestListSync::changeBeforeTheLoadEndsIsKept() {
    QFETCH(int, kind);
    const Kind k = Kind(kind);
    Env env;
    env.signIn();
    env.putList(k, list(k, {"a", "b"}));
    env.serviceHas(k, list(k, {"a", "b", "s"}));
    BusyStore busy(env);
    auto h = env.holder(k);
    QVERIFY(!h->isLoaded()); // the store's read is still under way
    QSignalSpy changed(h->object(), h->listChanged());
    h->add(QStringLiteral("n"));
    QCOMPARE(h->labels(), QStringList{"n"});
    QCOMPARE(changed.size(), 1);
    spin(100);
    QVERIFY(!h->isLoaded());
    busy.release();
    QCoro::waitFor(h->idle());
    QCOMPARE(h->labels(), (QStringList{"a", "b", "n", "s"}));
    QCOMPARE(labelsOfText(k, env.stored(storeKey(k))), (QStringList{"a", "b", "n", "s"}));
    QCOMPARE(env.serviceLabels(k), (QStringList{"a", "b", "n", "s"}));
    // Nothing reached the store or the service before the load: the first upload came after the
    // service's copy was fetched.
    QCOMPARE(env.service.requests().first().method, QByteArray("GET"));
}

namespace {

// The process's time zone (POSIX rules, no daylight saving) until the end of the scope.
class ZoneSetting {
public:
    ZoneSetting()
        : had_(qEnvironmentVariableIsSet("TZ"))
        , previous_(qgetenv("TZ")) {}
    ZoneSetting(const ZoneSetting&) = delete;
    ZoneSetting& operator=(const ZoneSetting&) = delete;
    ~ZoneSetting() {
        if (had_)
            qputenv("TZ", previous_);
        else
            qunsetenv("TZ");
        tzset();
    }
    void set(const QByteArray& zone) {
        qputenv("TZ", zone);
        tzset();
    }

private:
    bool had_;
    QByteArray previous_;
};

} // namespace

void TestListSync::laterEditWinsAcrossZones_data() {
    QTest::addColumn<int>("kind");
    QTest::addColumn<QByteArray>("firstZone");
    QTest::addColumn<QByteArray>("secondZone");
    for (Kind k : {Kind::folders, Kind::annotations}) { // a bookmark has no edit of its own
        QTest::newRow(qPrintable(kindName(k) + QStringLiteral(": WITA, then WIB")))
            << int(k) << QByteArray("WITA-8") << QByteArray("WIB-7");
        QTest::newRow(qPrintable(kindName(k) + QStringLiteral(": WIB, then WITA")))
            << int(k) << QByteArray("WIB-7") << QByteArray("WITA-8");
    }
}

void TestListSync::laterEditWinsAcrossZones() {
    // Two devices of one account, an hour apart in their clocks' zones, edit one record a moment
    // apart: the later edit is the one every device keeps.
    QFETCH(int, kind);
    QFETCH(QByteArray, firstZone);
    QFETCH(QByteArray, secondZone);
    const Kind k = Kind(kind);
    const QString id = QStringLiteral("n");
    Env env; // the first device
    OtherDevice second;
    env.serviceHas(k, list(k, {id}));
    ZoneSetting zone;

    zone.set(firstZone);
    env.signIn();
    {
        auto h = env.settled(k);
        QVERIFY(h->relabel(id, QStringLiteral("first")));
        QCoro::waitFor(h->idle());
    }
    QCOMPARE(env.serviceLabels(k), QStringList{"first"});

    zone.set(secondZone);
    second.signIn(env);
    {
        auto h = env.settled(k, &second.store);
        QCOMPARE(h->labels(), QStringList{"first"});
        QVERIFY(h->relabel(id, QStringLiteral("second")));
        QCoro::waitFor(h->idle());
    }
    QCOMPARE(env.serviceLabels(k), QStringList{"second"});

    // The next start of each device, in its own zone, keeps the later edit. (The service keeps
    // one session per account: each device signs in again.)
    zone.set(firstZone);
    env.signIn();
    {
        auto h = env.settled(k);
        QCOMPARE(h->labels(), QStringList{"second"});
    }
    zone.set(secondZone);
    second.signIn(env);
    {
        auto h = env.settled(k, &second.store);
        QCOMPARE(h->labels(), QStringList{"second"});
    }
    QCOMPARE(env.serviceLabels(k), QStringList{"second"});
    // The edit's time went out in UTC.
    const boost::json::array held = env.service.list(kUser, kindName(k));
    const std::string time(held.at(0).as_object().at(timeKey(k).toStdString()).as_string());
    QVERIFY2(time.ends_with('Z'), time.c_str());
}

void TestListSync::deletedWhileSignedOutComesBack_data() {
    QTest::addColumn<int>("kind");
    QTest::addColumn<bool>("restart"); // the program quits and starts again before the sign-in
    for (Kind k : {Kind::folders, Kind::annotations, Kind::bookmarks})
        for (bool restart : {false, true})
            QTest::newRow(qPrintable(
                kindName(k) + (restart ? QStringLiteral(", restarted") : QStringLiteral(""))))
                << int(k) << restart;
}

void TestListSync::deletedWhileSignedOutComesBack() {
    QFETCH(int, kind);
    QFETCH(bool, restart);
    const Kind k = Kind(kind);
    Env env;
    env.signIn();
    env.serviceHas(k, list(k, {"a", "b"}));
    auto h = env.settled(k);
    env.signOut();
    h->remove(QStringLiteral("a"));
    QCoro::waitFor(h->idle());
    QCOMPARE(h->labels(), QStringList{"b"});
    if (restart) {
        h.reset();
        h = env.settled(k);
    }
    env.signIn();
    QCoro::waitFor(h->fetchAndMerge());
    QCOMPARE(h->labels(), (QStringList{"b", "a"}));
}

void TestListSync::failedUploadsAreLogged_data() {
    QTest::addColumn<int>("kind");
    QTest::addColumn<int>("status"); // 0: no answer
    QTest::addColumn<QString>("line");
    for (Kind k : {Kind::folders, Kind::annotations, Kind::bookmarks}) {
        const QString n = kindName(k);
        QTest::newRow(qPrintable(n + QStringLiteral(": 200")))
            << int(k) << 200 << QStringLiteral("Successfully synced %1 to server.").arg(n);
        QTest::newRow(qPrintable(n + QStringLiteral(": 500")))
            << int(k) << 500 << QStringLiteral("Failed to sync %1 to server: 500").arg(n);
        QTest::newRow(qPrintable(n + QStringLiteral(": no answer")))
            << int(k) << 0 << QStringLiteral("Error syncing %1 (offline): ").arg(n);
    }
}

void TestListSync::failedUploadsAreLogged() {
    QFETCH(int, kind);
    QFETCH(int, status);
    QFETCH(QString, line);
    const Kind k = Kind(kind);
    Env env;
    env.client.setDefaultTimeout(300ms);
    env.signIn();
    auto h = env.settled(k);
    const QString path = QLatin1Char('/') + kindName(k) + QStringLiteral("/sync");
    if (status == 0)
        env.service.script("POST", path, Reply::closeConnection());
    else if (status != 200)
        env.service.script("POST", path, Reply::answer(status, R"({"success":false})"));
    test_support::LogCapture log;
    h->add(QStringLiteral("a"));
    QCoro::waitFor(h->idle());
    QVERIFY2(status == 0 ? logged(log, line) : log.contains(line),
             qPrintable(log.lines().join('\n')));
    // The local list is not touched by the upload's outcome.
    QCOMPARE(h->labels(), QStringList{"a"});
    QCOMPARE(labelsOfText(k, env.stored(storeKey(k))), QStringList{"a"});
}

void TestListSync::destroyedWhileWorking_data() {
    QTest::addColumn<int>("kind");
    QTest::addColumn<int>("moment"); // 0: loading, 1: uploading, 2: fetching
    const QStringList moments{"loading", "uploading", "fetching"};
    for (Kind k : {Kind::folders, Kind::annotations, Kind::bookmarks})
        for (int m = 0; m < 3; ++m)
            QTest::newRow(qPrintable(kindName(k) + QStringLiteral(": ") + moments[m]))
                << int(k) << m;
}

void TestListSync::destroyedWhileWorking() {
    QFETCH(int, kind);
    QFETCH(int, moment);
    const Kind k = Kind(kind);
    Env env;
    env.client.setDefaultTimeout(300ms);
    env.signIn();
    env.putList(k, list(k, {"a"}));
    const int detached = async::runningDetached();
    {
        auto h = env.holder(k);
        if (moment > 0) {
            QCoro::waitFor(h->idle());
            env.service.script("*", QStringLiteral("*"), Reply::noAnswer());
            // Under way: the request has reached the service, which does not answer.
            if (moment == 1) {
                const qsizetype sent = env.uploads(k).size();
                h->add(QStringLiteral("b"));
                QTRY_COMPARE(env.uploads(k).size(), sent + 1);
            } else {
                const qsizetype sent = env.fetches(k).size();
                async::startDetached(h->fetchAndMerge());
                QTRY_COMPARE(env.fetches(k).size(), sent + 1);
            }
        }
        h->add(QStringLiteral("c")); // waits for the load, the save or the upload before it
    }
    // The holder is gone; what it waited for ends later and touches nothing.
    QTRY_VERIFY(!test_support::hasCallsUnderWay(env.client));
    QTRY_COMPARE(async::runningDetached(), detached);
    QVERIFY(env.service.isListening());
}

QTEST_GUILESS_MAIN(TestListSync)
#include "tst_list_sync.moc"
