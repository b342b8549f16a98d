// Following a reference to another regulation against the local service: a stored one opens at
// once, a downloadable one is offered, saved and opened, a missing one is offered as a request;
// the online check's failures, deadline, header and path; badges without a target.
#include "viewer_actions_env.h"

#include <QSignalSpy>
#include <QtTest>

using namespace viewer_actions_test;
using namespace Qt::StringLiterals;
using fake_service::Reply;

namespace {

// Reads offerOpened's first argument, which needs the metatype registered in init. Returns nullptr
// if nothing was emitted; the tests call it only after QTRY_COMPARE has seen an offer.
ReferenceOffer* lastOffer(QSignalSpy& spy) {
    return spy.isEmpty() ? nullptr : spy.last().at(0).value<ReferenceOffer*>();
}

// The regulation look-ups the service received.
QList<fake_service::Request> lookups(const fake_service::FakeService& service) {
    // Recorded paths include the /api prefix, as idGoesIntoOneSegment shows, while scripts and
    // requests(...) calls use paths without it.
    QList<fake_service::Request> out;
    for (const fake_service::Request& r : service.requests("GET", QStringLiteral("*")))
        if (r.path.startsWith("/api/regulations/"))
            out << r;
    return out;
}

// Builds {"success": ..., "data": ...}. Without data the key is left out, which differs from the
// explicit JSON null tested in refusalOffersARequest.
boost::json::object answer(bool success, std::optional<boost::json::value> data) {
    boost::json::object o;
    o["success"] = success;
    if (data)
        o["data"] = *data;
    return o;
}

} // namespace

class TestCrossReferences : public QObject {
    Q_OBJECT
private slots:
    // Runs before each test so that QSignalSpy can store ReferenceOffer* arguments and value<> can
    // read them back.
    void init() { qRegisterMetaType<ReferenceOffer*>(); }
    void storedRegulationOpensAtOnce();
    void badges_data();
    void badges();
    void downloadableRegulationIsSavedAndOpened();
    void downloadWithoutTitle();
    void refusalOffersARequest_data();
    void refusalOffersARequest();
    void requestIsFiled();
    void unreadableAnswers_data();
    void unreadableAnswers();
    void checkEndsAtItsDeadline();
    void signedOutCheckSendsNoToken();
    void idGoesIntoOneSegment();
    void failedSaveOpensNothing();
    void answerAfterTheViewerClosedIsDropped();
    void requestResultAfterTheViewerClosedIsDropped();
};

// A stored regulation opens within the call itself: opened has its entry at once, with no waiting
// state. Requests are cleared after storing, so the zero count at the end covers only the
// navigation.
void TestCrossReferences::storedRegulationOpensAtOnce() {
    World w;
    w.env.storeRegulation(regulation(u"uu-stored"_s, u"Peraturan Tersimpan"_s));
    w.env.service.clearRequests();
    w.references->navigateToTargetRegulation(u"uu-stored"_s, u"uu-stored-p1"_s);
    QCOMPARE(w.opened.size(), 1);
    QCOMPARE(w.opened.first().first, u"uu-stored"_s);
    QCOMPARE(w.opened.first().second, u"uu-stored-p1"_s);
    // A link in text: no focus node.
    w.references->navigateToTargetRegulation(u"uu-stored"_s, std::nullopt);
    QCOMPARE(w.opened.last().second, std::nullopt);
    QVERIFY(!w.references->isWaiting());
    QCOMPARE(w.env.service.requests("GET", u"/regulations/uu-stored"_s).size(), 0);
}

// An empty nodeId means open without a focus node; an empty regulationId means nothing opens and a
// log line is written instead.
void TestCrossReferences::badges_data() {
    QTest::addColumn<QString>("regulationId");
    QTest::addColumn<QString>("nodeId");
    QTest::addColumn<bool>("opens");
    QTest::addColumn<std::optional<QString>>("focus");
    QTest::newRow("target node") << u"uu-stored"_s << u"n1"_s << true
                                 << std::optional<QString>(u"n1"_s);
    QTest::newRow("no target node: unfocused")
        << u"uu-stored"_s << u""_s << true << std::optional<QString>();
    QTest::newRow("no target regulation: nothing")
        << u""_s << u"n1"_s << false << std::optional<QString>();
}

