// The legal texts' loading against the local service: the stored articles first, then a good
// answer (which is stored), the stored ones kept on a bad answer, and the built-in four when
// there is nothing else.
#include "fake_service.h"
#include "platform/secure_store.h"
#include "screens/legal_screen/legal_screen.h"
#include "service/service_client.h"
#include "test_support.h"
#include "utils/json_text.h"

#include <QCoro/QCoroTask>
#include <QSignalSpy>
#include <QtTest>

#include <chrono>
#include <memory>

using namespace std::chrono_literals;
using fake_service::Reply;

// Registering Reply as a metatype lets QTest::addColumn<Reply> carry scripted service replies as
// row data in badAnswerKeepsWhatIsShown_data.
Q_DECLARE_METATYPE(fake_service::Reply)

namespace {

// Only a store and a client: the legal screen uses no account (library_test::Env makes one).
struct Env {
    // Members are built in declaration order. home must come before store, which uses
    // home.dataDir(). service must come before client, which uses service.baseUrl().
    test_support::TempHome home;
    fake_service::FakeService service;
    SecureStore store{SecureStore::Options{home.dataDir(), QStringLiteral("KAVOrind-test"),
                                           SecureStore::KeyService::KeyFileOnly}};
    service::ServiceClient client{service.baseUrl()};

    // The timeout goes into the screen's Dependencies. Cases that script Reply::noAnswer pass
    // 300ms or 200ms so the deadline passes quickly instead of after the 3000ms default.
    std::unique_ptr<LegalScreenState> screen(std::chrono::milliseconds timeout = 3000ms) {
        return std::make_unique<LegalScreenState>(
            LegalScreenState::Dependencies{&store, &client, timeout});
    }
    // Setup cannot go on without the stored text, so a failed write ends the whole run rather than
    // failing one check.
    void storeText(const QString& text) {
        if (test_support::failureOf(store.write(QStringLiteral("legal_articles"), text)))
            qFatal("could not write the store");
    }
    // Reads the same key the screen uses; an empty optional means nothing was ever stored, which
    // the tests use to prove the store was left untouched.
    std::optional<QString> stored() {
        return QCoro::waitFor(store.read(QStringLiteral("legal_articles")));
    }
};

// For {"Lama"} this gives [{"title":"Lama","slug":"lama","content":"<p>Lama</p>","extra":7}], the
// shape the screen stores and reads back.
boost::json::array articlesTitled(const QStringList& titles) {
    boost::json::array out;
    for (const QString& t : titles) {
        boost::json::object a;
        a["title"] = json_text::toJson(t);
        a["slug"] = json_text::toJson(t.toLower());
        a["content"] = json_text::toJson(QStringLiteral("<p>") + t + QStringLiteral("</p>"));
        a["extra"] = 7; // kept whole
        out.push_back(std::move(a));
    }
    return out;
}

// Goes through LegalScreenState::titleOf so the tests compare the titles the screen itself would
// show.
QStringList titlesOf(const LegalScreenState& s) {
    QStringList out;
    for (const boost::json::value& a : s.articles())
        out << LegalScreenState::titleOf(a);
    return out;
}

// What the fake service's unscripted /legal answer yields, in its order; a case expects these
// whenever the service answers normally.
const QStringList kServiceTitles = {"Syarat dan Ketentuan Penggunaan Layanan",
                                    "Kebijakan Privasi (Privacy Policy)"};
// The built-in four in the order the screen lists them when neither the store nor the service
// gives anything.
const QStringList kBuiltinTitles = {
    "Syarat dan Ketentuan Penggunaan Layanan", "Kebijakan Privasi (Privacy Policy)",
    "Kebijakan Cookie & Penyimpanan Lokal", "Tentang Orvellanda & KAVOrind"};
// Prefix of the log line; a case checks only whether it appears, so the error detail after the
// colon may vary.
const QString kFetchLine =
    QStringLiteral("Error fetching legal articles from server (using cache/fallback): ");

bool loggedStartingWith(const test_support::LogCapture& log, const QString& prefix) {
    for (const QString& l : log.lines())
        if (l.startsWith(prefix))
            return true;
    return false;
}

} // namespace

class TestLegalScreen : public QObject {
    Q_OBJECT
private slots:
    void storedFirstThenReplacedByTheAnswer();
    void badAnswerKeepsWhatIsShown_data();
    void badAnswerKeepsWhatIsShown();
    void nothingStoredAndNoServiceGivesTheBuiltInFour();
    void badStoredValueIsLoggedAndTheAnswerShown_data();
    void badStoredValueIsLoggedAndTheAnswerShown();
    void anAnswerAfterTheScreenClosedChangesNothing();
    void articleViews();
};

