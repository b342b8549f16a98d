// The activity-log queue, the log reads, the regulation requests and their notices, against the
// local service over real HTTP.
#include "auth_test_env.h"

#include "providers/request_notice_dialogs.h"
#include "service/api_envelope.h"
#include "utils/json_text.h"

#include <QtTest>

using namespace auth_test;
using fake_service::Reply;

namespace {

// Storage key holding the pending log entries as JSON text; tests read it through queueIn and
// check that it is gone once an upload is accepted.
const QString kQueue = QStringLiteral("pending_logs");
// Path of the log upload; every check on uploads counts or reads the POST requests recorded for
// it.
const QString kSync = QStringLiteral("/logs/sync");

// Each entry is told apart only by "regulationId", which idsOf reads back; the fixed title just
// makes the details look like a real entry.
boost::json::object details(const char* id) {
    boost::json::object d;
    d["regulationId"] = id;
    d["title"] = "Judul";
    return d;
}

// Reads the stored queue as a JSON array. An absent key, text that does not parse, or JSON that is
// not an array all give an empty array, so tests use env.stored where they must tell an absent key
// from an unreadable one.
boost::json::array queueIn(Env& env) {
    const auto stored = env.stored(kQueue);
    if (!stored)
        return {};
    // The error code is not inspected; the result is judged only by the is_array test below.
    json_text::ParseError ec;
    boost::json::value v = json_text::parse(*stored, ec);
    return v.is_array() ? v.get_array() : boost::json::array();
}

// The "regulationId" of each entry of a list of log entries.
QStringList idsOf(const boost::json::array& entries) {
    // The at calls throw on an element without "details" or "regulationId" or on an element that
    // is not an object, so passing through here also proves every element is a whole entry.
    QStringList ids;
    for (const auto& e : entries)
        ids << ApiEnvelope::textForm(e.at("details").at("regulationId"));
    return ids;
}

// Flattens every upload the service recorded, in order. For example, uploads [a, b] and then [c]
// give a, b, c, and an entry sent twice shows up twice, which is how the tests catch resends.
QStringList uploadedIds(Env& env) {
    QStringList ids;
    for (const auto& upload : env.service.logUploads())
        ids << idsOf(upload);
    return ids;
}

} // namespace

// QtTest runs each private slot as a test; a slot ending in _data supplies the rows for the test
// of the same name.
class TestActivityLog : public QObject {
    Q_OBJECT
private slots:
    void entryShapeAndSignedOutUpload();
    void signedInUploadCarriesTheToken();
    void failedUploadKeepsTheQueue_data();
    void failedUploadKeepsTheQueue();
    void entryLoggedDuringAnUploadGoesWithTheNext();
    void overlappingActionsAreSentOnceEach();
    void unreadableQueueIsReplaced_data();
    void unreadableQueueIsReplaced();
    void elementsThatAreNotEntriesAreDropped();
    void holderDestroyedDuringAnUpload_data();
    void holderDestroyedDuringAnUpload();
    void uploadEndedByTheSessionRule();
    void startUpUploadsTheQueue();
    void fetchActivityLogs();
    void listReadsOnBadAnswers_data();
    void listReadsOnBadAnswers();
    void loginHistory();
    void requestRegulation_data();
    void requestRegulation();
    void requestHeaders();
    void notices_data();
    void notices();
    void noticeAcknowledgedIsNotShownAgain();
    void noticeCheckFailures_data();
    void noticeCheckFailures();
    void noticeShownOnceWhileOpen();
    void noticesCloseWhenTheSessionEnds_data();
    void noticesCloseWhenTheSessionEnds();
    void noticesWithoutScreenOrSession();
};

// ---- the queue ----

void TestActivityLog::entryShapeAndSignedOutUpload() {
    Env env;
    auto auth = env.provider();
    // Created before logActivity, so the three lines compared at the end fall inside the capture.
    test_support::LogCapture log;
    boost::json::object d;
    d["role"] = "viewer";
    d["regulationId"] = "uu-contoh-1-2024";
    d["title"] = "UU Perpustakaan";
    // waitFor returns only after the upload has ended, which is why the request count and the
    // stored key can be checked right away.
    QCoro::waitFor(auth->logActivity(QStringLiteral("VIEW_REGULATION"), d));

    const auto sent = env.service.requests("POST", kSync);
    QCOMPARE(sent.size(), 1);
    // The provider from env.provider() is not signed in, so the upload goes without a token.
    QVERIFY(!sent.first().hasHeader("Authorization"));
    QCOMPARE(sent.first().header("Content-Type"), QByteArray("application/json"));
    const boost::json::value body = sent.first().json();
    const boost::json::array& logs = body.at("logs").as_array();
    QCOMPARE(logs.size(), std::size_t(1));
    const boost::json::object& entry = logs[0].as_object();
    // boost::json::object keeps insertion order, so this list compares both the set of keys and
    // the order in which the entry was built.
    QStringList keys;
    for (const auto& e : entry)
        keys << json_text::toQString(e.key());
    QCOMPARE(keys, QStringList({"action", "deviceInfo", "details", "timestamp"}));
    QCOMPARE(ApiEnvelope::textForm(entry.at("action")), QStringLiteral("VIEW_REGULATION"));
    QCOMPARE(ApiEnvelope::textForm(entry.at("deviceInfo")), AuthProvider::deviceInfo());
    // The details object comes through unchanged, with its keys still in the order they were set
    // above.
    QCOMPARE(
        json_text::serialize(entry.at("details")),
        QStringLiteral(
            R"({"role":"viewer","regulationId":"uu-contoh-1-2024","title":"UU Perpustakaan"})"));
    // The timestamp must be UTC, marked by the trailing Z, and must parse with milliseconds.
    const QString stamp = ApiEnvelope::textForm(entry.at("timestamp"));
    QVERIFY(stamp.endsWith(QLatin1Char('Z')));
    QVERIFY(QDateTime::fromString(stamp, Qt::ISODateWithMs).isValid());

    // Accepted: the key is gone.
    QVERIFY(!env.stored(kQueue));
    // Exactly three lines: the local queueing, the upload of one entry and its acceptance, with no
    // other log output.
    QCOMPARE(log.lines(), QStringList({QStringLiteral("Logged activity locally: VIEW_REGULATION"),
                                       QStringLiteral("Attempting to sync 1 pending logs..."),
                                       QStringLiteral("Successfully synced 1 logs to server")}));
}

