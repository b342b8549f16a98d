// The activity log, support reports and regulation request screens' states against the local
// service: loading, empty and failed fetches, the forms' checks and sending, the history with
// its statuses, the messages, and the guest state.
#include "auth_test_env.h"
#include "screens/activity_log_screen/activity_log_screen.h"
#include "screens/reports_screen/reports_screen.h"
#include "screens/request_screen/request_screen.h"
#include "utils/json_text.h"
#include "widgets/messenger.h"

#include <QSignalSpy>
#include <QtTest>

using namespace auth_test;
using fake_service::Reply;

namespace {

// Parses a fixture text into a JSON value through json_text. Any parse error stops the whole run
// with qFatal and prints the text, so a broken fixture fails loudly instead of reaching the
// service as a wrong reply.
boost::json::value jsonOf(const char* text) {
    json_text::ParseError ec;
    boost::json::value v = json_text::parse(std::string_view(text), ec);
    if (ec)
        qFatal("bad fixture: %s", text);
    return v;
}

// Reads the string under key as a QString. at() and as_string() throw if the key is absent or is
// not a string, so a missing field in a sent body fails the test instead of reading as empty.
QString textAt(const boost::json::value& body, const char* key) {
    return json_text::toQString(body.at(key).as_string());
}

} // namespace

// Qt Test runs each private slot as a test. A slot ending in _data supplies rows for the slot of
// the same name, which then runs once per row and reads its columns with QFETCH.
class TestAccountScreens : public QObject {
    Q_OBJECT
private slots:
    // Runs before every test function and every data row, so the shared messenger starts with no
    // message and messageShown only sees what the current test produced.
    void init() { messenger_.clear(); }

    void activityLogListsTheServicesEntries();
    void activityLogFailuresShowTheEmptyView_data();
    void activityLogFailuresShowTheEmptyView();
    void activityLogOfAGuestIsEmpty();

    void reportFormChecks_data();
    void reportFormChecks();
    void reportIsSentTrimmedAndTheHistoryShown();
    void refusedReport_data();
    void refusedReport();
    void historyWithStatuses();
    void reportFormChangesLeaveTheHistoryAlone();
    void failedHistoryKeepsThePreviousOne_data();
    void failedHistoryKeepsThePreviousOne();
    void reportsFollowSignInAndOut();

    void requestTitleCheck_data();
    void requestTitleCheck();
    void requestIsSentTrimmed();
    void requestIsSentOnceWhileSending();
    void refusedRequest_data();
    void refusedRequest();
    void requestOfAGuestShowsThePrompt();

private:
    // The message on show (empty: none).
    QString messageShown() const { return messenger_.visible() ? messenger_.text() : QString(); }

    // The messages of the screens under test.
    Messenger messenger_{nullptr};
};

// ---- activity log ----

void TestAccountScreens::activityLogListsTheServicesEntries() {
    Env env;
    auto auth = env.signedIn();
    // One entry has a known action with details and a device, and one has a lowercase action and a
    // timestamp that is not a date. Together they exercise both the mapped rendering and the
    // pass-through rendering.
    env.service.script("GET", "/logs/my-logs", Reply::json(200, jsonOf(R"({"success":true,"data":[
        {"action":"VIEW_REGULATION","details":{"title":"UU 1","source":"bookmarks"},
         "deviceInfo":"windows 10","timestamp":"2024-03-05T01:07:00Z"},
        {"action":"login","timestamp":"kemarin"}]})")));
    // The state stays idle until start(). start() launches the fetch without waiting, so loading
    // is true right after it, and QTRY_VERIFY spins the event loop until the fetch ends.
    ActivityLogScreenState s(auth.get());
    QCOMPARE(s.isLoading(), false);
    s.start();
    QCOMPARE(s.isLoading(), true);
    QTRY_VERIFY(!s.isLoading());
    QCOMPARE(s.logs().size(), 2);
    // The known action is mapped to a fixed title, and its sentence joins the details' title with
    // a wording of its source. The card also carries four detail rows.
    const QVariantMap first = s.cards().at(0).toMap();
    QCOMPARE(first.value("title").toString(), QStringLiteral("Buka Dokumen"));
    QCOMPARE(first.value("sentence").toString(),
             QStringLiteral("Membuka dokumen: UU 1 (dari Bookmark)"));
    QCOMPARE(first.value("rows").toList().size(), 4);
    const QVariantMap second = s.cards().at(1).toMap();
    // An action with no mapping keeps its own text as the title. A timestamp that does not parse
    // is shown unchanged as the date.
    QCOMPARE(second.value("title").toString(), QStringLiteral("login"));
    QCOMPARE(second.value("date").toString(), QStringLiteral("kemarin"));
    // start() made exactly one GET, and it carried the signed-in token as a Bearer header.
    const auto sent = env.service.requests("GET", "/logs/my-logs");
    QCOMPARE(sent.size(), 1);
    QCOMPARE(sent.first().header("Authorization"), "Bearer " + auth->token()->toUtf8());

    // A refresh fetches again and replaces the list.
    env.service.clearScripts();
    // With the scripts cleared, the service answers from its own state, which holds at least the
    // sign-in entry. The count of two requests shows the refresh fetched again rather than reusing
    // the first list.
    QCoro::waitFor(s.loadLogs());
    QVERIFY(!s.logs().isEmpty());
    QCOMPARE(env.service.requests("GET", "/logs/my-logs").size(), 2);
    env.settle(*auth);
}

