// The service client against the local service over real HTTP: URL building, headers, bodies,
// redirects, deadlines and failed connections.
#include "fake_service.h"
#include "service/api_envelope.h"
#include "service/service_client.h"
#include "test_support.h"
#include "utils/async.h"

#include <QCoro/QCoroTask>
#include <QElapsedTimer>
#include <QTcpServer>

#include <QtTest>

using namespace std::chrono_literals;
using fake_service::FakeService;
using fake_service::Reply;
using service::Response;
using service::ServiceClient;

class TestServiceClient : public QObject {
    Q_OBJECT
private slots:
    void pathSegment_data();
    void pathSegment();
    void refusedIds_data();
    void refusedIds();
    void queryInOrder();
    void headersAndBodies();
    void answersOfEveryStatus();
    void sameOriginRedirectIsFollowed();
    void redirectToAnotherHostIsRefused();
    void deadline_data();
    void deadline();
    void closedOrRefusedConnection();
    void abortAllEndsWaitingCalls();
    void nothingIsLogged();
};

void TestServiceClient::pathSegment_data() {
    QTest::addColumn<QString>("id");
    QTest::addColumn<QString>("segment");
    QTest::newRow("plain") << "uu-contoh-1-2024"
                           << "uu-contoh-1-2024";
    QTest::newRow("slash") << "a/b"
                           << "a%2Fb";
    QTest::newRow("parent inside") << "../etc"
                                   << "..%2Fetc";
    QTest::newRow("blank") << "a b"
                           << "a%20b";
    QTest::newRow("query and fragment") << "a?b#c"
                                        << "a%3Fb%23c";
    QTest::newRow("percent") << "100%"
                             << "100%25";
    QTest::newRow("non-ASCII") << QString::fromUtf8("pérda") << "p%C3%A9rda";
    QTest::newRow("leading dot") << ".hidden"
                                 << ".hidden";
    QTest::newRow("dots and more") << "..a"
                                   << "..a";
}

// The encoded id reaches the service as one segment and is read back as the same id.
void TestServiceClient::pathSegment() {
    QFETCH(QString, id);
    QFETCH(QString, segment);
    const auto encoded = service::pathSegment(id);
    QVERIFY(encoded);
    QCOMPARE(*encoded, segment);

    FakeService fake;
    ServiceClient client(fake.baseUrl());
    const Response r = QCoro::waitFor(client.get(QStringLiteral("/regulations/") + *encoded));
    QCOMPARE(r.status, 404);
    const auto got = fake.requests("GET", QStringLiteral("/regulations/") + segment);
    QCOMPARE(got.size(), 1);
    QCOMPARE(got.first().path, QByteArray("/api/regulations/") + segment.toUtf8());
    QCOMPARE(QString::fromUtf8(QByteArray::fromPercentEncoding(got.first().path.mid(17))), id);
}

void TestServiceClient::refusedIds_data() {
    QTest::addColumn<QString>("id");
    QTest::newRow("empty") << "";
    QTest::newRow("dot") << ".";
    QTest::newRow("two dots") << "..";
    QTest::newRow("three dots") << "...";
}

void TestServiceClient::refusedIds() {
    QFETCH(QString, id);
    QVERIFY(!service::pathSegment(id));
}

void TestServiceClient::queryInOrder() {
    FakeService fake;
    ServiceClient client(fake.baseUrl());
    service::CallOptions options;
    options.query.add(QStringLiteral("page"), QStringLiteral("2"))
        .add(QStringLiteral("limit"), QStringLiteral("20"))
        .add(QStringLiteral("search"), QString::fromUtf8("a&b=c +/ü"))
        .add(QStringLiteral("jenis_peraturan"), QStringLiteral("Undang-Undang"));
    const Response r = QCoro::waitFor(client.get(QStringLiteral("/regulations"), options));
    QCOMPARE(r.status, 200);
    const auto got = fake.requests("GET", QStringLiteral("/regulations"));
    QCOMPARE(got.size(), 1);
    QCOMPARE(got.first().query, QByteArray("page=2&limit=20&search=a%26b%3Dc%20%2B%2F%C3%BC"
                                           "&jenis_peraturan=Undang-Undang"));
    QCOMPARE(got.first().queryKeys(), QStringList({"page", "limit", "search", "jenis_peraturan"}));
    QCOMPARE(*got.first().queryValue(QStringLiteral("search")), QString::fromUtf8("a&b=c +/ü"));
}