void TestCrossReferences::badges() {
    QFETCH(QString, regulationId);
    QFETCH(QString, nodeId);
    QFETCH(bool, opens);
    QFETCH(std::optional<QString>, focus);
    World w;
    w.env.storeRegulation(regulation(u"uu-stored"_s, u"Peraturan Tersimpan"_s));
    w.env.service.clearRequests();
    // Created before the dialog call, so it catches the warning for a missing target.
    test_support::LogCapture log;
    LinkedAmendment amendment;
    amendment.targetRegulationId = regulationId;
    amendment.targetNodeId = nodeId;
    w.references->showAmendmentDialog(amendment);
    QCOMPARE(w.opened.size(), opens ? 1 : 0);
    if (opens)
        QCOMPARE(w.opened.first().second, focus);
    else
        QVERIFY(log.contains(u"Amendment link without a target regulation"_s));
    QVERIFY(!w.references->isWaiting());
    // Badges never contact the service, whether or not they have a target.
    QCOMPARE(lookups(w.env.service).size(), 0);
}

void TestCrossReferences::downloadableRegulationIsSavedAndOpened() {
    World w;
    MessageRecord messages(&w.messenger);
    w.env.service.addRegulation(regulation(u"uu-remote"_s, u"Peraturan Jauh"_s));
    QSignalSpy offers(w.references.get(), &CrossReferences::offerOpened);
    w.references->navigateToTargetRegulation(u"uu-remote"_s, u"uu-remote-p1"_s);
    // The waiting text is set within the call, before any answer arrives; the offer comes later,
    // so QTRY waits for it.
    QCOMPARE(w.references->waitingText(), u"Memeriksa pustaka online..."_s);
    QTRY_COMPARE(offers.size(), 1);
    QVERIFY(!w.references->isWaiting());
    ReferenceOffer* offer = lastOffer(offers);
    QCOMPARE(offer->kind(), u"download"_s);
    QCOMPARE(offer->title(), u"Unduh Peraturan"_s);
    QCOMPARE(offer->text(), u"Peraturan \"Peraturan Jauh\" belum terpasang secara offline. Apakah "
                            u"Anda ingin mengunduhnya sekarang?"_s);
    QCOMPARE(offer->acceptLabel(), u"Unduh"_s);
    // Signed in: the check carries the token.
    const auto checks = w.env.service.requests("GET", u"/regulations/uu-remote"_s);
    QCOMPARE(checks.size(), 1);
    // Expected header: "Bearer " followed by the UTF-8 token.
    QCOMPARE(checks.first().header("Authorization"), "Bearer " + w.env.auth->token()->toUtf8());

    // Accepting switches the waiting text to the download one. On success the regulation is saved,
    // opened with the original focus node, and one success message is shown.
    offer->accept();
    QCOMPARE(w.references->waitingText(), u"Mengunduh peraturan..."_s);
    QTRY_COMPARE(w.opened.size(), 1);
    QVERIFY(!w.references->isWaiting());
    QCOMPARE(w.opened.first().first, u"uu-remote"_s);
    QCOMPARE(w.opened.first().second, u"uu-remote-p1"_s);
    QVERIFY(w.env.db->isDownloaded(u"uu-remote"_s));
    QCOMPARE(messages.texts(), QStringList{u"Berhasil mengunduh peraturan!"_s});
    QCOMPARE(messages.shown().first().color, Messenger::successColor());
    // Nothing more was asked of the service.
    QCOMPARE(w.env.service.requests("GET", u"/regulations/uu-remote"_s).size(), 1);
}