// The answer is delayed 400ms so the stored article is shown first. articlesChanged then fires
// once for the stored list and once for the answer, and the answer replaces the store.
void TestLegalScreen::storedFirstThenReplacedByTheAnswer() {
    Env env;
    env.storeText(json_text::serialize(articlesTitled({"Lama"})));
    env.service.script("GET", "/legal", Reply::delayed(400ms));
    auto s = env.screen();
    // isLoading is already true when the screen is made, before start().
    QVERIFY(s->isLoading());
    QSignalSpy changes(s.get(), &LegalScreenState::articlesChanged);
    s->start();
    QTRY_COMPARE(titlesOf(*s), QStringList{"Lama"});
    QVERIFY(!s->isLoading());
    QTRY_COMPARE(titlesOf(*s), kServiceTitles);
    QCOMPARE(changes.size(), 2);
    QTRY_VERIFY(env.stored() && env.stored()->contains(QLatin1String("Kebijakan Privasi")));
    json_text::ParseError ec;
    // The stored text parses to exactly the shown articles, so fields such as "extra" survive
    // being stored.
    QCOMPARE(json_text::parse(*env.stored(), ec), boost::json::value(s->articles()));

    const auto requests = env.service.requests("GET", QStringLiteral("/legal"));
    QCOMPARE(requests.size(), 1);
    // The legal screen has no account, so its request carries no credentials.
    QVERIFY(!requests[0].hasHeader("Authorization"));
}

// logged tells whether the fetch error line is written. The 500 with a valid body, success false
// and an empty list all keep what is shown without that line, so the status alone rejects the 500.
void TestLegalScreen::badAnswerKeepsWhatIsShown_data() {
    QTest::addColumn<Reply>("reply");
    QTest::addColumn<bool>("logged");
    auto json = [](const char* text) {
        return Reply::answer(200, QByteArray(text));
    };
    QTest::newRow("no connection") << Reply::closeConnection() << true;
    QTest::newRow("no answer before the deadline") << Reply::noAnswer() << true;
    QTest::newRow("server error") << Reply::answer(500, R"({"success":true,"articles":[{}]})")
                                  << false;
    QTest::newRow("not JSON") << Reply::malformedJson() << true;
    QTest::newRow("success false")
        << json(R"({"success":false,"articles":[{"title":"x"}]})") << false;
    QTest::newRow("success not a boolean")
        << json(R"({"success":"true","articles":[{"title":"x"}]})") << true;
    QTest::newRow("articles not an array") << json(R"({"success":true,"articles":{}})") << true;
    QTest::newRow("articles missing") << json(R"({"success":true})") << true;
    QTest::newRow("empty articles") << json(R"({"success":true,"articles":[]})") << false;
}

void TestLegalScreen::badAnswerKeepsWhatIsShown() {
    QFETCH(Reply, reply);
    QFETCH(bool, logged);
    // Each reply runs with and without stored articles; a fresh Env per pass starts with an empty
    // store.
    for (const bool withCache : {true, false}) {
        Env env;
        if (withCache)
            env.storeText(json_text::serialize(articlesTitled({"Tersimpan", "Kedua"})));
        env.service.script("GET", "/legal", reply);
        test_support::LogCapture log;
        auto s = env.screen(300ms);
        // Awaiting loadData instead of start() makes the whole load, fetch included, finish before
        // the checks.
        QCoro::waitFor(s->loadData());
        QCOMPARE(titlesOf(*s), withCache ? (QStringList{"Tersimpan", "Kedua"}) : kBuiltinTitles);
        QVERIFY(!s->isLoading());
        QCOMPARE(loggedStartingWith(log, kFetchLine), logged);
        // The store keeps what it had.
        QCOMPARE(env.stored().has_value(), withCache);
    }
}

// Built without Env, so no fake service runs; the client points at port 9 on loopback.
void TestLegalScreen::nothingStoredAndNoServiceGivesTheBuiltInFour() {
    test_support::TempHome home;
    SecureStore store{SecureStore::Options{home.dataDir(), QStringLiteral("KAVOrind-test"),
                                           SecureStore::KeyService::KeyFileOnly}};
    // A closed loopback port: the connection is refused at once.
    service::ServiceClient client{QStringLiteral("http://127.0.0.1:9/api")};
    test_support::LogCapture log;
    LegalScreenState s(LegalScreenState::Dependencies{&store, &client, 3000ms});
    QCoro::waitFor(s.loadData());
    QCOMPARE(titlesOf(s), kBuiltinTitles);
    QStringList subtitles;
    for (const boost::json::value& a : s.articles())
        subtitles << LegalScreenState::subtitleOf(a);
    // Each built-in subtitle is "/legal/" followed by that article's slug.
    QCOMPARE(subtitles, (QStringList{"/legal/syarat-ketentuan", "/legal/kebijakan-privasi",
                                     "/legal/kebijakan-cookies", "/legal/tentang-kami"}));
    QVERIFY(loggedStartingWith(log, kFetchLine));
    // The built-in texts are not stored.
    QVERIFY(!QCoro::waitFor(store.read(QStringLiteral("legal_articles"))));
}

