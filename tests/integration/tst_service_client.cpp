// The service client against the local service over real HTTP: URL building, headers, bodies,
// redirects, deadlines and failed connections.
#include "fake_service.h"
#include "service/api_envelope.h"
#include "service/service_client.h"
#include "test_support.h"
#include "utils/async.h"
#include "utils/build_config.h"
#include "utils/failure_text.h"

#include <QCoro/QCoroTask>
#include <QElapsedTimer>
#include <QFile>
#include <QScopeGuard>
#include <QSslConfiguration>
#include <QSysInfo>
#include <QTcpServer>
#include <QTcpSocket>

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
    void identifyingHeaders();
    void tokenWithControlCharactersIsNotSent_data();
    void tokenWithControlCharactersIsNotSent();
    void slowSteadyAnswerArrives();
    void downloadHasAWholeCallLimit();
    void answerSizeLimits_data();
    void answerSizeLimits();
    void compressedAnswerWithinTheLimit();
    void tooLargeAnswerReleasesItsMemory();
    void brokenAnswers_data();
    void brokenAnswers();
    void redirectBodiesAreNotRead();
    void connectionsAreKept();
    void overTls();
    void failureTexts_data();
    void failureTexts();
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
    // ... and says so, as some front ends refuse a POST without a length.
    QCOMPARE(all[3].header("Content-Length"), QByteArray("0"));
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
    QCOMPARE(r.error, QStringLiteral("the server sent nothing for 300 ms"));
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

using test_support::residentBytes;

// Every request says who asks and in which language answers are wanted.
void TestServiceClient::identifyingHeaders() {
    FakeService fake;
    ServiceClient client(fake.baseUrl());
    QCoro::waitFor(client.get(QStringLiteral("/legal")));
    QCoro::waitFor(client.post(QStringLiteral("/reports"), boost::json::object{{"a", 1}}));
    const auto all = fake.requests();
    QCOMPARE(all.size(), 2);
    for (const auto& r : all) {
        const QByteArray agent = r.header("User-Agent");
        QVERIFY2(agent.startsWith("KAVOrind/" + build_config::version().toLatin1() + " ("),
                 agent.constData());
        QVERIFY2(agent.endsWith(')') && agent.size() > QByteArray("KAVOrind/ ()").size() +
                                                           build_config::version().size(),
                 agent.constData());
        QVERIFY(!agent.contains("Mozilla"));
        QCOMPARE(r.header("Accept-Language"), QByteArray("id"));
    }
}

void TestServiceClient::tokenWithControlCharactersIsNotSent_data() {
    QTest::addColumn<QString>("token");
    QTest::newRow("CR LF and a header") << QStringLiteral("tok\r\nX-Injected: 1");
    QTest::newRow("LF alone") << QStringLiteral("tok\nX-Injected: 1");
    QTest::newRow("NUL") << QStringLiteral("tok") + QChar(0) + QStringLiteral("x");
    QTest::newRow("tab") << QStringLiteral("tok\tx");
    QTest::newRow("DEL") << QStringLiteral("tok\x7fx");
}

// A token that could not stand in a header counts as no token: no Authorization header, no
// header made from it, and the response says no token was carried.
void TestServiceClient::tokenWithControlCharactersIsNotSent() {
    QFETCH(QString, token);
    QVERIFY(!service::isUsableToken(token));
    FakeService fake;
    ServiceClient client(fake.baseUrl());
    service::CallOptions options;
    options.bearer = token;
    const Response r = QCoro::waitFor(client.get(QStringLiteral("/auth/profile"), options));
    QVERIFY(r.answered());
    QVERIFY(r.bearer.isEmpty());
    const auto all = fake.requests();
    QCOMPARE(all.size(), 1);
    QVERIFY(!all[0].hasHeader("Authorization"));
    QVERIFY(!all[0].hasHeader("X-Injected"));
    QVERIFY(service::isUsableToken(QStringLiteral("eyJhbGciOi.J9-_x")));
}