void TestActivityLog::signedInUploadCarriesTheToken() {
    Env env;
    auto auth = env.signedIn(AuthTiming());
    QCoro::waitFor(auth->logActivity(QStringLiteral("DOWNLOAD_START"), details("a")));
    const auto sent = env.service.requests("POST", kSync);
    QCOMPARE(sent.size(), 1);
    // The token is sent as "Bearer " followed by the provider's current token.
    QCOMPARE(sent.first().header("Authorization"), "Bearer " + auth->token()->toUtf8());
    env.settle(*auth);
}

void TestActivityLog::failedUploadKeepsTheQueue_data() {
    // Row kinds pick the Reply built in the test: 0 a scripted status and body, 1 a closed
    // connection, 2 no answer, 3 the scripted answer cut short.
    QTest::addColumn<int>("kind"); // 0: scripted, 1: close, 2: no answer, 3: truncated
    QTest::addColumn<int>("status");
    QTest::addColumn<QByteArray>("body");
    QTest::addColumn<QString>("logLine");
    const QString offline =
        QStringLiteral("Failed to sync logs (offline or backend unreachable): ");
    QTest::newRow("500") << 0 << 500 << QByteArray(R"({"success":false})")
                         << "Server rejected log sync: 500";
    QTest::newRow("401 not terminated")
        << 0 << 401 << QByteArray(R"({"success":false})") << "Server rejected log sync: 401";
    // An empty logLine means no log line is required; only the queue is checked for this row.
    QTest::newRow("200 success false") << 0 << 200 << QByteArray(R"({"success":false})") << "";
    // A 200 alone is not enough: the body must be a JSON object with a boolean "success" true, and
    // each of these rows breaks one of those conditions.
    QTest::newRow("200 not JSON") << 0 << 200 << QByteArray("OK")
                                  << offline + "the server's answer is not valid JSON";
    QTest::newRow("200 malformed JSON") << 0 << 200 << QByteArray(R"({"success":true,)")
                                        << offline + "the server's answer is not valid JSON";
    QTest::newRow("200 JSON list") << 0 << 200 << QByteArray(R"([true])")
                                   << offline + "the server's answer is not a JSON object";
    QTest::newRow("200 success as text")
        << 0 << 200 << QByteArray(R"({"success":"true"})")
        << offline + "the server's answer has no boolean \"success\"";
    QTest::newRow("200 empty body")
        << 0 << 200 << QByteArray() << offline + "the server's answer is not valid JSON";
    // Only the common prefix is required here, so any reason text after it passes.
    QTest::newRow("closed connection") << 1 << 0 << QByteArray() << offline;
    QTest::newRow("no answer") << 2 << 0 << QByteArray()
                               << offline + "the server sent nothing for 300 ms";
    // The status and body would be accepted if whole; cutting them short makes the upload fail.
    QTest::newRow("answer cut short")
        << 3 << 200 << QByteArray(R"({"success":true,"message":"ok"})") << offline;
}

// The upload keeps every entry on any answer other than 200 with "success" true; the next
// logged action uploads them all again, followed by the new one.
void TestActivityLog::failedUploadKeepsTheQueue() {
    QFETCH(int, kind);
    QFETCH(int, status);
    QFETCH(QByteArray, body);
    QFETCH(QString, logLine);
    Env env;
    // 300 ms matches the "300 ms" named in the no-answer row's log line, and keeps that row short.
    env.client.setDefaultTimeout(300ms);
    auto auth = env.provider();
    // Chained conditional: kind 0 scripts the row's answer, 1 a closed connection, 2 no answer,
    // and anything else the truncated answer.
    Reply reply = kind == 0   ? Reply::answer(status, body)
                  : kind == 1 ? Reply::closeConnection()
                  : kind == 2 ? Reply::noAnswer()
                              : Reply::truncated(status, body);
    // The script answers every upload to this path until clearScripts, so both actions below fail
    // to upload.
    env.service.script("POST", kSync, reply);
    test_support::LogCapture log;
    QCoro::waitFor(auth->logActivity(QStringLiteral("COPY_NODE_CONTENT"), details("a")));
    QCoro::waitFor(auth->logActivity(QStringLiteral("COPY_NODE_CONTENT"), details("b")));
    // After two failed uploads both entries are still queued, oldest first.
    QCOMPARE(idsOf(queueIn(env)), QStringList({"a", "b"}));
    // Lines are matched by prefix because the failure reason may follow the expected text.
    if (!logLine.isEmpty()) {
        bool found = false;
        for (const QString& l : log.lines())
            found |= l.startsWith(logLine);
        // On failure, every captured line is printed to show what was logged instead.
        QVERIFY2(found, qPrintable(log.lines().join('\n')));
    }
    // No upload reached the service's own record while the script answered.
    QVERIFY(env.service.logUploads().isEmpty());

    // The service is back: everything goes, oldest first, once.
    env.service.clearScripts();
    QCoro::waitFor(auth->logActivity(QStringLiteral("COPY_NODE_CONTENT"), details("c")));
    // An exact match proves no entry was sent twice and none was lost.
    QCOMPARE(uploadedIds(env), QStringList({"a", "b", "c"}));
    QVERIFY(!env.stored(kQueue));
    const auto uploads = env.service.requests("POST", kSync);
    const boost::json::value last = uploads.last().json();
    // The last request alone carries all three, so the kept entries went in the same upload as the
    // new one.
    QCOMPARE(idsOf(last.at("logs").as_array()), QStringList({"a", "b", "c"}));
}