void TestServiceClient::headersAndBodies() {
    FakeService fake;
    ServiceClient client(fake.baseUrl());
    service::CallOptions withToken;
    withToken.bearer = QStringLiteral("tok-123");

    QCoro::waitFor(client.get(QStringLiteral("/legal")));
    QCoro::waitFor(client.get(QStringLiteral("/auth/profile"), withToken));
    boost::json::object body;
    body["zeta"] = 1;
    body["alpha"] = "dua";
    body["mid"] = false;
    QCoro::waitFor(client.post(QStringLiteral("/reports"), body, withToken));
    QCoro::waitFor(client.postEmpty(QStringLiteral("/auth/logout"), withToken));
    QCoro::waitFor(client.put(QStringLiteral("/auth/profile"), body, withToken));

    const auto all = fake.requests();
    QCOMPARE(all.size(), 5);
    // GET without a token: neither header.
    QVERIFY(!all[0].hasHeader("Authorization"));
    QVERIFY(!all[0].hasHeader("Content-Type"));
    // GET with a token: the bearer header only.
    QCOMPARE(all[1].header("Authorization"), QByteArray("Bearer tok-123"));
    QVERIFY(!all[1].hasHeader("Content-Type"));
    // A JSON body: its keys in the order they were put in.
    QCOMPARE(all[2].method, QByteArray("POST"));
    QCOMPARE(all[2].header("Content-Type"), QByteArray("application/json"));
    QCOMPARE(all[2].body, QByteArray(R"({"zeta":1,"alpha":"dua","mid":false})"));
    // A POST without a body carries no Content-Type.
    QCOMPARE(all[3].header("Authorization"), QByteArray("Bearer tok-123"));
    QVERIFY(!all[3].hasHeader("Content-Type"));
    QVERIFY(all[3].body.isEmpty());
    QCOMPARE(all[4].method, QByteArray("PUT"));
    QCOMPARE(all[4].header("Content-Type"), QByteArray("application/json"));
    QCOMPARE(all[4].body, QByteArray(R"({"zeta":1,"alpha":"dua","mid":false})"));
    // No cookies or other credentials.
    for (const auto& r : all)
        QVERIFY(!r.hasHeader("Cookie"));
}

// 4xx and 5xx are answers: their status and body come back as sent.
void TestServiceClient::answersOfEveryStatus() {
    FakeService fake;
    ServiceClient client(fake.baseUrl());
    for (int status : {200, 201, 400, 401, 403, 404, 409, 500, 503}) {
        fake.clearScripts();
        fake.script("GET", QStringLiteral("/legal"),
                    Reply::answer(status, "body " + QByteArray::number(status)));
        const Response r = QCoro::waitFor(client.get(QStringLiteral("/legal")));
        QVERIFY2(r.answered(), qPrintable(r.error));
        QCOMPARE(r.status, status);
        QCOMPARE(r.body, "body " + QByteArray::number(status));
        QVERIFY(r.error.isEmpty());
    }
}

void TestServiceClient::sameOriginRedirectIsFollowed() {
    FakeService fake;
    ServiceClient client(fake.baseUrl());
    fake.script("GET", QStringLiteral("/auth/profile"),
                Reply::redirect(307, (fake.baseUrl() + QStringLiteral("/legal")).toUtf8()));
    service::CallOptions options;
    options.bearer = QStringLiteral("tok");
    const Response r = QCoro::waitFor(client.get(QStringLiteral("/auth/profile"), options));
    QCOMPARE(r.status, 200);
    QVERIFY(ApiEnvelope::read(r.body).find("articles"));
    const auto legal = fake.requests("GET", QStringLiteral("/legal"));
    QCOMPARE(legal.size(), 1);
}

// The bearer token never follows a redirect to another host (here: another port).
void TestServiceClient::redirectToAnotherHostIsRefused() {
    FakeService fake;
    FakeService elsewhere;
    ServiceClient client(fake.baseUrl());
    fake.script(
        "GET", QStringLiteral("/auth/profile"),
        Reply::redirect(302, (elsewhere.baseUrl() + QStringLiteral("/auth/profile")).toUtf8()));
    service::CallOptions options;
    options.bearer = QStringLiteral("secret-token");
    const Response r = QCoro::waitFor(client.get(QStringLiteral("/auth/profile"), options));
    QVERIFY(!r.answered());
    QVERIFY(!r.error.isEmpty());
    QTest::qWait(100);
    QVERIFY(elsewhere.requests().isEmpty());
}

void TestServiceClient::deadline_data() {
    QTest::addColumn<int>("kind");
    QTest::newRow("no answer at all") << 0;
    QTest::newRow("answer later than the deadline") << 1;
}

