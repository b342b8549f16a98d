// The summary screen's state against the local service: the summary request and its failures,
// the full text (stored, downloaded, refused) and the share channels.
#include "library_test_env.h"

#include "platform/share_sheet.h"
#include "screens/summary_screen/summary_content.h"
#include "screens/summary_screen/summary_screen.h"
#include "utils/build_config.h"

#include <QClipboard>
#include <QDesktopServices>
#include <QGuiApplication>
#include <QSignalSpy>
#include <QtTest>

using namespace std::chrono_literals;
using library_test::Env;
using library_test::MessageRecord;

namespace {

const QString kId = QStringLiteral("uu-11-2020");

// Builds the fixture from library_test::regulation and then overrides three fields. The
// short_title "UU 11/2020" becomes the campaign "share_UU_11_2020" checked in shareChannels. The
// summary HTML, one paragraph and one list item, is what loadsTheSummaryWithoutASession expects to
// come out as "Latar belakang.\n\n • Poin pokok".
boost::json::object summaryRegulation() {
    boost::json::object r = library_test::regulation(kId, QStringLiteral("Cipta Kerja"));
    r["short_title"] = "UU 11/2020";
    r["nomor"] = "11";
    r["summary"] = "<p>Latar belakang.</p><ul><li>Poin pokok</li></ul>";
    return r;
}

} // namespace

// Takes the place of the system URL opener in shareChannels. QDesktopServices::setUrlHandler calls
// the slot by the name "open", so the slot must keep that name and its QUrl parameter. It records
// each URL in the order it was opened.
class UrlReceiver : public QObject {
    Q_OBJECT
public:
    QList<QUrl> opened;
public slots:
    void open(const QUrl& url) { opened << url; }
};

// Each test builds its own Env, but replaced_ lives on the test object and keeps its contents from
// one test to the next.
class TestSummaryState : public QObject {
    Q_OBJECT
private slots:
    void loadsTheSummaryWithoutASession();
    void loadFailures_data();
    void loadFailures();
    void answerAfterTheScreenClosedChangesNothing();
    void storedRegulationOpensAtOnce();
    void downloadsStoresAndOpens();
    void fullTextFailures_data();
    void fullTextFailures();
    void saveCompletesAfterTheScreenClosed();
    void shareChannels();

private:
    SummaryScreenState::Dependencies deps(Env& env);
    // Holds the law ids handed to replaceWithViewer. It is never cleared by the harness, so every
    // test that checks it clears it first.
    QStringList replaced_;
};

// The lambdas keep raw pointers into env and a pointer to this test object, so a state built from
// these dependencies must not outlive env. The tests declare the state after env, which makes it
// destroyed first.
SummaryScreenState::Dependencies TestSummaryState::deps(Env& env) {
    SummaryScreenState::Dependencies d;
    d.client = &env.client;
    DatabaseProvider* db = env.db.get();
    d.database = [db] {
        return db;
    };
    AuthProvider* auth = env.auth.get();
    d.token = [auth] {
        // With no signed-in session, this yields an empty string instead of an empty optional.
        return auth->token().value_or(QString());
    };
    d.replaceWithViewer = [this](Law law) {
        replaced_ << law.id;
    };
    d.messenger = &env.messenger;
    // The "time-out" row of loadFailures expects the text "400 milidetik", so this value and that
    // row must change together. The 150ms delayed replies in other tests stay under this limit.
    d.summaryTimeout = 400ms;
    return d;
}

// The test signs in first and then checks that the summary request still carries no Authorization
// header. This shows the summary is fetched without the token even when one exists.
void TestSummaryState::loadsTheSummaryWithoutASession() {
    Env env;
    env.service.addRegulation(summaryRegulation());
    env.signIn();
    SummaryScreenState state(kId, deps(env));
    // The state is already loading right after construction, before loadSummary is called.
    QVERIFY(state.isLoading());
    QVERIFY(!state.hasSummary());
    QCoro::waitFor(state.loadSummary());
    QVERIFY(!state.isLoading());
    QVERIFY(state.hasSummary());
    QCOMPARE(state.errorMessage(), std::nullopt);
    QCOMPARE(state.title(), QStringLiteral("Cipta Kerja"));
    QCOMPARE(state.typeChip(), QStringLiteral("Undang-Undang"));
    QCOMPARE(state.subTitle(), QStringLiteral("TENTANG CIPTA KERJA"));
    QCOMPARE(state.numberAndYear(), QStringLiteral("No. 11 Th. 2020"));
    QCOMPARE(state.summaryText(), QStringLiteral("Latar belakang.\n\n • Poin pokok"));
    QCOMPARE(state.outlineLines().size(), 1); // the one article of the fixture
    // Exactly one GET reached the summary path.
    const QList<fake_service::Request> sent =
        env.service.requests("GET", QStringLiteral("/regulations/uu-11-2020/summary"));
    QCOMPARE(sent.size(), 1);
    QVERIFY(!sent.first().hasHeader("Authorization"));
}