void TestCrossReferences::downloadWithoutTitle() {
    World w;
    boost::json::object data = regulation(u"uu-notitle"_s, u"x"_s);
    // With "title" removed, the offer text below falls back to "Peraturan Rujukan".
    data.erase("title");
    w.env.service.script("GET", u"/regulations/uu-notitle"_s,
                         Reply::json(200, answer(true, boost::json::value(data))));
    QSignalSpy offers(w.references.get(), &CrossReferences::offerOpened);
    w.references->navigateToTargetRegulation(u"uu-notitle"_s, std::nullopt);
    QTRY_COMPARE(offers.size(), 1);
    QVERIFY(lastOffer(offers)->text().startsWith(u"Peraturan \"Peraturan Rujukan\" belum"_s));
    // Cancelled: nothing is stored or opened.
    lastOffer(offers)->dismiss();
    // Lets queued events run, so a save or open caused by the dismissal would show up in the
    // checks.
    QTest::qWait(50);
    QVERIFY(!w.env.db->isDownloaded(u"uu-notitle"_s));
    QVERIFY(w.opened.isEmpty());
}

// Each of these, even a 500 with a non-JSON body, yields a request offer. A non-JSON body under
// 200 in unreadableAnswers instead gives an error message.
void TestCrossReferences::refusalOffersARequest_data() {
    QTest::addColumn<int>("status");
    QTest::addColumn<QByteArray>("body");
    QTest::newRow("404") << 404 << QByteArray(R"({"success":false,"message":"tidak ada"})");
    QTest::newRow("401") << 401 << QByteArray(R"({"success":false})");
    QTest::newRow("200, success false") << 200 << QByteArray(R"({"success":false})");
    QTest::newRow("200 without data") << 200 << QByteArray(R"({"success":true})");
    QTest::newRow("200 with null data") << 200 << QByteArray(R"({"success":true,"data":null})");
    QTest::newRow("500, not JSON") << 500 << QByteArray("<html>");
}

void TestCrossReferences::refusalOffersARequest() {
    QFETCH(int, status);
    QFETCH(QByteArray, body);
    World w;
    MessageRecord messages(&w.messenger);
    w.env.service.script("GET", u"/regulations/uu-x"_s, Reply::answer(status, body));
    QSignalSpy offers(w.references.get(), &CrossReferences::offerOpened);
    w.references->navigateToTargetRegulation(u"uu-x"_s, std::nullopt);
    QTRY_COMPARE(offers.size(), 1);
    QVERIFY(!w.references->isWaiting());
    QCOMPARE(lastOffer(offers)->kind(), u"request"_s);
    QCOMPARE(lastOffer(offers)->title(), u"Peraturan Belum Tersedia"_s);
    // Cancelled: no request is sent.
    lastOffer(offers)->dismiss();
    QTest::qWait(50);
    // A dismissed request offer sends no POST and shows no message.
    QCOMPARE(w.env.service.requests("POST", u"/regulations/request"_s).size(), 0);
    QVERIFY(messages.texts().isEmpty());
}

void TestCrossReferences::requestIsFiled() {
    World w;
    MessageRecord messages(&w.messenger);
    QSignalSpy offers(w.references.get(), &CrossReferences::offerOpened);
    w.references->navigateToTargetRegulation(u"uu-missing"_s, u"n"_s);
    QTRY_COMPARE(offers.size(), 1);
    ReferenceOffer* offer = lastOffer(offers);
    QCOMPARE(offer->text(), u"Peraturan yang dirujuk belum tersedia di pustaka online. Apakah Anda "
                            u"ingin mengajukan permohonan agar admin mengunggah peraturan ini?"_s);
    QCOMPARE(offer->acceptLabel(), u"Ajukan Request"_s);
    // Accepting files a request through POST /regulations/request. Its body names the id both in
    // "Request ID: uu-missing" and in a sentence, and one success message is shown.
    offer->accept();
    QTRY_COMPARE(messages.texts().size(), 1);
    QCOMPARE(messages.shown().first().color, Messenger::successColor());
    const boost::json::array requests = w.env.service.regulationRequests();
    // 1u because the array's size is unsigned.
    QCOMPARE(requests.size(), 1u);
    const boost::json::object& r = requests.at(0).as_object();
    QVERIFY(json_text::serialize(r).contains(u"Request ID: uu-missing"_s));
    QVERIFY(json_text::serialize(r).contains(
        u"Pengguna merequest peraturan rujukan dengan ID uu-missing yang belum tersedia di server."_s));
}