// An action logged while an upload is on its way stays queued after that upload succeeds and
// goes with the next one; the entries sent leave the queue only once accepted.
void TestActivityLog::entryLoggedDuringAnUploadGoesWithTheNext() {
    Env env;
    auto auth = env.provider();
    // The first upload comes back late enough that it surely is on its way while "b" is queued
    // (and within the deadline).
    env.client.setDefaultTimeout(10s);
    // Only the first upload is delayed; the 3 s delay stays well under the 10 s timeout set above,
    // so it ends in success rather than a timeout.
    env.service.script("POST", kSync, Reply::delayed(3000ms).once());
    auto first = auth->logActivity(QStringLiteral("ADD_BOOKMARK"), details("a"));
    // Waits until the first upload has reached the service before logging "b", so "b" is queued
    // while that upload is in flight.
    QVERIFY(env.service.waitForRequests("POST", kSync, 1));
    auto second = auth->logActivity(QStringLiteral("ADD_BOOKMARK"), details("b"));
    // The first upload is still on its way: both entries are queued, one upload in flight.
    QTRY_COMPARE(idsOf(queueIn(env)), QStringList({"a", "b"}));
    QVERIFY(test_support::hasCallsUnderWay(env.client));
    // Logging "b" did not start a second upload while the first was still open.
    QCOMPARE(env.service.requests("POST", kSync).size(), 1);
    QCoro::waitFor(first);
    QCoro::waitFor(second);
    const auto uploads = env.service.requests("POST", kSync);
    QCOMPARE(uploads.size(), 2);
    // The first upload carries only "a", the entry present when it was sent; "b" went in a second
    // upload of its own.
    QCOMPARE(idsOf(uploads[0].json().at("logs").as_array()), QStringList{"a"});
    QCOMPARE(idsOf(uploads[1].json().at("logs").as_array()), QStringList{"b"});
    QVERIFY(!env.stored(kQueue));
}

// Many actions at once, with slow and failing uploads in between: each entry reaches the service
// exactly once and nothing stays behind.
void TestActivityLog::overlappingActionsAreSentOnceEach() {
    Env env;
    auto auth = env.provider();
    // Two scripts on the same path: a 150 ms delay and a single 503 answer after 100 ms, so
    // uploads are slow and at least one is refused.
    env.service.script("POST", kSync, Reply::delayed(150ms));
    env.service.script("POST", kSync,
                       Reply::answer(503, R"({"success":false})").after(100ms).once());
    std::vector<QCoro::Task<void>> tasks;
    QStringList expected;
    // Twelve actions, with a 60 ms pause after every fourth (i = 3, 7, 11), so new actions arrive
    // while uploads are running.
    for (int i = 0; i < 12; ++i) {
        const QByteArray id = QByteArray::number(i);
        expected << QString::fromLatin1(id);
        tasks.push_back(auth->logActivity(QStringLiteral("VIEW_SECTION"), details(id.constData())));
        if (i % 4 == 3)
            QTest::qWait(60);
    }
    for (auto& t : tasks)
        QCoro::waitFor(t);
    // A final sync sends whatever the refused upload left queued.
    QCoro::waitFor(auth->syncPendingLogs());
    // Ids 0 to 11 in order: each entry was uploaded once, oldest first.
    QCOMPARE(uploadedIds(env), expected);
    QVERIFY(!env.stored(kQueue));
    // One follow-up served every call made while an upload ran.
    QVERIFY(env.service.requests("POST", kSync).size() < 12);
}

// Three stored values that are not JSON arrays.
void TestActivityLog::unreadableQueueIsReplaced_data() {
    QTest::addColumn<QString>("stored");
    QTest::newRow("object") << R"({"logs":[]})";
    QTest::newRow("not JSON") << "garbage";
    QTest::newRow("empty text") << "";
}

void TestActivityLog::unreadableQueueIsReplaced() {
    QFETCH(QString, stored);
    Env env;
    // A failing upload keeps the new queue in storage, so its content can be read afterwards.
    env.service.script("POST", kSync, Reply::answer(500, "{}"));
    // Stored before the provider exists, so its start-up sees this text.
    env.put(kQueue, stored);
    auto auth = env.provider();
    // An unreadable queue starts no upload at start-up, unlike a readable one (see
    // startUpUploadsTheQueue).
    QVERIFY(env.service.requests("POST", kSync).isEmpty());
    QCoro::waitFor(auth->logActivity(QStringLiteral("SHARE_NODE_CONTENT"), details("x")));
    // Only the new entry: the unreadable text was replaced, not merged with it.
    QCOMPARE(idsOf(queueIn(env)), QStringList{"x"});
}

// Elements of the stored queue that are not objects would make the service refuse every upload:
// they are dropped when the queue is read, named once in the debug log.
void TestActivityLog::elementsThatAreNotEntriesAreDropped() {
    Env env;
    env.service.script("POST", kSync, Reply::answer(500, "{}"));
    // A whole entry with the four fields a logged action carries.
    boost::json::object kept{{"action", "VIEW_REGULATION"},
                             {"deviceInfo", "windows 10"},
                             {"details", details("kept")},
                             {"timestamp", "2024-05-01T10:00:00.000Z"}};
    // The well-formed entry followed by a number, a text and null.
    env.put(kQueue, json_text::serialize(boost::json::array{kept, 1, "x", nullptr}));
    // Created before the provider, so the capture also covers start-up reads of the queue.
    test_support::LogCapture log;
    auto auth = env.provider();
    // idsOf would throw on the non-object elements, so passing here shows the stored text had
    // already lost them when the provider returned.
    QCOMPARE(idsOf(queueIn(env)), QStringList{"kept"});
    QCoro::waitFor(auth->logActivity(QStringLiteral("ADD_BOOKMARK"), details("new")));
    // The dropped elements appear as compact JSON in a single log line.
    const QString dropped =
        QStringLiteral("Dropped queued log entries that are not JSON objects: [1,\"x\",null]");
    // Filtering for the prefix and expecting one line shows the drop is named once, although the
    // queue is read again when "new" is logged.
    QCOMPARE(log.lines().filter(QStringLiteral("Dropped queued log entries")),
             QStringList{dropped});

    // With the failing script removed, the sync sends the kept entry and the new one in their
    // queued order.
    env.service.clearScripts();
    QCoro::waitFor(auth->syncPendingLogs());
    QCOMPARE(uploadedIds(env), QStringList({"kept", "new"}));
    QVERIFY(!env.stored(kQueue));
}

void TestActivityLog::holderDestroyedDuringAnUpload_data() {
    // false: the provider is destroyed before the upload reaches the service; true: after the
    // service has the request.
    QTest::addColumn<bool>("requestSent"); // the holder goes while the store or the service works
    QTest::newRow("during the store's step") << false;
    QTest::newRow("during the request") << true;
}