// "answer" is only a key that loadFailures maps to a scripted reply. "message" is a prefix,
// matched with startsWith. The two "Kode: 200" rows cover HTTP 200 replies whose content is
// refused.
void TestSummaryState::loadFailures_data() {
    QTest::addColumn<QString>("answer");
    QTest::addColumn<QString>("message");
    QTest::newRow("not found") << "404"
                               << "Gagal memuat ringkasan peraturan (Kode: 404)";
    QTest::newRow("success false") << "false"
                                   << "Gagal memuat ringkasan peraturan (Kode: 200)";
    QTest::newRow("data null") << "null"
                               << "Gagal memuat ringkasan peraturan (Kode: 200)";
    QTest::newRow("time-out") << "silent"
                              << "Terjadi kesalahan koneksi: server tidak merespons dalam "
                                 "400 milidetik";
    QTest::newRow("not json") << "not json"
                              << "Terjadi kesalahan koneksi: jawaban server tidak dapat dibaca";
    QTest::newRow("data not an object")
        << "text"
        << "Terjadi kesalahan koneksi: jawaban server tidak dapat dibaca";
}

// Every scripted reply here is marked once(), so only the first request gets the failure. The
// retry at the end of the test is then served the added regulation and succeeds.
void TestSummaryState::loadFailures() {
    QFETCH(QString, answer);
    QFETCH(QString, message);
    Env env;
    env.service.addRegulation(summaryRegulation());
    const QString path = QStringLiteral("/regulations/uu-11-2020/summary");
    using fake_service::Reply;
    if (answer == u"404")
        env.service.script("GET", path,
                           Reply::json(404, boost::json::object{{"success", false}}).once());
    else if (answer == u"false")
        env.service.script("GET", path,
                           Reply::json(200, boost::json::object{{"success", false}}).once());
    else if (answer == u"null")
        env.service.script(
            "GET", path,
            Reply::json(200, boost::json::object{{"success", true}, {"data", nullptr}}).once());
    else if (answer == u"silent")
        env.service.script("GET", path, Reply::noAnswer().once());
    else if (answer == u"not json")
        env.service.script("GET", path, Reply::malformedJson(200).once());
    else if (answer == u"text")
        env.service.script(
            "GET", path,
            Reply::json(200, boost::json::object{{"success", true}, {"data", "x"}}).once());

    SummaryScreenState state(kId, deps(env));
    QCoro::waitFor(state.loadSummary());
    QVERIFY(!state.isLoading());
    QVERIFY(!state.hasSummary());
    // A prefix match allows for detail text after the message. QVERIFY2 prints the actual text
    // when the check fails.
    QVERIFY2(state.errorMessageText().startsWith(message), qPrintable(state.errorMessageText()));
    // Without a loaded summary, the share URL is empty.
    QCOMPARE(state.getShareUrl(QStringLiteral("copy_link")), QString());

    // "Coba Lagi": loading again clears the failure first, then shows the summary.
    QSignalSpy loading(&state, &SummaryScreenState::loadingChanged);
    QSignalSpy error(&state, &SummaryScreenState::errorMessageChanged);
    QSignalSpy summary(&state, &SummaryScreenState::summaryChanged);
    // The task is not awaited yet. The checks below run before any reply arrives: loading is
    // already set and the old error is already cleared, each with one signal.
    auto retry = state.loadSummary();
    QVERIFY(state.isLoading());
    QVERIFY(state.errorMessageText().isEmpty());
    // The page hears of both at once.
    QCOMPARE(loading.size(), 1);
    QCOMPARE(error.size(), 1);
    QCoro::waitFor(std::move(retry));
    QVERIFY(state.hasSummary());
    QVERIFY(state.errorMessageText().isEmpty());
    // A successful retry emits summaryChanged exactly once.
    QCOMPARE(summary.size(), 1);
}

// The state lives on the heap so it can be deleted while its request is still waiting on the 150ms
// delayed reply.
void TestSummaryState::answerAfterTheScreenClosedChangesNothing() {
    Env env;
    env.service.addRegulation(summaryRegulation());
    env.service.script("GET", QStringLiteral("/regulations/uu-11-2020/summary"),
                       fake_service::Reply::delayed(150ms));
    MessageRecord messages(&env.messenger);
    auto* state = new SummaryScreenState(kId, deps(env));
    state->startLoadSummary();
    delete state;
    // This confirms the request was still sent even though the state that started it is gone.
    QVERIFY(
        env.service.waitForRequests("GET", QStringLiteral("/regulations/uu-11-2020/summary"), 1));
    // The answer comes and finds no screen.
    QTRY_VERIFY(!test_support::hasCallsUnderWay(env.client));
    QVERIFY(messages.texts().isEmpty());
    QVERIFY(!env.db->isDownloaded(kId));
}