// Every reply here is status 200 except the closed connection, and each is malformed in a
// different way.
void TestCrossReferences::unreadableAnswers_data() {
    QTest::addColumn<Reply>("reply");
    QTest::newRow("not JSON") << Reply::malformedJson(200);
    QTest::newRow("not an object") << Reply::answer(200, "[1,2]");
    QTest::newRow("success not a boolean") << Reply::answer(200, R"({"success":"ya","data":{}})");
    QTest::newRow("data not an object") << Reply::answer(200, R"({"success":true,"data":[1]})");
    QTest::newRow("title not a text")
        << Reply::answer(200, R"({"success":true,"data":{"id":"uu-x","title":5}})");
    QTest::newRow("connection closed") << Reply::closeConnection();
}

void TestCrossReferences::unreadableAnswers() {
    QFETCH(Reply, reply);
    World w;
    MessageRecord messages(&w.messenger);
    w.env.service.script("GET", u"/regulations/uu-x"_s, reply);
    QSignalSpy offers(w.references.get(), &CrossReferences::offerOpened);
    QSignalSpy waiting(w.references.get(), &CrossReferences::waitingChanged);
    w.references->navigateToTargetRegulation(u"uu-x"_s, std::nullopt);
    // One failure message, longer than its 20-character prefix, so a detail follows. There is no
    // offer, and waitingChanged fires twice.
    QTRY_COMPARE(messages.texts().size(), 1);
    QVERIFY(messages.texts().first().startsWith(u"Koneksi bermasalah: "_s));
    QVERIFY(messages.texts().first().size() > 20);
    QCOMPARE(messages.shown().first().color, Messenger::failureColor());
    // Opened once, closed once.
    QCOMPARE(waiting.size(), 2);
    QVERIFY(!w.references->isWaiting());
    QVERIFY(offers.isEmpty());
}

void TestCrossReferences::checkEndsAtItsDeadline() {
    // A 300 ms deadline with a reply that never comes. While waiting, even a stored regulation is
    // not opened, and the check ends within the 3000 ms bound.
    World w({.signedIn = true, .onlineCheckTimeout = std::chrono::milliseconds(300)});
    MessageRecord messages(&w.messenger);
    w.env.service.script("GET", u"/regulations/uu-slow"_s, Reply::noAnswer());
    w.references->navigateToTargetRegulation(u"uu-slow"_s, std::nullopt);
    QVERIFY(w.references->isWaiting());
    // Another reference cannot start meanwhile.
    w.env.storeRegulation(regulation(u"uu-stored"_s, u"Peraturan Tersimpan"_s));
    w.references->navigateToTargetRegulation(u"uu-stored"_s, std::nullopt);
    QVERIFY(w.opened.isEmpty());
    QTRY_VERIFY_WITH_TIMEOUT(!w.references->isWaiting(), 3000);
    QCOMPARE(messages.texts().size(), 1);
    QVERIFY(messages.texts().first().startsWith(u"Koneksi bermasalah: "_s));
    // Removes the noAnswer script before the World goes away.
    w.env.service.clearScripts();
}

void TestCrossReferences::signedOutCheckSendsNoToken() {
    // Signed out, the check carries no Authorization header; uu-missing is not on the service, so
    // a request offer follows.
    World w({.signedIn = false});
    QSignalSpy offers(w.references.get(), &CrossReferences::offerOpened);
    w.references->navigateToTargetRegulation(u"uu-missing"_s, std::nullopt);
    QTRY_COMPARE(offers.size(), 1);
    const auto checks = w.env.service.requests("GET", u"/regulations/uu-missing"_s);
    QCOMPARE(checks.size(), 1);
    QVERIFY(!checks.first().hasHeader("Authorization"));
}