// The holder of a test (or of a program at its quit) can go while its upload waits: the upload
// ends without touching it, and what it waited for finishes on its own.
void TestActivityLog::holderDestroyedDuringAnUpload() {
    QFETCH(bool, requestSent);
    Env env;
    // The 200 ms delay keeps the upload waiting long enough for the provider to be destroyed in
    // either row.
    env.service.script("POST", kSync, Reply::delayed(200ms));
    auto auth = env.provider();
    // The task runs detached, so nothing in the test holds it while the provider is destroyed.
    async::startDetached(auth->logActivity(QStringLiteral("VIEW_SECTION"), details("late")));
    // In the "during the request" row, waits until the service has the upload before destroying
    // the provider.
    if (requestSent)
        QVERIFY(env.service.waitForRequests("POST", kSync, 1));
    // Destroys the provider while its upload is still waiting.
    auth.reset();
    // The detached task must still reach its end after its provider is gone; QTRY waits for that.
    QTRY_COMPARE(async::runningDetached(), 0);
    // No request is left open in the client after the task ended.
    QVERIFY(!test_support::hasCallsUnderWay(env.client));
    // The entry was queued and stays until a later upload is accepted.
    QCOMPARE(idsOf(queueIn(env)), QStringList{"late"});
}

void TestActivityLog::uploadEndedByTheSessionRule() {
    Env env;
    auto auth = env.signedIn(AuthTiming());
    // Signing in elsewhere ends this provider's session on the service side, so its next
    // authorized upload is refused under the session rule.
    env.service.signInElsewhere(kUser, kPassword);
    QStringList ended;
    // Collects each termination message, so a double report would show as a count of two.
    auth->setOnSessionTerminated([&ended](const QString& m) { ended << m; });
    // This upload is the call that finds the session ended: the provider signs out, reports once,
    // and keeps the entry.
    QCoro::waitFor(auth->logActivity(QStringLiteral("ADD_ANNOTATION"), details("n")));
    QVERIFY(!auth->isSignedIn());
    QCOMPARE(ended.size(), 1);
    QCOMPARE(idsOf(queueIn(env)), QStringList{"n"});
    // Signed out now: the next upload goes without a token and is accepted.
    QCoro::waitFor(auth->syncPendingLogs());
    QVERIFY(!env.stored(kQueue));
    QVERIFY(!env.service.requests("POST", kSync).last().hasHeader("Authorization"));
}

void TestActivityLog::startUpUploadsTheQueue() {
    Env env;
    // A token valid on the service is stored before the provider starts, so start-up restores it.
    env.put(QStringLiteral("auth_token"), env.service.signInElsewhere(kUser, kPassword));
    // One well-formed entry is queued in storage before start-up.
    boost::json::array queue;
    boost::json::object e;
    e["action"] = "VIEW_REGULATION";
    e["deviceInfo"] = "windows 10";
    e["details"] = details("q");
    e["timestamp"] = "2025-01-01T00:00:00.000Z";
    queue.push_back(e);
    env.put(kQueue, json_text::serialize(queue));
    // The count right after shows that this call returns once the start-up upload has been sent.
    auto auth = env.provider(AuthTiming());
    QVERIFY(auth->isSignedIn());
    const auto sent = env.service.requests("POST", kSync);
    QCOMPARE(sent.size(), 1);
    // The restore came first, so the upload carries the restored token.
    QCOMPARE(sent.first().header("Authorization"), "Bearer " + auth->token()->toUtf8());
    QVERIFY(!env.stored(kQueue));
    env.settle(*auth);
}

// ---- the account's logs ----

void TestActivityLog::fetchActivityLogs() {
    Env env;
    auto auth = env.provider();
    // Signed out, the read returns an empty list without any request.
    QVERIFY(QCoro::waitFor(auth->fetchActivityLogs()).isEmpty());
    QVERIFY(env.service.requests("GET", QStringLiteral("/logs/my-logs")).isEmpty());

    // After sign-in, one action is logged so the account has two entries.
    QVERIFY(QCoro::waitFor(auth->login(kUser, kPassword)).success());
    QCoro::waitFor(auth->logActivity(QStringLiteral("DOWNLOAD_SUCCESS"), details("uu")));
    const QList<boost::json::object> logs = QCoro::waitFor(auth->fetchActivityLogs());
    // The entry logged last comes first in the list.
    QCOMPARE(logs.size(), 2); // the upload, then the service's own sign-in entry
    QCOMPARE(ApiEnvelope::textForm(logs[0].at("action")), QStringLiteral("DOWNLOAD_SUCCESS"));
    QCOMPARE(ApiEnvelope::textForm(logs[1].at("action")), QStringLiteral("LOGIN"));
    // The read carries the current token.
    QCOMPARE(
        env.service.requests("GET", QStringLiteral("/logs/my-logs")).last().header("Authorization"),
        "Bearer " + auth->token()->toUtf8());

    // Ended by the service: an empty list and the session is gone.
    env.service.signInElsewhere(kUser, kPassword);
    // The read made after the takeover returns empty and signs the provider out.
    QVERIFY(QCoro::waitFor(auth->fetchActivityLogs()).isEmpty());
    QVERIFY(!auth->isSignedIn());
    env.settle(*auth);
}

void TestActivityLog::listReadsOnBadAnswers_data() {
    // Row kinds: 0 a scripted status and body, 1 a closed connection, 2 no answer.
    QTest::addColumn<int>("kind"); // 0: scripted, 1: close, 2: no answer
    QTest::addColumn<int>("status");
    QTest::addColumn<QByteArray>("body");
    QTest::addColumn<QString>("error"); // empty: no log line
    // These three rows give an empty list without any log line: a refused status, "success" false,
    // or no "data".
    QTest::newRow("500") << 0 << 500 << QByteArray(R"({"success":false})") << "";
    QTest::newRow("success false")
        << 0 << 200 << QByteArray(R"({"success":false,"data":[{}]})") << "";
    QTest::newRow("no data") << 0 << 200 << QByteArray(R"({"success":true})") << "";
    // Rows from here on give an empty list and log the reason.
    QTest::newRow("data not a list")
        << 0 << 200 << QByteArray(R"({"success":true,"data":{"a":1}})") << "\"data\" is not a list";
    QTest::newRow("element not an object")
        << 0 << 200 << QByteArray(R"({"success":true,"data":[{},"x"]})")
        << "an element of \"data\" is not a JSON object";
    QTest::newRow("not JSON") << 0 << 200 << QByteArray("nope")
                              << "the server's answer is not valid JSON";
    QTest::newRow("JSON list") << 0 << 200 << QByteArray("[{}]")
                               << "the server's answer is not a JSON object";
    QTest::newRow("success as text") << 0 << 200 << QByteArray(R"({"success":"true","data":[]})")
                                     << "the server's answer has no boolean \"success\"";
    QTest::newRow("empty body") << 0 << 200 << QByteArray()
                                << "the server's answer is not valid JSON";
    // Here the full reason is compared, where the upload test matched only its prefix.
    QTest::newRow("closed connection")
        << 1 << 0 << QByteArray() << "the connection closed before the answer was whole";
    QTest::newRow("no answer") << 2 << 0 << QByteArray() << "the server sent nothing for 300 ms";
}