// The regulation is put in the database beforehand. clearRequests makes the zero count at the end
// cover only what openFullText sends.
void TestSummaryState::storedRegulationOpensAtOnce() {
    Env env;
    env.storeRegulation(summaryRegulation());
    env.service.clearRequests();
    replaced_.clear();
    SummaryScreenState state(kId, deps(env));
    QSignalSpy progress(&state, &SummaryScreenState::progressChanged);
    QCoro::waitFor(state.openFullText());
    QCOMPARE(replaced_, QStringList{kId});
    // Opening from the database shows no progress at all, not even a brief true/false pair.
    QCOMPARE(progress.size(), 0);
    QCOMPARE(env.service.requests("GET", QStringLiteral("*")).size(), 0);
}

// A full-text download reports progress as one true and then one false. It stores the regulation,
// replaces the screen, and sends the token as "Bearer <token>", unlike the summary request.
void TestSummaryState::downloadsStoresAndOpens() {
    Env env;
    env.service.addRegulation(summaryRegulation());
    env.signIn();
    replaced_.clear();
    SummaryScreenState state(kId, deps(env));
    QList<bool> progress;
    connect(&state, &SummaryScreenState::progressChanged, this,
            [&] { progress << state.progressShowing(); });
    QCoro::waitFor(state.openFullText());
    QCOMPARE(progress, (QList<bool>{true, false}));
    QCOMPARE(replaced_, QStringList{kId});
    QVERIFY(env.db->isDownloaded(kId));
    const QList<fake_service::Request> sent =
        env.service.requests("GET", QStringLiteral("/regulations/uu-11-2020"));
    QCOMPARE(sent.size(), 1);
    QCOMPARE(sent.first().header("Authorization"),
             QByteArray("Bearer ") + env.auth->token().value_or(QString()).toUtf8());
}

// The "unknown" row uses an id the service does not hold instead of a scripted reply. Rows whose
// message ends in a space give only the prefix of a longer text.
void TestSummaryState::fullTextFailures_data() {
    QTest::addColumn<QString>("answer");
    QTest::addColumn<QString>("message");
    QTest::newRow("404 with message") << "unknown"
                                      << "Peraturan tidak ditemukan";
    QTest::newRow("404 without message") << "404"
                                         << "Gagal memuat naskah peraturan (404)";
    QTest::newRow("success false") << "false"
                                   << "Gagal memuat naskah peraturan (200)";
    QTest::newRow("not json") << "not json"
                              << "Gagal memuat peraturan: jawaban server tidak dapat dibaca";
    QTest::newRow("closed connection") << "closed"
                                       << "Gagal memuat peraturan: ";
    QTest::newRow("save refused") << "bad data"
                                  << "Gagal memuat peraturan: ";
}

// These scripts have no once(), and they target the full-text path, so the earlier loadSummary
// call is not affected by them.
void TestSummaryState::fullTextFailures() {
    QFETCH(QString, answer);
    QFETCH(QString, message);
    Env env;
    env.service.addRegulation(summaryRegulation());
    const QString path = QStringLiteral("/regulations/uu-11-2020");
    using fake_service::Reply;
    QString id = kId;
    if (answer == u"unknown")
        id = QStringLiteral("uu-missing");
    else if (answer == u"404")
        env.service.script("GET", path, Reply::json(404, boost::json::object{{"success", false}}));
    else if (answer == u"false")
        env.service.script("GET", path, Reply::json(200, boost::json::object{{"success", false}}));
    else if (answer == u"not json")
        env.service.script("GET", path, Reply::malformedJson(200));
    else if (answer == u"closed")
        env.service.script("GET", path, Reply::closeConnection());
    else if (answer == u"bad data")
        env.service.script("GET", path,
                           Reply::json(200, boost::json::object{{"success", true}, {"data", 5}}));

    replaced_.clear();
    MessageRecord messages(&env.messenger);
    SummaryScreenState state(id, deps(env));
    QCoro::waitFor(state.loadSummary());
    QCoro::waitFor(state.openFullText());
    QVERIFY(replaced_.isEmpty());
    QVERIFY(!state.progressShowing());
    QCOMPARE(messages.texts().size(), 1);
    QVERIFY2(messages.texts().first().startsWith(message), qPrintable(messages.texts().first()));
    // For a prefix ending in a space, the text must go on past it. For example, "Gagal memuat
    // peraturan: " has 24 characters, so the message must be longer than 24.
    QVERIFY(messages.texts().first().size() > message.size() || !message.endsWith(u' '));
    QCOMPARE(messages.shown().first().color, Messenger::failureColor());
    // Nothing is stored on any failure. This includes "bad data", where the reply is HTTP 200 with
    // success true but data is a number.
    QVERIFY(!env.db->isDownloaded(id));
}