// The integer indexes the replies array in the test below, so the row order here must stay in step
// with that array.
void TestAccountScreens::activityLogFailuresShowTheEmptyView_data() {
    QTest::addColumn<int>("kind");
    QTest::newRow("server error") << 0;
    QTest::newRow("not JSON") << 1;
    QTest::newRow("closed connection") << 2;
    QTest::newRow("success false") << 3;
    QTest::newRow("no data") << 4;
}

void TestAccountScreens::activityLogFailuresShowTheEmptyView() {
    QFETCH(int, kind);
    Env env;
    auto auth = env.signedIn();
    // These are five failure shapes: HTTP 500, a body that is not JSON, a dropped connection,
    // success false even with data present, and success true without data.
    const Reply replies[] = {
        Reply::json(500, jsonOf(R"({"success":false,"message":"Server error"})")),
        Reply::malformedJson(200),
        Reply::closeConnection(),
        Reply::json(200, jsonOf(R"({"success":false,"data":[{"action":"LOGIN"}]})")),
        Reply::json(200, jsonOf(R"({"success":true})")),
    };
    ActivityLogScreenState s(auth.get());
    // The first load fills the list from the service's own state. The empty list afterwards then
    // shows that a failed fetch clears earlier entries, rather than merely never filling them.
    QCoro::waitFor(s.loadLogs());
    QVERIFY(!s.logs().isEmpty()); // the sign-in's own entry

    env.service.script("GET", "/logs/my-logs", replies[kind]);
    QCoro::waitFor(s.loadLogs());
    QVERIFY(!s.isLoading());
    // Every failure kind ends with loading off, no entries and no cards, and none of them signs
    // the user out.
    QVERIFY(s.logs().isEmpty());
    QVERIFY(s.cards().isEmpty());
    QVERIFY(auth->isSignedIn());
    env.settle(*auth);
}

void TestAccountScreens::activityLogOfAGuestIsEmpty() {
    Env env;
    auto auth = env.provider();
    // provider() gives an auth object that is not signed in. Loading then ends with an empty list
    // and sends no request at all.
    ActivityLogScreenState s(auth.get());
    QCoro::waitFor(s.loadLogs());
    QVERIFY(s.logs().isEmpty());
    QVERIFY(env.service.requests("GET", "/logs/my-logs").isEmpty());
}

// ---- support reports ----

void TestAccountScreens::reportFormChecks_data() {
    QTest::addColumn<QString>("title");
    QTest::addColumn<QString>("description");
    QTest::addColumn<QString>("titleError");
    QTest::addColumn<QString>("descriptionError");
    // The expected error texts; an empty string in a row means that field has no error. Blank
    // text, including spaces and line breaks, counts as empty.
    const QString noTitle = QStringLiteral("Judul tidak boleh kosong");
    const QString noDescription = QStringLiteral("Deskripsi tidak boleh kosong");
    QTest::newRow("both empty") << ""
                                << "" << noTitle << noDescription;
    QTest::newRow("title of blanks") << "   "
                                     << "Isi" << noTitle << "";
    QTest::newRow("description of line breaks") << "Judul"
                                                << "\n\n "
                                                << "" << noDescription;
}