void TestActivityLog::listReadsOnBadAnswers() {
    QFETCH(int, kind);
    QFETCH(int, status);
    QFETCH(QByteArray, body);
    QFETCH(QString, error);
    Env env;
    // 300 ms matches the reason text of the no-answer row.
    env.client.setDefaultTimeout(300ms);
    auto auth = env.signedIn(AuthTiming());
    // The same reply is scripted for both reads, so each row checks the activity read and the
    // login read together.
    const Reply reply = kind == 0   ? Reply::answer(status, body)
                        : kind == 1 ? Reply::closeConnection()
                                    : Reply::noAnswer();
    env.service.script("GET", QStringLiteral("/logs/my-logs"), reply);
    env.service.script("GET", QStringLiteral("/logs/my-logins"), reply);
    test_support::LogCapture log;
    QVERIFY(QCoro::waitFor(auth->fetchActivityLogs()).isEmpty());
    QVERIFY(QCoro::waitFor(auth->getMyLoginLogs()).isEmpty());
    if (error.isEmpty()) {
        QVERIFY(log.lines().isEmpty());
    } else {
        // One line per read, in call order, with the same reason after each read's own prefix.
        QCOMPARE(log.lines(),
                 QStringList({QStringLiteral("Failed to fetch activity logs: ") + error,
                              QStringLiteral("Failed to fetch login logs: ") + error}));
    }
    // No row ends the session, not even a refusing status.
    QVERIFY(auth->isSignedIn());
    env.settle(*auth);
}

void TestActivityLog::loginHistory() {
    Env env;
    auto auth = env.provider();
    // Signed out, the login history is empty.
    QVERIFY(QCoro::waitFor(auth->getMyLoginLogs()).isEmpty());
    QVERIFY(QCoro::waitFor(auth->login(kUser, kPassword)).success());
    const QList<LoginLogEntry> logins = QCoro::waitFor(auth->getMyLoginLogs());
    // The single sign-in shows up with this device's info and a timestamp that parses with
    // milliseconds.
    QCOMPARE(logins.size(), 1);
    QCOMPARE(logins.first().deviceInfo(), AuthProvider::deviceInfo());
    QVERIFY(QDateTime::fromString(logins.first().timestamp(), Qt::ISODateWithMs).isValid());
    env.settle(*auth);
}

// ---- regulation requests ----

void TestActivityLog::requestRegulation_data() {
    // Row kinds: 0 the service's own handling, 1 a scripted status and body, 2 a closed
    // connection.
    QTest::addColumn<int>("kind"); // 0: the service, 1: scripted, 2: close
    QTest::addColumn<QString>("title");
    QTest::addColumn<int>("status");
    QTest::addColumn<QByteArray>("body");
    QTest::addColumn<bool>("success");
    QTest::addColumn<QString>("message");
    QTest::addColumn<bool>("nullMessage");
    // Accepted by the service, with the message the service sends.
    QTest::newRow("accepted") << 0 << "PP 5/2021" << 0 << QByteArray() << true
                              << "Permohonan peraturan berhasil dikirim" << false;
    // A 201 without "message" is still a success: the message text is empty and the map's
    // "message" is null.
    QTest::newRow("accepted without message")
        << 1 << "x" << 201 << QByteArray(R"({"success":true})") << true << "" << true;
    // A title of spaces is refused by the service, and its own message comes back.
    QTest::newRow("refused by the service")
        << 0 << "  " << 0 << QByteArray() << false << "Judul peraturan wajib diisi" << false;
    // A 200 counts as a failure with the fixed fallback message; only the 201 rows succeed.
    QTest::newRow("200 is not created") << 1 << "x" << 200 << QByteArray(R"({"success":true})")
                                        << false << "Gagal mengajukan request" << false;
    // A refusal without a message also gets the fixed fallback message.
    QTest::newRow("refused without message")
        << 1 << "x" << 500 << QByteArray(R"({"success":false})") << false
        << "Gagal mengajukan request" << false;
    // Unreadable answers, whether not JSON or a JSON list, give a fixed message rather than a
    // refusal message.
    QTest::newRow("not JSON") << 1 << "x" << 201 << QByteArray("Created") << false
                              << "Koneksi bermasalah: jawaban server tidak dapat dibaca" << false;
    QTest::newRow("JSON list") << 1 << "x" << 201 << QByteArray("[]") << false
                               << "Koneksi bermasalah: jawaban server tidak dapat dibaca" << false;
    QTest::newRow("closed") << 2 << "x" << 0 << QByteArray() << false
                            << "Koneksi bermasalah: koneksi terputus sebelum jawaban server lengkap"
                            << false;
}

void TestActivityLog::requestRegulation() {
    QFETCH(int, kind);
    QFETCH(QString, title);
    QFETCH(int, status);
    QFETCH(QByteArray, body);
    QFETCH(bool, success);
    QFETCH(QString, message);
    QFETCH(bool, nullMessage);
    Env env;
    auto auth = env.provider();
    if (kind == 1)
        env.service.script("POST", QStringLiteral("/regulations/request"),
                           Reply::answer(status, body));
    else if (kind == 2)
        env.service.script("POST", QStringLiteral("/regulations/request"),
                           Reply::closeConnection());
    // The second argument is the details text sent with the title.
    const AccountResult r =
        QCoro::waitFor(auth->requestRegulation(title, QStringLiteral("Mohon ditambahkan")));
    QCOMPARE(r.success(), success);
    QCOMPARE(r.message(), message);
    // "message" is null in the result map only when the answer gave no message.
    QCOMPARE(r.map().at("message").is_null(), nullMessage);
}