// The deadline is on inactivity: an answer that takes several deadlines to arrive, with bytes
// all along, is taken whole, and its progress is told as it comes.
void TestServiceClient::slowSteadyAnswerArrives() {
    FakeService fake;
    ServiceClient client(fake.baseUrl());
    QByteArray body = R"({"success":true,"data":")" + QByteArray(3000, 'x') + R"("})";
    fake.script("GET", QStringLiteral("/regulations/uu-1"), Reply::trickle(200, body, 2000));
    service::CallOptions options = service::CallOptions::regulationDownload();
    options.timeout = 400ms;
    QList<std::pair<qint64, qint64>> told;
    options.progress = [&told](qint64 received, qint64 total) {
        told.append({received, total});
    };
    QElapsedTimer clock;
    clock.start();
    const Response r = QCoro::waitFor(client.get(QStringLiteral("/regulations/uu-1"), options));
    QVERIFY2(r.answered(), qPrintable(r.error));
    QVERIFY2(clock.elapsed() > 1000, "the answer came faster than it was sent");
    QCOMPARE(r.status, 200);
    QCOMPARE(r.body, body);
    QVERIFY2(told.size() >= 3, qPrintable(QString::number(told.size())));
    for (qsizetype i = 0; i < told.size(); ++i) {
        QCOMPARE(told[i].second, qint64(body.size()));
        if (i > 0)
            QVERIFY(told[i].first > told[i - 1].first);
    }
    QCOMPARE(told.last().first, qint64(body.size()));
}

// A download that keeps trickling ends at its whole-call limit, with its own text.
void TestServiceClient::downloadHasAWholeCallLimit() {
    FakeService fake;
    ServiceClient client(fake.baseUrl());
    fake.script("GET", QStringLiteral("/regulations/uu-1"),
                Reply::trickle(200, QByteArray(100000, ' '), 1000));
    service::CallOptions options = service::CallOptions::regulationDownload();
    options.timeout = 400ms;
    options.totalLimit = 900ms;
    QElapsedTimer clock;
    clock.start();
    const Response r = QCoro::waitFor(client.get(QStringLiteral("/regulations/uu-1"), options));
    QVERIFY(!r.answered());
    QVERIFY(r.timedOut);
    QCOMPARE(r.failure, service::Failure::TooSlow);
    QCOMPARE(r.userError, QStringLiteral("unduhan tidak selesai dalam 900 milidetik"));
    QVERIFY2(clock.elapsed() < 3000, qPrintable(QString::number(clock.elapsed())));
}

void TestServiceClient::answerSizeLimits_data() {
    QTest::addColumn<int>("kind"); // 0 chunked, 1 with its length, 2 gzip
    QTest::addColumn<int>("status");
    QTest::addColumn<qint64>("size");
    QTest::newRow("chunked, without a length") << 0 << 200 << qint64(6) * 1024 * 1024;
    QTest::newRow("announced length") << 1 << 200 << qint64(6) * 1024 * 1024;
    // A few hundred KB on the wire that expand far past the limit.
    QTest::newRow("compressed") << 2 << 200 << qint64(200) * 1024 * 1024;
    QTest::newRow("one byte past the limit") << 0 << 200 << qint64(1024 * 1024 + 1);
    // No status is read differently: a 401 (whose body QtNetwork holds whole before it tells of
    // it), a 407, an error page, a redirect without a Location.
    QTest::newRow("401, chunked") << 0 << 401 << qint64(6) * 1024 * 1024;
    QTest::newRow("401, announced length") << 1 << 401 << qint64(6) * 1024 * 1024;
    QTest::newRow("401, compressed") << 2 << 401 << qint64(200) * 1024 * 1024;
    QTest::newRow("401, one byte past the limit") << 0 << 401 << qint64(1024 * 1024 + 1);
    QTest::newRow("407") << 0 << 407 << qint64(6) * 1024 * 1024;
    QTest::newRow("500") << 1 << 500 << qint64(6) * 1024 * 1024;
    QTest::newRow("302 without a Location") << 0 << 302 << qint64(6) * 1024 * 1024;
}