// The deadline is hard: the call ends at it, whatever the service does.
void TestServiceClient::deadline() {
    QFETCH(int, kind);
    FakeService fake;
    ServiceClient client(fake.baseUrl());
    fake.script("GET", QStringLiteral("/legal"),
                kind == 0 ? Reply::noAnswer() : Reply::delayed(3s));
    service::CallOptions options;
    options.timeout = 300ms;
    QElapsedTimer clock;
    clock.start();
    const Response r = QCoro::waitFor(client.get(QStringLiteral("/legal"), options));
    const qint64 elapsed = clock.elapsed();
    QVERIFY(!r.answered());
    QVERIFY(r.timedOut);
    QCOMPARE(r.error, QStringLiteral("the server did not answer within 300 ms"));
    QVERIFY2(elapsed >= 250 && elapsed < 1500, qPrintable(QString::number(elapsed)));

    // The client's default applies when a call names no deadline.
    client.setDefaultTimeout(200ms);
    const Response d = QCoro::waitFor(client.get(QStringLiteral("/legal")));
    QVERIFY(d.timedOut);
}

void TestServiceClient::closedOrRefusedConnection() {
    FakeService fake;
    ServiceClient client(fake.baseUrl());
    fake.script("POST", QStringLiteral("/auth/login"), Reply::closeConnection());
    const Response closed = QCoro::waitFor(client.post(QStringLiteral("/auth/login"), {}));
    QVERIFY(!closed.answered());
    QVERIFY(!closed.timedOut);
    QVERIFY(!closed.error.isEmpty());

    // An answer that breaks off in its body is no answer.
    fake.script("GET", QStringLiteral("/legal"),
                Reply::truncated(200, R"({"success":true,"articles":[{"title":"Syarat"}]})"));
    const Response cut = QCoro::waitFor(client.get(QStringLiteral("/legal")));
    QVERIFY(!cut.answered());
    QVERIFY(!cut.error.isEmpty());

    // A port where nothing listens.
    QTcpServer probe;
    QVERIFY(probe.listen(QHostAddress::LocalHost));
    const quint16 port = probe.serverPort();
    probe.close();
    ServiceClient nowhere(QStringLiteral("http://127.0.0.1:%1/api").arg(port));
    const Response refused = QCoro::waitFor(nowhere.get(QStringLiteral("/legal")));
    QVERIFY(!refused.answered());
    QVERIFY(!refused.error.isEmpty());

    ServiceClient broken(QStringLiteral("not a url"));
    const Response invalid = QCoro::waitFor(broken.get(QStringLiteral("/legal")));
    QVERIFY(!invalid.answered());
}

namespace {

QCoro::Task<void> awaitLegal(ServiceClient* client, Response* out) {
    *out = co_await client->get(QStringLiteral("/legal"));
}

} // namespace

// At quit the application ends the calls still waiting: each ends at once as unanswered (not as
// timed out), and the background work awaiting it ends too.
void TestServiceClient::abortAllEndsWaitingCalls() {
    FakeService fake;
    ServiceClient client(fake.baseUrl());
    fake.script("GET", QStringLiteral("/legal"), Reply::noAnswer());
    Response first;
    Response second;
    const int before = async::runningDetached();
    async::startDetached(awaitLegal(&client, &first));
    async::startDetached(awaitLegal(&client, &second));
    QCOMPARE(async::runningDetached(), before + 2);
    QVERIFY(fake.waitForRequests("GET", QStringLiteral("/legal"), 2)); // both on their way
    QElapsedTimer clock;
    clock.start();
    client.abortAll();
    QTRY_COMPARE(async::runningDetached(), before);
    QVERIFY(clock.elapsed() < 2000);
    for (const Response* r : {&first, &second}) {
        QVERIFY(!r->answered());
        QVERIFY(!r->timedOut);
        QVERIFY(!r->error.isEmpty());
    }
}

void TestServiceClient::nothingIsLogged() {
    test_support::LogCapture log;
    FakeService fake;
    ServiceClient client(fake.baseUrl());
    service::CallOptions options;
    options.bearer = QStringLiteral("tok-secret");
    boost::json::object body;
    body["password"] = "hunter2";
    QCoro::waitFor(client.post(QStringLiteral("/auth/login"), body, options));
    fake.script("GET", QStringLiteral("/legal"), Reply::closeConnection());
    QCoro::waitFor(client.get(QStringLiteral("/legal"), options));
    QVERIFY(log.lines().isEmpty());
}

QTEST_GUILESS_MAIN(TestServiceClient)
#include "tst_service_client.moc"