void TestActivityLog::requestHeaders() {
    Env env;
    auto auth = env.provider();
    // A request made while signed out still succeeds and goes without a token.
    QVERIFY(QCoro::waitFor(auth->requestRegulation(QStringLiteral("A"), QString())).success());
    QVERIFY(QCoro::waitFor(auth->login(kUser, kPassword)).success());
    QVERIFY(QCoro::waitFor(auth->requestRegulation(QStringLiteral("B"), QStringLiteral("d")))
                .success());
    const auto sent = env.service.requests("POST", QStringLiteral("/regulations/request"));
    QCOMPARE(sent.size(), 2);
    QVERIFY(!sent[0].hasHeader("Authorization"));
    QCOMPARE(sent[1].header("Authorization"), "Bearer " + auth->token()->toUtf8());
    // Compact JSON with title, details and deviceInfo in that order.
    QCOMPARE(sent[1].body, "{\"title\":\"B\",\"details\":\"d\",\"deviceInfo\":\"" +
                               AuthProvider::deviceInfo().toUtf8() + "\"}");
    env.settle(*auth);
}

// ---- notices ----

void TestActivityLog::notices_data() {
    // "-" leaves the field out of the request object.
    QTest::addColumn<QString>("status");   // "-": absent
    QTest::addColumn<QString>("notified"); // "-": absent
    // -1 means no dialog opens; otherwise the expected Kind, stored as an int.
    QTest::addColumn<int>("dialog");       // -1: none, else the kind
    QTest::addColumn<QString>("message");
    QTest::addColumn<QString>("icon");
    // Kinds are cast to int to fit the int column.
    const int fulfilled = int(RequestNoticeDialogs::Kind::fulfilled);
    const int processing = int(RequestNoticeDialogs::Kind::processing);
    const QString done = QStringLiteral("Permohonan \"PP 5\" telah selesai diproses dan diunggah!");
    const QString busy = QStringLiteral("Permohonan \"PP 5\" sedang diproses oleh admin.");
    const QString waiting =
        QStringLiteral("Permohonan \"PP 5\" berhasil diajukan dan menunggu persetujuan.");
    // The rows show the rule: a dialog opens only for "selesai" or "diproses" when
    // "notifiedStatus" differs or is absent; any other status, including an absent one, never
    // opens a dialog and gets the waiting message.
    QTest::newRow("done, not seen") << "selesai"
                                    << "pending" << fulfilled << done << "check_circle";
    QTest::newRow("done, processing seen") << "selesai"
                                           << "diproses" << fulfilled << done << "check_circle";
    QTest::newRow("done, seen") << "selesai"
                                << "selesai" << -1 << done << "check_circle";
    QTest::newRow("done, notified absent") << "selesai"
                                           << "-" << fulfilled << done << "check_circle";
    QTest::newRow("processing, not seen") << "diproses"
                                          << "pending" << processing << busy << "sync";
    QTest::newRow("processing, notified absent") << "diproses"
                                                 << "-" << processing << busy << "sync";
    QTest::newRow("processing, seen") << "diproses"
                                      << "diproses" << -1 << busy << "sync";
    QTest::newRow("pending") << "pending"
                             << "pending" << -1 << waiting << "hourglass_empty";
    QTest::newRow("status absent") << "-"
                                   << "-" << -1 << waiting << "hourglass_empty";
    QTest::newRow("other status") << "ditolak"
                                  << "pending" << -1 << waiting << "hourglass_empty";
}

void TestActivityLog::notices() {
    QFETCH(QString, status);
    QFETCH(QString, notified);
    QFETCH(int, dialog);
    QFETCH(QString, message);
    QFETCH(QString, icon);
    Env env;
    auto auth = env.signedIn(AuthTiming());
    boost::json::object request;
    request["id"] = "r1";
    request["title"] = "PP 5";
    if (status != QLatin1String("-"))
        request["status"] = json_text::toJson(status);
    if (notified != QLatin1String("-"))
        request["notifiedStatus"] = json_text::toJson(notified);
    boost::json::object answer;
    answer["success"] = true;
    answer["data"] = boost::json::array{request};
    env.service.script("GET", QStringLiteral("/regulations/requests/my-requests"),
                       Reply::json(200, answer));

    // The model the check opens its dialogs in.
    RequestNoticeDialogs screen;
    int notifications = 0;
    // Counts the change signal, which must fire once per check.
    connect(auth.get(), &AuthProvider::requestNotificationsChanged, this,
            [&notifications] { ++notifications; });
    QCoro::waitFor(auth->checkRequestNotifications(&screen));
    QCOMPARE(notifications, 1);
    QCOMPARE(auth->requestNotifications().size(), 1);
    const RequestNotice& n = auth->requestNotifications().first();
    QCOMPARE(n.id, QStringLiteral("r1"));
    // An absent status is stored as "pending".
    QCOMPARE(n.status, status == QLatin1String("-") ? QStringLiteral("pending") : status);
    QCOMPARE(n.message, message);
    QCOMPARE(n.icon, icon);
    QCOMPARE(screen.count(), dialog < 0 ? 0 : 1);
    if (dialog >= 0) {
        QCOMPARE(int(screen.dialogs().first().kind), dialog);
        // The dialog content names the request's title in quotes.
        QVERIFY(screen.data(screen.index(0), RequestNoticeDialogs::ContentRole)
                    .toString()
                    .contains(QStringLiteral("\"PP 5\"")));
    }
    env.settle(*auth);
}