// Past its limit an answer ends the call with its own failure, whatever its shape; the body is
// not handed on.
void TestServiceClient::answerSizeLimits() {
    QFETCH(int, kind);
    QFETCH(int, status);
    QFETCH(qint64, size);
    FakeService fake;
    ServiceClient client(fake.baseUrl());
    const Reply reply = kind == 2 ? Reply::oversizedCompressed(status, size)
                                  : Reply::oversized(status, size, kind == 1);
    fake.script("GET", QStringLiteral("/auth/profile"), reply);
    service::CallOptions options;
    options.answerLimit = 1024 * 1024;
    QElapsedTimer clock;
    clock.start();
    const Response r = QCoro::waitFor(client.get(QStringLiteral("/auth/profile"), options));
    QVERIFY(!r.answered());
    QVERIFY(!r.timedOut);
    QCOMPARE(r.failure, service::Failure::AnswerTooLarge);
    QVERIFY(r.body.isEmpty());
    QCOMPARE(r.userError, QStringLiteral("jawaban server terlalu besar (lebih dari 1 MB)"));
    // Ended at the limit, not after the whole answer: well within the call's own time even on a
    // machine that is busy with other work.
    QVERIFY2(clock.elapsed() < 15000, qPrintable(QString::number(clock.elapsed())));

    // The same answer within the limit comes whole (decoded when it was compressed).
    if (size < 16 * 1024 * 1024) {
        options.answerLimit = size;
        const Response whole = QCoro::waitFor(client.get(QStringLiteral("/auth/profile"), options));
        QVERIFY2(whole.answered(), qPrintable(whole.error));
        QCOMPARE(whole.status, status);
        QCOMPARE(whole.body.size(), size);
    }
}

// A compressed answer is decoded by the client, and the decoded text is what comes back.
void TestServiceClient::compressedAnswerWithinTheLimit() {
    FakeService fake;
    ServiceClient client(fake.baseUrl());
    const qint64 size = 3 * 1024 * 1024 + 17;
    fake.script("GET", QStringLiteral("/legal"), Reply::oversizedCompressed(200, size));
    const Response r = QCoro::waitFor(client.get(QStringLiteral("/legal")));
    QVERIFY2(r.answered(), qPrintable(r.error));
    QCOMPARE(r.body.size(), size);
    const ApiEnvelope answer = ApiEnvelope::read(r.body);
    QVERIFY(answer.succeeded());
    QCOMPARE(answer.find("data")->get_string().size(), std::size_t(size - 26));
    const auto got = fake.requests("GET", QStringLiteral("/legal"));
    QCOMPARE(got.first().header("Accept-Encoding"), QByteArray("gzip, deflate"));
}

// A huge answer, plain or compressed, leaves the process near the memory it had before.
void TestServiceClient::tooLargeAnswerReleasesItsMemory() {
    if (residentBytes() == 0)
        QSKIP("no /proc on this system");
    FakeService fake;
    ServiceClient client(fake.baseUrl());
    QCoro::waitFor(client.get(QStringLiteral("/legal"))); // the connection and its buffers
    const qint64 before = residentBytes();
    qint64 peak = before;
    for (const Reply& reply : {Reply::oversized(200, qint64(200) * 1024 * 1024),
                               Reply::oversizedCompressed(200, qint64(1024) * 1024 * 1024),
                               Reply::oversized(401, qint64(300) * 1024 * 1024),
                               Reply::oversizedCompressed(401, qint64(1024) * 1024 * 1024)}) {
        fake.clearScripts();
        fake.script("GET", QStringLiteral("/auth/profile"), reply);
        service::CallOptions options;
        options.progress = [&peak](qint64, qint64) {
            peak = std::max(peak, residentBytes());
        };
        const Response r = QCoro::waitFor(client.get(QStringLiteral("/auth/profile"), options));
        QCOMPARE(r.failure, service::Failure::AnswerTooLarge);
    }
    const qint64 after = residentBytes();
    const qint64 mib = 1024 * 1024;
    // At most the limit (8 MiB) and the read-ahead were ever held, and they are given back: far
    // below the answers' 200 MiB, 300 MiB and 1 GiB. (AddressSanitizer keeps freed memory in
    // quarantine and pads every block, so its build gets more room.)
#if defined(__SANITIZE_ADDRESS__)
    const qint64 room = 96 * mib;
#else
    const qint64 room = 40 * mib;
#endif
    QVERIFY2(peak - before < room, qPrintable(QString::number((peak - before) / mib)));
    QVERIFY2(after - before < room, qPrintable(QString::number((after - before) / mib)));
}