// The id is percent-encoded into one path segment: "/" becomes %2F, "?" %3F, "=" %3D and "#" %23.
// The dots stay, but without a raw "/" they cannot leave the segment, and the query stays empty.
void TestCrossReferences::idGoesIntoOneSegment() {
    World w;
    MessageRecord messages(&w.messenger);
    QSignalSpy offers(w.references.get(), &CrossReferences::offerOpened);
    w.references->navigateToTargetRegulation(u"../auth/profile?x=1#y"_s, std::nullopt);
    QTRY_COMPARE(offers.size(), 1);
    QCOMPARE(lastOffer(offers)->kind(), u"request"_s);
    const auto all = lookups(w.env.service);
    QCOMPARE(all.size(), 1);
    QCOMPARE(all.first().path, QByteArray("/api/regulations/..%2Fauth%2Fprofile%3Fx%3D1%23y"));
    QVERIFY(all.first().query.isEmpty());

    // An id of dots only is refused before any request.
    w.env.service.clearRequests();
    // ".." alone would be a dot segment, so it is refused with a failure message and no lookup.
    w.references->navigateToTargetRegulation(u".."_s, std::nullopt);
    QTRY_COMPARE(messages.texts().size(), 1);
    QVERIFY(messages.texts().first().startsWith(u"Koneksi bermasalah: "_s));
    QVERIFY(!w.references->isWaiting());
    QCOMPARE(lookups(w.env.service).size(), 0);
}

void TestCrossReferences::failedSaveOpensNothing() {
    World w;
    MessageRecord messages(&w.messenger);
    // The service has it, but "CON" cannot be a file name on every platform.
    w.env.service.script(
        "GET", u"/regulations/CON"_s,
        Reply::json(200, answer(true, boost::json::value(regulation(u"CON"_s, u"Peraturan"_s)))));
    QSignalSpy offers(w.references.get(), &CrossReferences::offerOpened);
    w.references->navigateToTargetRegulation(u"CON"_s, std::nullopt);
    QTRY_COMPARE(offers.size(), 1);
    lastOffer(offers)->accept();
    QTRY_COMPARE(messages.texts().size(), 1);
    QVERIFY(messages.texts().first().startsWith(u"Gagal menyimpan peraturan offline: "_s));
    QCOMPARE(messages.shown().first().color, Messenger::failureColor());
    QVERIFY(!w.references->isWaiting());
    QVERIFY(w.opened.isEmpty());
}

void TestCrossReferences::answerAfterTheViewerClosedIsDropped() {
    World w;
    MessageRecord messages(&w.messenger);
    // The answer comes 200 ms late. The references object is destroyed while waiting, and the test
    // waits for the request to arrive and for the client to finish its calls. No message or open
    // may follow.
    w.env.service.script("GET", u"/regulations/uu-late"_s,
                         Reply::delayed(std::chrono::milliseconds(200)));
    w.references->navigateToTargetRegulation(u"uu-late"_s, std::nullopt);
    QVERIFY(w.references->isWaiting());
    w.references.reset();
    QVERIFY(w.env.service.waitForRequests("GET", u"/regulations/uu-late"_s, 1));
    QTRY_VERIFY(!test_support::hasCallsUnderWay(w.env.client));
    QVERIFY(messages.texts().isEmpty());
    QVERIFY(w.opened.isEmpty());
}

void TestCrossReferences::requestResultAfterTheViewerClosedIsDropped() {
    World w;
    MessageRecord messages(&w.messenger);
    QSignalSpy offers(w.references.get(), &CrossReferences::offerOpened);
    w.references->navigateToTargetRegulation(u"uu-missing"_s, std::nullopt);
    QTRY_COMPARE(offers.size(), 1);
    // The POST answer is delayed, so the object is destroyed before it comes back; the answer must
    // then show nothing.
    w.env.service.script("POST", u"/regulations/request"_s,
                         Reply::delayed(std::chrono::milliseconds(200)));
    lastOffer(offers)->accept();
    w.references.reset();
    // The request still reaches the service; its answer shows nothing.
    QVERIFY(w.env.service.waitForRequests("POST", u"/regulations/request"_s, 1));
    QTRY_VERIFY(!test_support::hasCallsUnderWay(w.env.client));
    QVERIFY(messages.texts().isEmpty());
}

QTEST_MAIN(TestCrossReferences)
#include "tst_cross_references.moc"