// "Bagus" closes the dialog and tells the service, which then no longer brings it back.
void TestActivityLog::noticeAcknowledgedIsNotShownAgain() {
    Env env;
    auto auth = env.signedIn(AuthTiming());
    // addRequest returns the new request's id, which the dialogs and marks are compared against.
    const QString done =
        env.service.addRequest(kUser, QStringLiteral("UU 1/2024"), QStringLiteral("selesai"));
    const QString busy =
        env.service.addRequest(kUser, QStringLiteral("PP 9/2020"), QStringLiteral("diproses"));
    // A request of another account must not appear, so the list holds two.
    env.service.addRequest(QStringLiteral("orang-lain"), QStringLiteral("Bukan milik budi"));
    RequestNoticeDialogs screen;
    QCoro::waitFor(auth->checkRequestNotifications(&screen));
    QCOMPARE(auth->requestNotifications().size(), 2);
    QCOMPARE(screen.count(), 2);
    // Dialogs come in the order the list gives the requests.
    QCOMPARE(screen.dialogs()[0].requestId, done);
    QCOMPARE(screen.dialogs()[1].requestId, busy);
    QCOMPARE(RequestNoticeDialogs::titleFor(screen.dialogs()[0].kind),
             QStringLiteral("Request Terpenuhi"));
    QCOMPARE(RequestNoticeDialogs::titleFor(screen.dialogs()[1].kind),
             QStringLiteral("Sedang Diproses"));

    // Acknowledged in reverse order; the marks below follow this order, not the list's.
    screen.acknowledge(screen.dialogs()[1].dialogId);
    screen.acknowledge(screen.dialogs()[0].dialogId);
    QCOMPARE(screen.count(), 0);
    // Marks are sent without being awaited here, so the test waits for both to reach the service.
    QVERIFY(env.service.waitForRequests("POST",
                                        QStringLiteral("/regulations/requests/mark-notified"), 2));
    const auto marks =
        env.service.requests("POST", QStringLiteral("/regulations/requests/mark-notified"));
    // Each mark sends the request id and the status the dialog showed.
    QCOMPARE(marks[0].body, "{\"id\":\"" + busy.toUtf8() + "\",\"notifiedStatus\":\"diproses\"}");
    QCOMPARE(marks[1].body, "{\"id\":\"" + done.toUtf8() + "\",\"notifiedStatus\":\"selesai\"}");
    QCOMPARE(marks[0].header("Authorization"), "Bearer " + auth->token()->toUtf8());

    // After the marks, a check keeps both notices in the list but opens no dialog.
    QCoro::waitFor(auth->checkRequestNotifications(&screen));
    QCOMPARE(screen.count(), 0);
    QCOMPARE(auth->requestNotifications().size(), 2);

    // The processing one is fulfilled later: its dialog comes once more.
    env.service.setRequestStatus(busy, QStringLiteral("selesai"));
    QCoro::waitFor(auth->checkRequestNotifications(&screen));
    QCOMPARE(screen.count(), 1);
    QCOMPARE(screen.dialogs()[0].kind, RequestNoticeDialogs::Kind::fulfilled);

    // A sign-out empties the list.
    QCoro::waitFor(auth->logout());
    QVERIFY(auth->requestNotifications().isEmpty());
}

void TestActivityLog::noticeCheckFailures_data() {
    // Row kinds: 0 a scripted status and body, 1 a closed connection, 2 no answer.
    QTest::addColumn<int>("kind"); // 0: scripted, 1: close, 2: no answer
    QTest::addColumn<int>("status");
    QTest::addColumn<QByteArray>("body");
    QTest::addColumn<int>("dialogs");
    QTest::addColumn<bool>("logged");
    // A refusing status, "success" false, or no "data" fail the check quietly.
    QTest::newRow("500") << 0 << 500 << QByteArray(R"({"success":true,"data":[]})") << 0 << false;
    QTest::newRow("success false")
        << 0 << 200 << QByteArray(R"({"success":false,"data":[]})") << 0 << false;
    QTest::newRow("no data") << 0 << 200 << QByteArray(R"({"success":true})") << 0 << false;
    QTest::newRow("data not a list")
        << 0 << 200 << QByteArray(R"({"success":true,"data":"x"})") << 0 << true;
    // The first element is whole and opens its dialog before the second, with a numeric id, fails
    // the check; the dialog stays although the list is not replaced.
    QTest::newRow("id not a text")
        << 0 << 200
        << QByteArray(
               R"({"success":true,"data":[{"id":"r9","title":"T","status":"selesai"},{"id":7,"title":"U"}]})")
        << 1 << true;
    // An element without a title fails the check before any dialog opens.
    QTest::newRow("title absent") << 0 << 200
                                  << QByteArray(R"({"success":true,"data":[{"id":"r9"}]})") << 0
                                  << true;
    QTest::newRow("element not an object")
        << 0 << 200 << QByteArray(R"({"success":true,"data":[1]})") << 0 << true;
    QTest::newRow("not JSON") << 0 << 200 << QByteArray("[oops") << 0 << true;
    QTest::newRow("JSON list") << 0 << 200 << QByteArray("[]") << 0 << true;
    QTest::newRow("success as text")
        << 0 << 200 << QByteArray(R"({"success":"true","data":[]})") << 0 << true;
    QTest::newRow("empty body") << 0 << 200 << QByteArray() << 0 << true;
    QTest::newRow("closed") << 1 << 0 << QByteArray() << 0 << true;
    QTest::newRow("no answer") << 2 << 0 << QByteArray() << 0 << true;
}

// A failed check leaves the previous list (dialogs already opened in that check stay open).
void TestActivityLog::noticeCheckFailures() {
    QFETCH(int, kind);
    QFETCH(int, status);
    QFETCH(QByteArray, body);
    QFETCH(int, dialogs);
    QFETCH(bool, logged);
    Env env;
    env.client.setDefaultTimeout(300ms);
    auto auth = env.signedIn(AuthTiming());
    // The request added here opens no dialog, as the count of 0 after most rows shows.
    env.service.addRequest(kUser, QStringLiteral("Lama"));
    RequestNoticeDialogs screen;
    QCoro::waitFor(auth->checkRequestNotifications(&screen));
    const QList<RequestNotice> before = auth->requestNotifications();
    QCOMPARE(before.size(), 1);

    const QString path = QStringLiteral("/regulations/requests/my-requests");
    env.service.script("GET", path,
                       kind == 0   ? Reply::answer(status, body)
                       : kind == 1 ? Reply::closeConnection()
                                   : Reply::noAnswer());
    test_support::LogCapture log;
    QCoro::waitFor(auth->checkRequestNotifications(&screen));
    // A failed check keeps the list from before it.
    QCOMPARE(auth->requestNotifications(), before);
    QCOMPARE(screen.count(), dialogs);
    bool failure = false;
    // Failures are found by their prefix, since the reason follows it.
    for (const QString& l : log.lines())
        failure |= l.startsWith(QStringLiteral("Failed to check request notifications: "));
    QCOMPARE(failure, logged);
    env.settle(*auth);
}