// Answers no HTTP server would write end the call at a small limit of their own, never by the
// deadline and never by taking all that comes.
void TestServiceClient::brokenAnswers_data() {
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<int>("failure");
    const QByteArray ok = "HTTP/1.1 200 OK\r\n";
    const auto repeated = [](const QByteArray& piece, int times) {
        QByteArray out;
        for (int i = 0; i < times; ++i)
            out += piece;
        return out;
    };
    const int unreadable = int(service::Failure::Unreadable);
    QTest::newRow("headers without end")
        << ok + repeated("X-Padding: " + QByteArray(100, 'p') + "\r\n", 2000) << unreadable;
    QTest::newRow("one header line without end")
        << ok + "X-Long: " + QByteArray(200000, 'l') << unreadable;
    QTest::newRow("interim answers without end")
        << repeated("HTTP/1.1 100 Continue\r\n\r\n", 4000) << unreadable;
    QTest::newRow("a 401's headers without end")
        << "HTTP/1.1 401 Unauthorized\r\n" + repeated("WWW-Authenticate: Basic\r\n", 5000)
        << unreadable;
    QTest::newRow("chunk size line without end")
        << ok + "Transfer-Encoding: chunked\r\n\r\n" + QByteArray(100000, '1') << unreadable;
    QTest::newRow("chunk size not hexadecimal")
        << ok + "Transfer-Encoding: chunked\r\n\r\nzz\r\nabc\r\n0\r\n\r\n"
        << unreadable;
    QTest::newRow("trailer without end")
        << ok + "Transfer-Encoding: chunked\r\n\r\n2\r\n{}\r\n0\r\n" +
               repeated("X-Trailer: t\r\n", 5000)
        << unreadable;
    QTest::newRow("not HTTP") << QByteArray("SSH-2.0-OpenSSH_9.2\r\n") << unreadable;
    QTest::newRow("unknown transfer coding")
        << ok + "Transfer-Encoding: gzip\r\n\r\nxyz" << unreadable;
    QTest::newRow("two lengths") << ok + "Content-Length: 2\r\nContent-Length: 9\r\n\r\n{}"
                                 << unreadable;
    QTest::newRow("switching protocols unasked")
        << QByteArray("HTTP/1.1 101 Switching Protocols\r\nUpgrade: h2c\r\n\r\n") << unreadable;
    // Readable ones still come whole.
    QTest::newRow("interim answer, then the answer")
        << "HTTP/1.1 100 Continue\r\n\r\n" + ok + "Content-Length: 2\r\n\r\n{}" << 0;
    QTest::newRow("chunks with an extension and a trailer")
        << ok + "Transfer-Encoding: chunked\r\n\r\n1;x=y\r\n{\r\n1\r\n}\r\n0\r\nX-T: 1\r\n\r\n"
        << 0;
    QTest::newRow("a header folded onto the next line")
        << ok + "X-Folded: a\r\n b\r\nContent-Length: 2\r\n\r\n{}" << 0;
}

void TestServiceClient::brokenAnswers() {
    QFETCH(QByteArray, bytes);
    QFETCH(int, failure);
    FakeService fake;
    ServiceClient client(fake.baseUrl());
    fake.script("GET", QStringLiteral("/legal"), Reply::raw(bytes));
    service::CallOptions options;
    options.timeout = 5s;
    QElapsedTimer clock;
    clock.start();
    const Response r = QCoro::waitFor(client.get(QStringLiteral("/legal"), options));
    QVERIFY2(clock.elapsed() < 4000, "the call waited for its deadline");
    QCOMPARE(int(r.failure), failure);
    if (failure != 0) {
        QVERIFY(!r.answered());
        QVERIFY(r.body.isEmpty());
        QCOMPARE(r.userError, failure_text::notJson());
    } else {
        QCOMPARE(r.status, 200);
        QCOMPARE(r.body, QByteArray("{}"));
    }
}