void TestAccountScreens::reportFormChecks() {
    QFETCH(QString, title);
    QFETCH(QString, description);
    QFETCH(QString, titleError);
    QFETCH(QString, descriptionError);
    Env env;
    auto auth = env.signedIn();
    // The report screen takes the auth object, the HTTP client and the messenger as one braced
    // argument.
    ReportsScreenState s({auth.get(), &env.client, &messenger_});
    // No checks while typing.
    s.setTitle(title);
    s.setDescription(description);
    QVERIFY(s.titleError().isEmpty());
    // Only submitting runs the checks. When one fails, no POST reaches the service and submitting
    // is not left on.
    QCoro::waitFor(s.submitReport());
    QCOMPARE(s.titleError(), titleError);
    QCOMPARE(s.descriptionError(), descriptionError);
    QVERIFY(!s.isSubmitting());
    QVERIFY(env.service.requests("POST", "/reports").isEmpty());
    env.settle(*auth);
}

void TestAccountScreens::reportIsSentTrimmedAndTheHistoryShown() {
    Env env;
    auto auth = env.signedIn();
    ReportsScreenState s({auth.get(), &env.client, &messenger_});
    // Unlike the activity log, history loading is already true at construction and stays true
    // until the first load ends.
    QCOMPARE(s.isHistoryLoading(), true);
    s.start();
    QTRY_VERIFY(!s.isHistoryLoading());
    // The service holds no reports for the freshly signed-in user, so the first history is empty.
    QVERIFY(s.reports().isEmpty());

    s.setCategory(QStringLiteral("keluhan"));
    s.setCategory(QStringLiteral("bukan_kategori")); // not one of the three: ignored
    // Title and description are sent trimmed at both ends, including the description's line
    // breaks.
    s.setTitle(QStringLiteral("  Unduhan gagal  "));
    s.setDescription(QStringLiteral("\n Tidak bisa mengunduh UU 1. \n"));
    QCoro::waitFor(s.submitReport());

    const auto sent = env.service.requests("POST", "/reports");
    QCOMPARE(sent.size(), 1);
    QCOMPARE(sent.first().header("Authorization"), "Bearer " + auth->token()->toUtf8());
    QCOMPARE(sent.first().header("Content-Type"), QByteArray("application/json"));
    // The raw bytes are compared, so the body must be compact JSON with exactly category, title
    // and description in this order.
    QCOMPARE(QString::fromUtf8(sent.first().body),
             QStringLiteral(R"({"category":"keluhan","title":"Unduhan gagal",)"
                            R"("description":"Tidak bisa mengunduh UU 1."})"));
    // On success a confirmation is shown and the tab switches to the history. Title and
    // description are cleared, but the category is kept.
    QCOMPARE(messageShown(), QStringLiteral("Laporan Anda berhasil dikirim!"));
    QCOMPARE(s.currentTab(), int(ReportsScreenState::HistoryTab));
    QVERIFY(s.title().isEmpty());
    QVERIFY(s.description().isEmpty());
    QCOMPARE(s.category(), QStringLiteral("keluhan"));
    QVERIFY(!s.isSubmitting());

    // The history is loaded again and lists the new report.
    QTRY_COMPARE(s.reports().size(), 1);
    QTRY_VERIFY(!s.isHistoryLoading());
    const QVariantMap card = s.reportCards().first().toMap();
    QCOMPARE(card.value("title").toString(), QStringLiteral("Unduhan gagal"));
    // The card maps the category to a display name. The status comes from the service's default
    // for a new report, and there is no reply yet.
    QCOMPARE(card.value("category").toString(), QStringLiteral("Keluhan"));
    QCOMPARE(card.value("statusText").toString(), QStringLiteral("PENDING"));
    QVERIFY(!card.value("hasReply").toBool());
    env.settle(*auth);
}