// A dialog left open when the next checks run stays the only one for its request; once
// closed without a mark (the service still names the request), the next check shows it again.
void TestActivityLog::noticeShownOnceWhileOpen() {
    Env env;
    auto auth = env.signedIn(AuthTiming());
    const QString done =
        env.service.addRequest(kUser, QStringLiteral("UU 1/2024"), QStringLiteral("selesai"));
    const QString busy =
        env.service.addRequest(kUser, QStringLiteral("PP 9/2020"), QStringLiteral("diproses"));
    RequestNoticeDialogs screen;
    // Three checks with the dialogs left open still give two dialogs: an open dialog for the same
    // request and kind is not opened again.
    for (int check = 0; check < 3; ++check)
        QCoro::waitFor(auth->checkRequestNotifications(&screen));
    QCOMPARE(screen.count(), 2);
    QCOMPARE(screen.dialogs()[0].requestId, done);
    QCOMPARE(screen.dialogs()[1].requestId, busy);
    // The processing request is fulfilled meanwhile: that is another notice.
    env.service.setRequestStatus(busy, QStringLiteral("selesai"));
    QCoro::waitFor(auth->checkRequestNotifications(&screen));
    QCOMPARE(screen.count(), 3);
    QCOMPARE(screen.dialogs()[2].requestId, busy);
    QCOMPARE(screen.dialogs()[2].kind, RequestNoticeDialogs::Kind::fulfilled);
    // The next mark is refused once, so the service keeps naming the request as not notified.
    env.service.script("POST", QStringLiteral("/regulations/requests/mark-notified"),
                       Reply::answer(500, R"({"success":false})").once());
    // Closes the first dialog, for the fulfilled request; its mark is the one refused.
    screen.acknowledge(screen.dialogs()[0].dialogId);
    QVERIFY(env.service.waitForRequests("POST",
                                        QStringLiteral("/regulations/requests/mark-notified"), 1));
    // The closed notice opens again at the end, beside the two dialogs still open, so the count
    // stays 3.
    QCoro::waitFor(auth->checkRequestNotifications(&screen));
    QCOMPARE(screen.count(), 3);
    QCOMPARE(screen.dialogs()[2].requestId, done);
    env.settle(*auth);
}

void TestActivityLog::noticesWithoutScreenOrSession() {
    Env env;
    auto auth = env.provider();
    // Signed out: no request.
    QCoro::waitFor(auth->checkRequestNotifications(nullptr));
    QVERIFY(
        env.service.requests("GET", QStringLiteral("/regulations/requests/my-requests")).isEmpty());

    QVERIFY(QCoro::waitFor(auth->login(kUser, kPassword)).success());
    env.service.addRequest(kUser, QStringLiteral("UU 1/2024"), QStringLiteral("selesai"));
    // The screen is gone before the answer comes: the list is rebuilt, no dialog is opened.
    env.service.script("GET", QStringLiteral("/regulations/requests/my-requests"),
                       Reply::delayed(200ms).once());
    auto screen = std::make_unique<RequestNoticeDialogs>();
    auto check = auth->checkRequestNotifications(screen.get());
    // The screen is destroyed while the check waits for its answer.
    screen.reset();
    QCoro::waitFor(check);
    // The list is still rebuilt from the answer.
    QCOMPARE(auth->requestNotifications().size(), 1);

    // Signed out while the answer was on its way: the old account's notices are not shown.
    QCoro::waitFor(auth->logout());
    QVERIFY(QCoro::waitFor(auth->login(kUser, kPassword)).success());
    // The 300 ms delay leaves time to sign out before the answer comes.
    env.service.script("GET", QStringLiteral("/regulations/requests/my-requests"),
                       Reply::delayed(300ms).once());
    RequestNoticeDialogs again;
    auto late = auth->checkRequestNotifications(&again);
    // Two requests in all, counting the check above, so this waits for the delayed check to reach
    // the service.
    QVERIFY(
        env.service.waitForRequests("GET", QStringLiteral("/regulations/requests/my-requests"), 2));
    // Signs out while the answer is still on its way.
    QCoro::waitFor(auth->logout());
    QCoro::waitFor(late);
    // The late answer fills neither the list nor the screen.
    QVERIFY(auth->requestNotifications().isEmpty());
    QCOMPARE(again.count(), 0);
}

void TestActivityLog::noticesCloseWhenTheSessionEnds_data() {
    // 0 signs out locally; 1 has the session taken over elsewhere and then found by checkSession.
    QTest::addColumn<int>("end"); // 0: sign-out, 1: the session taken over on another device
    QTest::newRow("signed out") << 0;
    QTest::newRow("taken over elsewhere") << 1;
}

// The notices of an ended session close at once and tell the service nothing.
void TestActivityLog::noticesCloseWhenTheSessionEnds() {
    QFETCH(int, end);
    Env env;
    auto auth = env.signedIn(AuthTiming());
    env.service.addRequest(kUser, QStringLiteral("UU 1/2024"), QStringLiteral("selesai"));
    env.service.addRequest(kUser, QStringLiteral("PP 9/2020"), QStringLiteral("diproses"));
    RequestNoticeDialogs screen;
    // Records row removals from the model, to count how the dialogs close.
    QSignalSpy rows(&screen, &QAbstractItemModel::rowsRemoved);
    QCoro::waitFor(auth->checkRequestNotifications(&screen));
    QCOMPARE(screen.count(), 2);
    if (end == 0) {
        QCoro::waitFor(auth->logout());
    } else {
        env.service.signInElsewhere(kUser, kPassword);
        // The session check is what finds the takeover and signs out locally.
        QCoro::waitFor(auth->checkSession());
    }
    QVERIFY(!auth->isSignedIn());
    // The local sign-out of a taken-over session is announced once the stored token is gone.
    QTRY_COMPARE(screen.count(), 0);
    // Two removal signals: each dialog is closed on its own.
    QCOMPARE(rows.size(), 2);
    // A request sent after a mark would be seen first.
    QCoro::waitFor(env.client.get(QStringLiteral("/legal")));
    QVERIFY(env.service.requests("POST", QStringLiteral("/regulations/requests/mark-notified"))
                .isEmpty());
    // Signed in again, the notices come again.
    QVERIFY(QCoro::waitFor(auth->login(kUser, kPassword, true)).success());
    QCoro::waitFor(auth->checkRequestNotifications(&screen));
    // Both dialogs open again in the same screen.
    QCOMPARE(screen.count(), 2);
    env.settle(*auth);
}

// QTEST_GUILESS_MAIN runs the tests with a QCoreApplication and no GUI.
QTEST_GUILESS_MAIN(TestActivityLog)
#include "tst_activity_log.moc"