// All three stored values are replaced by the service's answer; only the unparsable text and the
// lone object are logged as a cache error.
void TestLegalScreen::badStoredValueIsLoggedAndTheAnswerShown_data() {
    QTest::addColumn<QString>("stored");
    QTest::addColumn<bool>("logged");
    QTest::newRow("not JSON") << "[{\"title\":" << true;
    QTest::newRow("an object") << "{\"title\":\"x\"}" << true;
    QTest::newRow("empty array") << "[]" << false;
}

void TestLegalScreen::badStoredValueIsLoggedAndTheAnswerShown() {
    QFETCH(QString, stored);
    QFETCH(bool, logged);
    Env env;
    env.storeText(stored);
    test_support::LogCapture log;
    auto s = env.screen();
    QCoro::waitFor(s->loadData());
    QCOMPARE(titlesOf(*s), kServiceTitles);
    QCOMPARE(loggedStartingWith(log, QStringLiteral("Error loading cached legal articles: ")),
             logged);
    // The service answered, so no fetch error is logged even though the stored value was bad.
    QVERIFY(!loggedStartingWith(log, kFetchLine));
}

void TestLegalScreen::anAnswerAfterTheScreenClosedChangesNothing() {
    Env env;
    env.service.script("GET", "/legal", Reply::delayed(300ms));
    auto s = env.screen();
    s->start();
    // Waiting until the request reaches the service makes sure the answer arrives after the screen
    // is gone.
    QVERIFY(env.service.waitForRequests("GET", QStringLiteral("/legal"), 1));
    // Destroying the screen with its request still under way; the delayed answer must then store
    // nothing.
    s.reset();
    QTRY_VERIFY(!test_support::hasCallsUnderWay(env.client));
    QVERIFY(!env.stored());
}

// The first stored article has no title or slug, so it shows "Artikel Legal" and an empty
// subtitle. The second has no content, so it shows the single "Tidak ada konten." block with a
// subtitle built from its slug.
void TestLegalScreen::articleViews() {
    Env env;
    boost::json::array stored;
    stored.push_back(boost::json::object{{"content", "<h2>Judul</h2><ol><li>satu</li></ol>"}});
    stored.push_back(boost::json::object{{"title", "Tanpa isi"}, {"slug", "kosong"}});
    env.storeText(json_text::serialize(stored));
    // No answer within 200ms, so the stored articles stay on screen.
    env.service.script("GET", "/legal", Reply::noAnswer());
    auto s = env.screen(200ms);
    QCoro::waitFor(s->loadData());
    const QVariantList views = s->articleViews();
    QCOMPARE(views.size(), 2);
    const QVariantMap first = views[0].toMap();
    QCOMPARE(first["title"].toString(), QStringLiteral("Artikel Legal"));
    QCOMPARE(first["subtitle"].toString(), QString());
    const QVariantList blocks = first["blocks"].toList();
    QCOMPARE(blocks.size(), 2);
    QCOMPARE(blocks[0].toMap()["kind"].toString(), QStringLiteral("heading"));
    // The <h2> becomes a heading block of size 15.5; the <li> inside <ol> becomes a block marked
    // "1.".
    QCOMPARE(blocks[0].toMap()["fontSize"].toDouble(), 15.5);
    QCOMPARE(blocks[1].toMap()["marker"].toString(), QStringLiteral("1."));
    QVERIFY(blocks[1].toMap()["richText"].toString().contains(QLatin1String("satu")));
    const QVariantMap second = views[1].toMap();
    QCOMPARE(second["subtitle"].toString(), QStringLiteral("/legal/kosong"));
    QCOMPARE(second["blocks"].toList()[0].toMap()["text"].toString(),
             QStringLiteral("Tidak ada konten."));

    // The colours follow the theme's brightness.
    const QString light = blocks[1].toMap()["richText"].toString();
    // Switching to dark rebuilds the views with other colours in the rich text.
    s->setDark(true);
    const QString dark =
        s->articleViews()[0].toMap()["blocks"].toList()[1].toMap()["richText"].toString();
    QVERIFY(light != dark);
}

QTEST_MAIN(TestLegalScreen)

#include "tst_legal_screen.moc"