void TestAccountScreens::refusedReport_data() {
    QTest::addColumn<int>("kind");
    QTest::addColumn<QString>("message");
    // The expected text is a prefix of the shown message. In rows 0 to 2 the reply is read and
    // refused: any status other than 201 is refused even with success true, and the service's
    // message or a fixed fallback follows. In rows 3 to 5 the reply cannot be used, and a reason
    // follows the prefix.
    QTest::newRow("200 instead of 201") << 0 << "Gagal mengirim laporan: Diterima";
    QTest::newRow("400 with message") << 1 << "Gagal mengirim laporan: Judul terlalu panjang";
    QTest::newRow("201 success false, no message")
        << 2 << "Gagal mengirim laporan: Terjadi kesalahan pada server";
    QTest::newRow("not JSON") << 3 << "Gagal terhubung ke server: ";
    QTest::newRow("success not a boolean") << 4 << "Gagal terhubung ke server: ";
    QTest::newRow("no connection") << 5 << "Gagal terhubung ke server: ";
}

void TestAccountScreens::refusedReport() {
    QFETCH(int, kind);
    QFETCH(QString, message);
    Env env;
    auto auth = env.signedIn();
    // The order must match the rows' kind numbers above.
    const Reply replies[] = {
        Reply::json(200, jsonOf(R"({"success":true,"message":"Diterima"})")),
        Reply::json(400, jsonOf(R"({"success":false,"message":"Judul terlalu panjang"})")),
        Reply::json(201, jsonOf(R"({"success":false})")),
        Reply::malformedJson(201),
        Reply::json(201, jsonOf(R"({"success":"true","message":"ok"})")),
        Reply::closeConnection(),
    };
    env.service.script("POST", "/reports", replies[kind]);
    ReportsScreenState s({auth.get(), &env.client, &messenger_});
    s.setTitle(QStringLiteral("Judul"));
    s.setDescription(QStringLiteral("Isi"));
    QCoro::waitFor(s.submitReport());
    // QVERIFY2 prints the actual message when the prefix does not match.
    QVERIFY2(messageShown().startsWith(message), qPrintable(messageShown()));
    if (message.endsWith(QStringLiteral("server: ")))
        QVERIFY(messageShown().size() > message.size()); // the reason follows
    // A refusal shows the failure color and keeps the form filled and on the form tab. Submitting
    // is off again, so the user can retry.
    QCOMPARE(messenger_.color(), Messenger::failureColor());
    QCOMPARE(s.title(), QStringLiteral("Judul"));
    QCOMPARE(s.description(), QStringLiteral("Isi"));
    QCOMPARE(s.currentTab(), int(ReportsScreenState::FormTab));
    QVERIFY(!s.isSubmitting());
    QVERIFY(auth->isSignedIn());
    env.settle(*auth);
}