// A redirect's body is left unread, however large: the call goes on to where it points.
void TestServiceClient::redirectBodiesAreNotRead() {
    FakeService fake;
    ServiceClient client(fake.baseUrl());
    Reply redirect = Reply::oversized(307, qint64(2) * 1024 * 1024 * 1024);
    redirect.headers.append(
        {QByteArray("Location"), (fake.baseUrl() + QStringLiteral("/legal")).toUtf8()});
    fake.script("GET", QStringLiteral("/auth/profile"), redirect);
    QElapsedTimer clock;
    clock.start();
    const Response r = QCoro::waitFor(client.get(QStringLiteral("/auth/profile")));
    QVERIFY2(r.answered(), qPrintable(r.error));
    QCOMPARE(r.status, 200);
    QVERIFY(ApiEnvelope::read(r.body).find("articles"));
    QVERIFY2(clock.elapsed() < 5000, qPrintable(QString::number(clock.elapsed())));

    // Redirects that never end stop at ten.
    fake.script("GET", QStringLiteral("/legal"),
                Reply::redirect(302, (fake.baseUrl() + QStringLiteral("/legal")).toUtf8()));
    fake.clearRequests();
    const Response loop = QCoro::waitFor(client.get(QStringLiteral("/legal")));
    QCOMPARE(loop.failure, service::Failure::RedirectRefused);
    QCOMPARE(fake.requests("GET", QStringLiteral("/legal")).size(), 11);
}

// A connection whose answer was whole serves the next call; one the service closed meanwhile is
// replaced without the caller seeing it, and one the service asked to close is not used again.
void TestServiceClient::connectionsAreKept() {
    FakeService fake;
    ServiceClient client(fake.baseUrl());
    for (int i = 0; i < 3; ++i)
        QCOMPARE(QCoro::waitFor(client.get(QStringLiteral("/legal"))).status, 200);
    auto legal = fake.requests("GET", QStringLiteral("/legal"));
    QCOMPARE(legal.size(), 3);
    QCOMPARE(legal[1].peerPort, legal[0].peerPort);
    QCOMPARE(legal[2].peerPort, legal[0].peerPort);

    // The kept connection is closed as the next request arrives on it: sent once more.
    fake.script("GET", QStringLiteral("/legal"), Reply::closeConnection().once());
    const Response again = QCoro::waitFor(client.get(QStringLiteral("/legal")));
    QCOMPARE(again.status, 200);
    legal = fake.requests("GET", QStringLiteral("/legal"));
    QCOMPARE(legal.size(), 5);
    QVERIFY(legal[4].peerPort != legal[0].peerPort);

    // "Connection: close": the next call has a new connection.
    Reply closing = Reply::answer(200, R"({"success":true,"articles":[]})");
    closing.headers.append({QByteArray("Connection"), QByteArray("close")});
    fake.script("GET", QStringLiteral("/legal"), closing.once());
    QCOMPARE(QCoro::waitFor(client.get(QStringLiteral("/legal"))).status, 200);
    QCOMPARE(QCoro::waitFor(client.get(QStringLiteral("/legal"))).status, 200);
    legal = fake.requests("GET", QStringLiteral("/legal"));
    QCOMPARE(legal.size(), 7);
    QCOMPARE(legal[5].peerPort, legal[4].peerPort);
    QVERIFY(legal[6].peerPort != legal[5].peerPort);

    // A connection that failed is never kept: a refused answer on a fresh one is not retried.
    fake.script("POST", QStringLiteral("/auth/login"), Reply::closeConnection());
    fake.clearRequests();
    const Response closed = QCoro::waitFor(client.post(QStringLiteral("/auth/login"), {}));
    QCOMPARE(closed.failure, service::Failure::ConnectionClosed);
    QVERIFY(fake.requests("POST", QStringLiteral("/auth/login")).size() <= 2);
}

// The same calls over TLS: answered once the service's certificate is trusted, its connections
// kept, its limits as over plain HTTP; refused with the TLS failure while it is not.
void TestServiceClient::overTls() {
    fake_service::ServiceOptions options;
    options.tls = true;
    FakeService fake(options);
    QVERIFY(fake.isListening());
    QVERIFY(fake.baseUrl().startsWith(QLatin1String("https://")));
    ServiceClient client(fake.baseUrl());
    const Response untrusted = QCoro::waitFor(client.get(QStringLiteral("/legal")));
    QCOMPARE(untrusted.failure, service::Failure::Tls);
    QCOMPARE(untrusted.userError, failure_text::tlsFailure());

    const QSslConfiguration original = QSslConfiguration::defaultConfiguration();
    QSslConfiguration trusting = original;
    trusting.addCaCertificate(FakeService::tlsCertificate());
    QSslConfiguration::setDefaultConfiguration(trusting);
    const auto restore =
        qScopeGuard([&original] { QSslConfiguration::setDefaultConfiguration(original); });
    fake.clearRequests();
    for (int i = 0; i < 2; ++i) {
        const Response r = QCoro::waitFor(client.get(QStringLiteral("/legal")));
        QVERIFY2(r.answered(), qPrintable(r.error));
        QCOMPARE(r.status, 200);
        QVERIFY(ApiEnvelope::read(r.body).find("articles"));
    }
    const auto legal = fake.requests("GET", QStringLiteral("/legal"));
    QCOMPARE(legal.size(), 2);
    QCOMPARE(legal[1].peerPort, legal[0].peerPort);

    fake.script("GET", QStringLiteral("/auth/profile"),
                Reply::oversized(401, qint64(300) * 1024 * 1024));
    const Response huge = QCoro::waitFor(client.get(QStringLiteral("/auth/profile")));
    QCOMPARE(huge.failure, service::Failure::AnswerTooLarge);
}