// The state is deleted while the 150ms download is still pending. The download is still saved to
// the database, but the screen is not replaced and no message is shown.
void TestSummaryState::saveCompletesAfterTheScreenClosed() {
    Env env;
    env.service.addRegulation(summaryRegulation());
    env.service.script("GET", QStringLiteral("/regulations/uu-11-2020"),
                       fake_service::Reply::delayed(150ms));
    replaced_.clear();
    MessageRecord messages(&env.messenger);
    auto* state = new SummaryScreenState(kId, deps(env));
    state->startOpenFullText();
    // Progress is shown as soon as the download starts, before any reply arrives.
    QVERIFY(state->progressShowing());
    delete state;
    QTRY_VERIFY(env.db->isDownloaded(kId));
    // This gives any late callback time to run before the two checks below.
    library_test::spin(50);
    QVERIFY(replaced_.isEmpty());
    QVERIFY(messages.texts().isEmpty());
}

void TestSummaryState::shareChannels() {
    Env env;
    env.service.addRegulation(summaryRegulation());
    SummaryScreenState state(kId, deps(env));
    QCoro::waitFor(state.loadSummary());
    QVERIFY(state.hasSummary());
    // This is a reference into the state's data, valid only while the state exists.
    const boost::json::object& data = *state.summaryData();
    const QString base = build_config::webPreviewBaseUrl();
    // The link is the preview base URL plus "/preview/<id>" and utm parameters. The campaign comes
    // from the short title: "UU 11/2020" becomes "UU_11_2020".
    QCOMPARE(state.getShareUrl(QStringLiteral("copy_link")),
             base + QStringLiteral("/preview/uu-11-2020?utm_source=copy_link&utm_medium=social"
                                   "&utm_campaign=share_UU_11_2020"));

    MessageRecord messages(&env.messenger);
    state.share(QStringLiteral("copy_link"));
    // Sharing by copy_link puts the link on the clipboard and shows one message in the colour
    // 0xFF009688.
    QCOMPARE(QGuiApplication::clipboard()->text(), state.getShareUrl(QStringLiteral("copy_link")));
    QCOMPARE(messages.texts(),
             QStringList{QStringLiteral("Tautan berhasil disalin ke clipboard!")});
    QCOMPARE(messages.shown().first().color, QColor(0xFF009688));

    UrlReceiver receiver;
    // Redirecting all three schemes sends every open to receiver and not to the system. The
    // handlers are unset before receiver, a stack object, goes out of scope.
    for (const char* scheme : {"https", "http", "mailto"})
        QDesktopServices::setUrlHandler(QString::fromLatin1(scheme), &receiver, "open");
    state.share(QStringLiteral("whatsapp"));
    state.share(QStringLiteral("twitter"));
    state.share(QStringLiteral("app_share"));
    for (const char* scheme : {"https", "http", "mailto"})
        QDesktopServices::unsetUrlHandler(QString::fromLatin1(scheme));
    // The three URLs arrive in the order of the share calls above: whatsapp, twitter, then
    // app_share. Each is compared with the URL the content helpers build from the same data and
    // link.
    QCOMPARE(receiver.opened.size(), 3);
    QCOMPARE(receiver.opened.at(0).toString(QUrl::FullyEncoded),
             summary_content::whatsappUrl(build_config::whatsappSendUrl(), data,
                                          state.getShareUrl(QStringLiteral("whatsapp"))));
    QCOMPARE(receiver.opened.at(1).toString(QUrl::FullyEncoded),
             summary_content::tweetUrl(build_config::tweetIntentUrl(), data,
                                       state.getShareUrl(QStringLiteral("twitter"))));
    // The universal share opens a new e-mail without a subject.
    QCOMPARE(receiver.opened.at(2),
             share_sheet::mailtoUrl(summary_content::universalShareText(
                                        data, state.getShareUrl(QStringLiteral("app_share"))),
                                    QString()));
}

// The .moc include after this line is needed because both QObject classes are declared in this
// .cpp file.
QTEST_MAIN(TestSummaryState)
#include "tst_summary_state.moc"