void TestAccountScreens::historyWithStatuses() {
    Env env;
    auto auth = env.signedIn();
    // The fixture holds three report objects, each with a different category and status and with
    // varied dates and replies, plus one entry that is not an object.
    env.service.script("GET", "/reports/my-reports", Reply::json(200, jsonOf(R"({
        "success":true,"reports":[
        {"category":"masukan","title":"A","description":"a","status":"selesai",
         "createdAt":"2024-03-05 10:00:00","adminReply":"Sudah diperbaiki"},
        {"category":"keluhan","title":"B","status":"proses","createdAt":"2024-03-04T09:00:00Z"},
        {"category":"laporan_masalah","title":"C","status":"pending","adminReply":"   "},
        "bukan objek"]})")));
    ReportsScreenState s({auth.get(), &env.client, &messenger_});
    QCoro::waitFor(s.loadHistory());
    QStringList shown;
    for (const QVariant& v : s.reportCards()) {
        const QVariantMap c = v.toMap();
        shown << QStringList{c.value("statusText").toString(), c.value("category").toString(),
                             c.value("date").toString(), c.value("title").toString(),
                             c.value("reply").toString()}
                     .join(QLatin1Char('|'));
    }
    // Statuses map to upper-case labels, and categories to display names. A createdAt with a space
    // is cut to its date part, a T-style one is kept whole, and a missing one gives an empty date.
    // A blank reply shows as none, and the non-object entry yields no card.
    QCOMPARE(shown,
             QStringList({"SELESAI|Masukan|2024-03-05|A|Sudah diperbaiki",
                          "DIPROSES|Keluhan|2024-03-04T09:00:00Z|B|", "PENDING|Masalah||C|"}));
    const auto sent = env.service.requests("GET", "/reports/my-reports");
    QCOMPARE(sent.size(), 1);
    QCOMPARE(sent.first().header("Authorization"), "Bearer " + auth->token()->toUtf8());
    env.settle(*auth);
}

void TestAccountScreens::reportFormChangesLeaveTheHistoryAlone() {
    Env env;
    auto auth = env.signedIn();
    ReportsScreenState s({auth.get(), &env.client, &messenger_});
    QCoro::waitFor(s.loadHistory());
    // Records the names of the signals the screen emits from here on.
    test_support::Notifications notifications(&s);
    s.setCategory(QStringLiteral("keluhan"));
    s.setTitle(QStringLiteral("Judul"));
    s.setDescription(QStringLiteral("Isi"));
    s.setCurrentTab(ReportsScreenState::HistoryTab);
    // Each setter fires only its own change signal and none touches the history. The names are
    // compared in sorted order, not call order, and a count of four means each fired once.
    QCOMPARE(notifications.fired(), (QStringList{"categoryChanged", "currentTabChanged",
                                                 "descriptionChanged", "titleChanged"}));
    QCOMPARE(notifications.count(), 4);

    notifications.clear();
    QCoro::waitFor(s.loadHistory());
    // A reload signals only the history and the loading flag, none of the form's signals.
    QCOMPARE(notifications.fired(), (QStringList{"historyChanged", "historyLoadingChanged"}));
    env.settle(*auth);
}

void TestAccountScreens::failedHistoryKeepsThePreviousOne_data() {
    QTest::addColumn<int>("kind");
    QTest::newRow("server error") << 0;
    QTest::newRow("not JSON") << 1;
    QTest::newRow("closed connection") << 2;
    QTest::newRow("reports null") << 3;
    QTest::newRow("session ended elsewhere") << 4;
}

void TestAccountScreens::failedHistoryKeepsThePreviousOne() {
    QFETCH(int, kind);
    Env env;
    auto auth = env.signedIn();
    ReportsScreenState s({auth.get(), &env.client, &messenger_});
    s.setTitle(QStringLiteral("Judul"));
    s.setDescription(QStringLiteral("Isi"));
    // A successful submit triggers a history reload, which leaves one report that the failed load
    // below must keep.
    QCoro::waitFor(s.submitReport());
    QTRY_COMPARE(s.reports().size(), 1);
    QTRY_VERIFY(!s.isHistoryLoading());

    // The five kinds are: server error, non-JSON body, dropped connection, a null reports field,
    // and a 401 with a session-ended code.
    const Reply replies[] = {
        Reply::json(500, jsonOf(R"({"success":false,"message":"Server error"})")),
        Reply::malformedJson(200),
        Reply::closeConnection(),
        Reply::json(200, jsonOf(R"({"success":true,"reports":null})")),
        Reply::json(401, jsonOf(R"({"success":false,"code":"SESSION_TERMINATED",)"
                                R"("message":"Login di perangkat lain"})")),
    };
    env.service.script("GET", "/reports/my-reports", replies[kind]);
    // Collects the log lines written while the failing load runs.
    test_support::LogCapture log;
    test_support::Notifications notifications(&s);
    QCoro::waitFor(s.loadHistory());
    QVERIFY(!s.isHistoryLoading());
    // On failure only the loading flag signals. The history is not replaced, so the earlier report
    // and its card remain.
    QCOMPARE(notifications.fired(), QStringList{"historyLoadingChanged"});
    QCOMPARE(s.reports().size(), 1);
    QCOMPARE(s.reportCards().size(), 1);
    QVERIFY(!log.lines().isEmpty());
    // Each failure kind is logged, and the first line starts with the fixed history-error prefix.
    QVERIFY(log.lines().first().startsWith(QStringLiteral("Error loading reports history: ")));
    // No answer here ends the session.
    QVERIFY(auth->isSignedIn());
    env.settle(*auth);
}

void TestAccountScreens::reportsFollowSignInAndOut() {
    Env env;
    auto auth = env.provider();
    // Tracks signedInChanged to count each change of sign-in state as seen by the screen.
    ReportsScreenState s({auth.get(), &env.client, &messenger_});
    QSignalSpy spy(&s, &ReportsScreenState::signedInChanged);
    s.start();
    QVERIFY(!s.signedIn());
    // Gives any queued fetch time to run, so an empty request list proves a guest's start sends
    // nothing.
    spin(50);
    QVERIFY(env.service.requests("GET", "/reports/my-reports").isEmpty());

    // Signing in through auth flips the screen's state and emits the signal exactly once. Because
    // start() already ran, this also triggers a history load.
    QVERIFY(QCoro::waitFor(auth->login(kUser, kPassword)).success());
    QVERIFY(s.signedIn());
    QCOMPARE(spy.size(), 1);
    // Signing in while the screen is open loads the history.
    QTRY_VERIFY(!s.isHistoryLoading());
    QCOMPARE(env.service.requests("GET", "/reports/my-reports").size(), 1);
    // A local logout flips the state and emits again, but sends no further history request.
    QCoro::waitFor(auth->logoutLocally());
    QVERIFY(!s.signedIn());
    QCOMPARE(spy.size(), 2);
    QCOMPARE(env.service.requests("GET", "/reports/my-reports").size(), 1);
    env.settle(*auth);
}

// ---- regulation requests ----

void TestAccountScreens::requestTitleCheck_data() {
    QTest::addColumn<QString>("title");
    QTest::newRow("empty") << "";
    QTest::newRow("blanks") << "  \t ";
    // Three no-break spaces must count as blank, like ordinary spaces and tabs.
    QTest::newRow("no-break spaces") << QString(3, QChar(0xA0));
}

void TestAccountScreens::requestTitleCheck() {
    QFETCH(QString, title);
    Env env;
    auto auth = env.signedIn();
    // The request screen takes only the auth object and the messenger.
    RequestScreenState s({auth.get(), &messenger_});
    s.setTitle(title);
    s.setDetails(QStringLiteral("catatan"));
    QVERIFY(s.titleError().isEmpty());
    QCoro::waitFor(s.submitRequest());
    // Only submitting runs the check, and each blank form gets the same fixed error. No POST
    // reaches the service.
    QCOMPARE(s.titleError(), QStringLiteral("Judul peraturan wajib diisi"));
    QVERIFY(env.service.requests("POST", "/regulations/request").isEmpty());
    env.settle(*auth);
}

void TestAccountScreens::requestIsSentTrimmed() {
    Env env;
    auto auth = env.signedIn();
    RequestScreenState s({auth.get(), &messenger_});
    // sent is emitted once per accepted request. A success shows no message.
    QSignalSpy sent(&s, &RequestScreenState::sent);
    s.setTitle(QStringLiteral("  UU Nomor 1 Tahun 2024 "));
    QCoro::waitFor(s.submitRequest());
    QCOMPARE(sent.size(), 1);
    QVERIFY(s.titleError().isEmpty());
    QVERIFY(!s.isSubmitting());
    QVERIFY(messageShown().isEmpty());
    // The service stores each accepted request, which gives a second count besides the POSTs it
    // received.
    const boost::json::array held = env.service.regulationRequests();
    QCOMPARE(held.size(), std::size_t(1));
    const boost::json::value body =
        env.service.requests("POST", "/regulations/request").first().json();
    QCOMPARE(textAt(body, "title"), QStringLiteral("UU Nomor 1 Tahun 2024"));
    // Details left unset are still sent as a string key holding empty text, since textAt would
    // throw if the key were absent.
    QCOMPARE(textAt(body, "details"), QString());
    // The fields stay filled (the dialog closes the screen); a second press sends again.
    QCOMPARE(s.title(), QStringLiteral("  UU Nomor 1 Tahun 2024 "));
    // Nothing blocks a new send after a success, so a second press stores a second request.
    QCoro::waitFor(s.submitRequest());
    QCOMPARE(sent.size(), 2);
    QCOMPARE(env.service.regulationRequests().size(), std::size_t(2));
    env.settle(*auth);
}

void TestAccountScreens::requestIsSentOnceWhileSending() {
    Env env;
    auto auth = env.signedIn();
    // The delay keeps the first POST in flight long enough for the second submit to land while
    // sending.
    env.service.script("POST", "/regulations/request",
                       Reply::delayed(std::chrono::milliseconds(200)));
    RequestScreenState s({auth.get(), &messenger_});
    QSignalSpy sent(&s, &RequestScreenState::sent);
    s.setTitle(QStringLiteral("PP 5"));
    s.setDetails(QStringLiteral(" bab penjelasan "));
    // submit() starts the send without waiting, so the submitting flag is already true when it
    // returns.
    s.submit();
    QVERIFY(s.isSubmitting());
    // Ignored because a send is in progress.
    s.submit();
    QTRY_COMPARE(sent.size(), 1);
    QVERIFY(!s.isSubmitting());
    // Gives a second send, if one had started, time to reach the service before the requests are
    // counted.
    spin(100);
    QCOMPARE(env.service.requests("POST", "/regulations/request").size(), 1);
    const boost::json::value body =
        env.service.requests("POST", "/regulations/request").first().json();
    // Details are trimmed like the title.
    QCOMPARE(textAt(body, "details"), QStringLiteral("bab penjelasan"));
    env.settle(*auth);
}

void TestAccountScreens::refusedRequest_data() {
    QTest::addColumn<int>("kind");
    QTest::addColumn<QString>("message");
    // Row 0 shows the service's own message. Row 1 has an empty message and falls back to a fixed
    // text. Row 2 shows a prefix followed by the connection error.
    QTest::newRow("refused with message") << 0 << "Permintaan sudah ada";
    QTest::newRow("refused with empty message") << 1 << "Gagal mengirim request";
    QTest::newRow("no connection") << 2 << "Koneksi bermasalah: ";
}

void TestAccountScreens::refusedRequest() {
    QFETCH(int, kind);
    QFETCH(QString, message);
    Env env;
    auto auth = env.signedIn();
    const Reply replies[] = {
        Reply::json(409, jsonOf(R"({"success":false,"message":"Permintaan sudah ada"})")),
        Reply::json(400, jsonOf(R"({"success":false,"message":""})")),
        Reply::closeConnection(),
    };
    env.service.script("POST", "/regulations/request", replies[kind]);
    RequestScreenState s({auth.get(), &messenger_});
    QSignalSpy sent(&s, &RequestScreenState::sent);
    s.setTitle(QStringLiteral("PP 5"));
    s.setDetails(QStringLiteral("catatan"));
    QCoro::waitFor(s.submitRequest());
    // A failure emits no sent signal and shows the failure color. Both fields are kept, submitting
    // is off, and the user stays signed in.
    QCOMPARE(sent.size(), 0);
    QVERIFY2(messageShown().startsWith(message), qPrintable(messageShown()));
    QCOMPARE(messenger_.color(), Messenger::failureColor());
    QCOMPARE(s.title(), QStringLiteral("PP 5"));
    QCOMPARE(s.details(), QStringLiteral("catatan"));
    QVERIFY(!s.isSubmitting());
    QVERIFY(auth->isSignedIn());
    env.settle(*auth);
}

void TestAccountScreens::requestOfAGuestShowsThePrompt() {
    Env env;
    auto auth = env.provider();
    RequestScreenState s({auth.get(), &messenger_});
    // The request screen follows the auth object's sign-in state and emits once for each change,
    // in both directions.
    QSignalSpy spy(&s, &RequestScreenState::signedInChanged);
    QVERIFY(!s.signedIn());
    QVERIFY(QCoro::waitFor(auth->login(kUser, kPassword)).success());
    QVERIFY(s.signedIn());
    QCOMPARE(spy.size(), 1);
    QCoro::waitFor(auth->logoutLocally());
    QVERIFY(!s.signedIn());
    QCOMPARE(spy.size(), 2);
    env.settle(*auth);
}

// QTEST_MAIN creates the application and runs every test slot. The moc include is needed because
// the Q_OBJECT class is declared in this .cpp file.
QTEST_MAIN(TestAccountScreens)
#include "tst_account_screens.moc"