void TestServiceClient::failureTexts_data() {
    QTest::addColumn<QString>("peer"); // "service", "nobody", "tls"
    QTest::addColumn<int>("kind");     // the Reply scripted on the service
    QTest::addColumn<int>("failure");
    QTest::addColumn<QString>("text");
    QTest::newRow("no answer in time") << "service" << 0 << int(service::Failure::NoAnswerInTime)
                                       << "server tidak merespons dalam 300 milidetik";
    QTest::newRow("connection closed") << "service" << 1 << int(service::Failure::ConnectionClosed)
                                       << "koneksi terputus sebelum jawaban server lengkap";
    QTest::newRow("redirect elsewhere")
        << "service" << 2 << int(service::Failure::RedirectRefused)
        << "server mengalihkan ke alamat lain; pengalihan ditolak demi keamanan";
    QTest::newRow("connection refused") << "nobody" << 0 << int(service::Failure::ConnectionRefused)
                                        << "server tidak dapat dihubungi (koneksi ditolak)";
    QTest::newRow("TLS failure") << "tls" << 3 << int(service::Failure::Tls)
                                 << "koneksi aman (TLS) ke server gagal";
    QTest::newRow("unknown encoding") << "service" << 4 << int(service::Failure::Unreadable)
                                      << "jawaban server tidak dapat dibaca";
}

// Each kind of failure has one Indonesian text for the user; the English one stays for the log.
void TestServiceClient::failureTexts() {
    QFETCH(QString, peer);
    QFETCH(int, kind);
    QFETCH(int, failure);
    QFETCH(QString, text);
    FakeService fake;
    FakeService elsewhere;
    const QList<Reply> replies = {
        Reply::noAnswer(), Reply::closeConnection(),
        Reply::redirect(302, (elsewhere.baseUrl() + QStringLiteral("/legal")).toUtf8()),
        Reply::answer(200, "{}"), Reply::answer(200, "{}")};
    Reply reply = replies[kind];
    if (kind == 4)
        reply.headers.append(qMakePair(QByteArray("Content-Encoding"), QByteArray("br")));
    fake.script("GET", QStringLiteral("/legal"), reply);
    QString base = fake.baseUrl();
    if (peer == u"nobody") {
        QTcpServer probe;
        QVERIFY(probe.listen(QHostAddress::LocalHost));
        base = QStringLiteral("http://127.0.0.1:%1/api").arg(probe.serverPort());
    }
    // A peer that answers the TLS greeting with bytes that are no TLS.
    QTcpServer plain;
    if (peer == u"tls") {
        QVERIFY(plain.listen(QHostAddress::LocalHost));
        connect(&plain, &QTcpServer::newConnection, &plain, [&plain] {
            while (QTcpSocket* socket = plain.nextPendingConnection())
                socket->write(QByteArray(64, 'x') + "\r\n\r\n");
        });
        base = QStringLiteral("https://127.0.0.1:%1/api").arg(plain.serverPort());
    }
    ServiceClient client(base);
    service::CallOptions options;
    options.timeout = 300ms;
    const Response r = QCoro::waitFor(client.get(QStringLiteral("/legal"), options));
    QVERIFY(!r.answered());
    QCOMPARE(int(r.failure), failure);
    QCOMPARE(r.userError, text);
    QVERIFY(!r.error.isEmpty());
    QVERIFY(r.error != r.userError);
}

QTEST_GUILESS_MAIN(TestServiceClient)
#include "tst_service_client.moc"
