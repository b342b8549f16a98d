// The home screen's drawer and account dialogs against the local service: the drawer header of a
// guest and of a user, the rating link, sign-out, the password change, the login history and the
// request-notice list.
#include "library_test_env.h"
#include "screens/home_screen/account_dialog_state.h"
#include "screens/home_screen/change_password_state.h"
#include "screens/home_screen/home_drawer.h"
#include "screens/home_screen/login_history_state.h"

#include <QDesktopServices>
#include <QSignalSpy>
#include <QtTest>

#include <ctime>

using namespace library_test;
using fake_service::Reply;

namespace {

// Waits on the coroutine login with the shared test account; QVERIFY2 fails the running test with
// the provider's message if the sign-in is refused.
void signIn(Env& env) {
    const AccountResult r = QCoro::waitFor(env.auth->login(kUser, kPassword));
    QVERIFY2(r.success(), qPrintable(r.message()));
}

// Builds a fresh password dialog on the environment's provider and messenger; it lives on the heap
// so its address stays fixed for QSignalSpy while the test waits on it.
std::unique_ptr<ChangePasswordState> passwordDialog(Env& env) {
    return std::make_unique<ChangePasswordState>(
        ChangePasswordState::Dependencies{env.auth.get(), &env.messenger});
}

// Fills the drawer dependencies in declaration order; the second slot is null in every test here,
// and the two store addresses are passed through as given, empty where a test never opens the
// rating link.
HomeDrawerState::Dependencies drawerDeps(Env& env, QString storeAppUrl, QString storePageUrl) {
    return {env.auth.get(), nullptr, &env.messenger, std::move(storeAppUrl),
            std::move(storePageUrl)};
}

// Once registered with QDesktopServices::setUrlHandler for a scheme, every openUrl call for that
// scheme comes to the open slot instead of the system, so a test can see what was opened.
class UrlReceiver : public QObject {
    Q_OBJECT
public:
    // Each URL handed to the slot, in call order.
    QList<QUrl> opened;
public slots:
    void open(const QUrl& url) { opened << url; }
};

// Builds one login-history record with a fixed id; a null device or timestamp leaves that key out
// entirely, which is how the history view's missing-value cases are produced.
boost::json::object login(const char* device, const char* timestamp) {
    boost::json::object o;
    o["id"] = "l";
    if (device)
        o["deviceInfo"] = device;
    if (timestamp)
        o["timestamp"] = timestamp;
    return o;
}

} // namespace

// Each test builds its own Env, so scripted replies, stored tokens, notices and shown messages
// never carry over between tests or rows.
class TestHomeAccountDialogs : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void drawerHeader_data();
    void drawerHeader();
    void ratingLink_data();
    void ratingLink();
    void signOutShowsTheGuestAtOnce();
    void accountDialogKeepsTheValuesItWasBuiltWith();
    void passwordChecks_data();
    void passwordChecks();
    void passwordChange_data();
    void passwordChange();
    void dismissedPasswordDialogIgnoresTheResult();
    void loginHistory();
    void loginHistoryFailuresShowAnEmptyList_data();
    void loginHistoryFailuresShowAnEmptyList();
    void loginTimeText_data();
    void loginTimeText();
    void noticeListIsASnapshot();
};

// Runs once before every test in the file, so each row that turns a timestamp into text sees the
// same local zone.
void TestHomeAccountDialogs::initTestCase() {
    // The login times are written in local time: a zone without daylight saving.
    qputenv("TZ", "Asia/Jakarta");
    // Setting TZ alone does not make the C library re-read the zone; tzset applies it before any
    // local-time conversion runs.
    tzset();
}

void TestHomeAccountDialogs::drawerHeader_data() {
    QTest::addColumn<QByteArray>("loginAnswer"); // empty: no sign-in; "service": the service's
    QTest::addColumn<QString>("title");
    QTest::addColumn<QString>("subtitle");
    QTest::addColumn<bool>("signedIn");
    QTest::newRow("guest") << QByteArray() << "Tamu (Offline)"
                           << "Silakan login untuk sinkronisasi" << false;
    QTest::newRow("user") << QByteArray("service") << "budi"
                          << "budi@example.com" << true;
    // A login record whose username is null and which has no e-mail: the drawer shows empty title
    // and subtitle, yet the user counts as signed in.
    QTest::newRow("record without name or e-mail")
        << QByteArray(R"({"success":true,"token":"t-1","user":{"id":"u1","username":null}})") << ""
        << "" << true;
}

void TestHomeAccountDialogs::drawerHeader() {
    QFETCH(QByteArray, loginAnswer);
    QFETCH(QString, title);
    QFETCH(QString, subtitle);
    QFETCH(bool, signedIn);
    Env env;
    HomeDrawerState drawer(drawerDeps(env, QString(), QString()));
    // The spy is made before any sign-in so it records header changes caused by the sign-in
    // itself; a guest row never signs in and must leave it empty.
    QSignalSpy changes(&drawer, &HomeDrawerState::headerChanged);
    if (loginAnswer == "service") {
        signIn(env);
    } else if (!loginAnswer.isEmpty()) {
        // The scripted reply replaces the service's own login answer, so the provider stores
        // exactly the record given in the row.
        env.service.script("POST", QStringLiteral("/auth/login"), Reply::answer(200, loginAnswer));
        signIn(env);
    }
    // Photo trace: the guest has no user, so the photo is null; the "service" row gets the
    // service's empty photo text, so it is not null; the scripted record carries no photo field,
    // so it is null again.
    QCOMPARE(drawer.signedIn(), signedIn);
    QCOMPARE(drawer.headerTitle(), title);
    QCOMPARE(drawer.headerSubtitle(), subtitle);
    // The service keeps an empty photo as an empty text; a guest has none.
    QCOMPARE(drawer.profilePhoto().isNull(), !signedIn || !loginAnswer.startsWith("service"));
    // The header follows a sign-in at once.
    QCOMPARE(changes.isEmpty(), !signedIn);
}

// The drawer tries the app address first and falls back to the web page. Only https is routed to
// the receiver, so a market address goes to the system and fails, and "store.example/web" has no
// scheme and opens nowhere, which must produce the failure message.
void TestHomeAccountDialogs::ratingLink_data() {
    QTest::addColumn<QString>("appUrl");
    QTest::addColumn<QString>("pageUrl");
    QTest::addColumn<QString>("opened"); // empty: nothing opened
    QTest::addColumn<bool>("failed");
    QTest::newRow("the app link opens") << "https://store.example/app/kavorind"
                                        << "https://store.example/web/kavorind"
                                        << "https://store.example/app/kavorind" << false;
    QTest::newRow("an app link the system cannot open: the web page")
        << "market://details?id=kavorind"
        << "https://store.example/web/kavorind"
        << "https://store.example/web/kavorind" << false;
    QTest::newRow("neither can be opened") << "market://details?id=kavorind"
                                           << "store.example/web"
                                           << "" << true;
}

void TestHomeAccountDialogs::ratingLink() {
    QFETCH(QString, appUrl);
    QFETCH(QString, pageUrl);
    QFETCH(QString, opened);
    QFETCH(bool, failed);
    Env env;
    UrlReceiver receiver;
    // Only the https scheme is taken over; any other address is left to the system opener, which
    // the rows expect to fail.
    QDesktopServices::setUrlHandler(QStringLiteral("https"), &receiver, "open");
    // The capture starts before openRating so the single debug line written on failure is
    // collected.
    test_support::LogCapture log;
    MessageRecord messages(&env.messenger);
    HomeDrawerState drawer(drawerDeps(env, appUrl, pageUrl));
    drawer.openRating();
    // Removed right after the call, so any later https open goes back to the system and not to a
    // receiver about to be destroyed.
    QDesktopServices::unsetUrlHandler(QStringLiteral("https"));
    QCOMPARE(receiver.opened, opened.isEmpty() ? QList<QUrl>() : QList<QUrl>{QUrl(opened)});
    if (failed) {
        QCOMPARE(messages.texts(), QStringList{"Gagal membuka Google Play Store."});
        QCOMPARE(messages.shown()[0].color, Messenger::failureColor());
        // Exactly one log line, and it must carry the failure prefix; a second attempt or extra
        // logging would fail this check.
        QVERIFY(log.lines().size() == 1 &&
                log.lines()[0].startsWith("Could not launch Play Store link: "));
    } else {
        QVERIFY(messages.texts().isEmpty());
    }
}

void TestHomeAccountDialogs::signOutShowsTheGuestAtOnce() {
    Env env;
    signIn(env);
    // Copied before logout, because logout clears the token and the Authorization header of the
    // logout request is checked against it later.
    const QString token = *env.auth->token();
    // One notice is fetched first so the test can show that sign-out empties the notice list as
    // well.
    env.service.addRequest(kUser, QStringLiteral("UU Cipta Kerja"), QStringLiteral("diproses"));
    QCoro::waitFor(env.auth->checkRequestNotifications(nullptr));
    QCOMPARE(env.auth->requestNotifications().size(), 1);
    MessageRecord messages(&env.messenger);
    HomeDrawerState drawer(drawerDeps(env, QString(), QString()));
    AccountDialogState dialog(AccountDialogState::Dependencies{env.auth.get(), nullptr});
    // Not awaited: the next checks run before the service has answered, proving the local sign-out
    // happens at once.
    dialog.logout();
    // Before any answer: the guest, without notices.
    QVERIFY(!env.auth->token());
    QVERIFY(!env.auth->user());
    QVERIFY(env.auth->requestNotifications().isEmpty());
    QCOMPARE(drawer.headerTitle(), QStringLiteral("Tamu (Offline)"));
    // The logout request still reaches the service, carrying the old token as a Bearer header.
    QVERIFY(env.service.waitForRequests("POST", QStringLiteral("/auth/logout"), 1));
    QCOMPARE(
        env.service.requests("POST", QStringLiteral("/auth/logout"))[0].header("Authorization"),
        QByteArray("Bearer ") + token.toUtf8());
    // Removing the stored token finishes asynchronously, so QTRY polls until reading "auth_token"
    // yields an empty optional.
    QTRY_VERIFY(!QCoro::waitFor(env.store.read(QStringLiteral("auth_token"))));
    QVERIFY(messages.texts().isEmpty());
}

// The account dialog reads the user's values when it is built and never follows later profile
// changes; a dialog built after the update sees the new name.
void TestHomeAccountDialogs::accountDialogKeepsTheValuesItWasBuiltWith() {
    Env env;
    signIn(env);
    AccountDialogState dialog(AccountDialogState::Dependencies{env.auth.get(), nullptr});
    QCOMPARE(dialog.username(), kUser);
    QCOMPARE(dialog.email(), kEmail);
    QCOMPARE(dialog.profilePhoto().toString(), QString());
    AuthProvider::ProfileUpdate update;
    update.username = QStringLiteral("budi_baru");
    QVERIFY(QCoro::waitFor(env.auth->updateProfile(update)).success());
    QCOMPARE(dialog.username(), kUser);
    QCOMPARE(
        AccountDialogState(AccountDialogState::Dependencies{env.auth.get(), nullptr}).username(),
        QStringLiteral("budi_baru"));
}

void TestHomeAccountDialogs::passwordChecks_data() {
    QTest::addColumn<QString>("current");
    QTest::addColumn<QString>("next");
    QTest::addColumn<QString>("currentError");
    QTest::addColumn<QString>("nextError");
    const QString emptyCurrent = QStringLiteral("Password saat ini tidak boleh kosong");
    const QString shortNew = QStringLiteral("Password baru minimal 6 karakter");
    QTest::newRow("both empty") << ""
                                << "" << emptyCurrent << shortNew;
    QTest::newRow("five characters") << kPassword << "12345"
                                     << "" << shortNew;
    QTest::newRow("exactly six") << kPassword << "123456"
                                 << ""
                                 << "";
    // What is sent is counted: the trimmed texts.
    QTest::newRow("blanks do not count") << kPassword << "  abcd  "
                                         << "" << shortNew;
    QTest::newRow("six inside blanks") << kPassword << " ab cd12 "
                                       << ""
                                       << "";
    QTest::newRow("a blank current password is empty") << " \u00a0"
                                                       << "abcdef" << emptyCurrent << "";
    // Reusing the current password passes the client's checks; any refusal would have to come from
    // the service.
    QTest::newRow("the same password again") << kPassword << kPassword << ""
                                             << "";
}

void TestHomeAccountDialogs::passwordChecks() {
    QFETCH(QString, current);
    QFETCH(QString, next);
    QFETCH(QString, currentError);
    QFETCH(QString, nextError);
    Env env;
    signIn(env);
    // The service is scripted to refuse every change, so a valid row sends exactly one request and
    // an invalid row none; only the request count is checked here.
    env.service.script("POST", QStringLiteral("/auth/change-password"),
                       Reply::answer(400, R"({"success":false,"message":"x"})"));
    auto dialog = passwordDialog(env);
    dialog->setCurrentPassword(current);
    dialog->setNewPassword(next);
    // Nothing is checked while typing.
    QVERIFY(dialog->currentPasswordError().isEmpty() && dialog->newPasswordError().isEmpty());
    // save runs both checks and sends the change only when both pass.
    QCoro::waitFor(dialog->save());
    QCOMPARE(dialog->currentPasswordError(), currentError);
    QCOMPARE(dialog->newPasswordError(), nextError);
    const bool valid = currentError.isEmpty() && nextError.isEmpty();
    QCOMPARE(env.service.requests("POST", QStringLiteral("/auth/change-password")).size(),
             valid ? 1 : 0);
}

void TestHomeAccountDialogs::passwordChange_data() {
    QTest::addColumn<int>("kind"); // 0: the service, 1: scripted answer, 2: taken over elsewhere
    QTest::addColumn<QString>("current");
    QTest::addColumn<QByteArray>("answer");
    QTest::addColumn<QString>("message");
    QTest::addColumn<bool>("succeeded");
    const QString next = QStringLiteral(" baru 123 ");
    // Row traces: trimming makes the padded current password match; a wrong one shows the
    // service's message; signing in elsewhere ends this session; a refusal without a message falls
    // back to the dialog's own text; an answer lacking "success" counts as failure but its message
    // is still shown.
    QTest::newRow("changed") << 0 << kPassword << QByteArray() << "Password berhasil diubah."
                             << true;
    QTest::newRow("blanks around the current password")
        << 0 << " " + kPassword + " " << QByteArray() << "Password berhasil diubah." << true;
    QTest::newRow("wrong current password")
        << 0 << "salah" << QByteArray() << "Password saat ini salah" << false;
    QTest::newRow("session ended elsewhere")
        << 2 << kPassword << QByteArray() << "Sesi Anda telah berakhir." << false;
    QTest::newRow("refusal without a message")
        << 1 << kPassword << QByteArray(R"({"success":false})") << "Gagal mengubah password"
        << false;
    QTest::newRow("an answer without success is a failure")
        << 1 << kPassword << QByteArray(R"({"message":"Diproses"})") << "Diproses" << false;
}

void TestHomeAccountDialogs::passwordChange() {
    QFETCH(int, kind);
    QFETCH(QString, current);
    QFETCH(QByteArray, answer);
    QFETCH(QString, message);
    QFETCH(bool, succeeded);
    Env env;
    signIn(env);
    // Kind 1 replaces only the change-password answer; kind 0 leaves the service to judge the
    // password.
    if (kind == 1)
        env.service.script("POST", QStringLiteral("/auth/change-password"),
                           Reply::answer(200, answer));
    // Signing in elsewhere invalidates this session's token, so the change call is answered as an
    // ended session and the provider signs out.
    if (kind == 2)
        env.service.signInElsewhere(kUser, kPassword);
    MessageRecord messages(&env.messenger);
    auto dialog = passwordDialog(env);
    QSignalSpy closes(dialog.get(), &ChangePasswordState::closeRequested);
    const QString next = QStringLiteral(" baru 123 ");
    dialog->setCurrentPassword(current);
    dialog->setNewPassword(next);
    // Made after the setters so only changes caused by startSave are counted.
    QSignalSpy busy(dialog.get(), &ChangePasswordState::changingPasswordChanged);
    // startSave launches the save without waiting; busy must already be true on the next line.
    dialog->startSave();
    // Busy at once, until the answer; the buttons hear of both.
    QVERIFY(dialog->isChangingPassword());
    QCOMPARE(busy.size(), 1);
    QTRY_VERIFY(!dialog->isChangingPassword());
    // Exactly two emissions: one on entering busy, one on leaving it after the answer.
    QCOMPARE(busy.size(), 2);
    QCOMPARE(messages.texts(), QStringList{message});
    QCOMPARE(messages.shown()[0].color,
             succeeded ? Messenger::successColor() : Messenger::failureColor());
    QCOMPARE(closes.size(), succeeded ? 1 : 0);
    // Sent trimmed, as sign-in sends a password.
    const auto sent = env.service.requests("POST", QStringLiteral("/auth/change-password"));
    QCOMPARE(sent.size(), 1);
    // Both fields are sent trimmed: " baru 123 " becomes "baru 123".
    QCOMPARE(sent[0].json().at("newPassword").as_string(), boost::json::string("baru 123"));
    QCOMPARE(sent[0].json().at("currentPassword").as_string(),
             boost::json::string(current.trimmed().toStdString()));
    if (succeeded) {
        QCOMPARE(env.service.password(kUser), QStringLiteral("baru 123"));
    } else {
        // The dialog stays with its fields for a retry.
        QCOMPARE(dialog->currentPassword(), current);
        QCOMPARE(dialog->newPassword(), next);
        QCOMPARE(env.service.password(kUser), kPassword);
    }
    // Only the ended-session row leaves the user signed out; a wrong password or a refusal keeps
    // the session.
    QCOMPARE(env.auth->isSignedIn(), kind != 2);
}

void TestHomeAccountDialogs::dismissedPasswordDialogIgnoresTheResult() {
    Env env;
    signIn(env);
    // The answer is held back 300 ms so dismiss lands while the request is still under way.
    env.service.script("POST", QStringLiteral("/auth/change-password"), Reply::delayed(300ms));
    MessageRecord messages(&env.messenger);
    auto dialog = passwordDialog(env);
    QSignalSpy closes(dialog.get(), &ChangePasswordState::closeRequested);
    dialog->setCurrentPassword(kPassword);
    dialog->setNewPassword(QStringLiteral("rahasia456"));
    dialog->startSave();
    dialog->dismiss();
    QVERIFY(env.service.waitForRequests("POST", QStringLiteral("/auth/change-password"), 1));
    // Waiting until the client has no calls left means any late result handler has already run
    // before the checks below.
    QTRY_VERIFY(!test_support::hasCallsUnderWay(env.client));
    QVERIFY(messages.texts().isEmpty());
    QVERIFY(closes.isEmpty());
    // The change itself took effect on the service.
    QCOMPARE(env.service.password(kUser), QStringLiteral("rahasia456"));
}

void TestHomeAccountDialogs::loginHistory() {
    Env env;
    signIn(env);
    // withState edits the account's stored records directly, after sign-in, so the history request
    // returns exactly these four.
    env.service.withState([](fake_service::ServiceState& state) {
        fake_service::ServiceState::Account* a = state.findAccount(QStringLiteral("budi"));
        a->logins = boost::json::array{login("windows 10.0.22631", "2025-03-05T02:07:00.000Z"),
                                       login(nullptr, "2025-12-31T20:30:00Z"),
                                       login("linux", "kemarin"), login("windows 11", nullptr)};
    });
    LoginHistoryState history(env.auth.get());
    // A new history state starts as Loading before load is ever called.
    QCOMPARE(history.status(), LoginHistoryState::Status::Loading);
    QCoro::waitFor(history.load());
    QCOMPARE(history.status(), LoginHistoryState::Status::Loaded);
    QStringList rows;
    for (const QVariant& v : history.entries())
        rows << v.toMap().value("device").toString() + " | " + v.toMap().value("time").toString();
    // Traces in the UTC+7 zone: 02:07Z becomes 09:07 on 5/3/2025, day first with no zero padding;
    // a missing device shows "Unknown Device", and 20:30Z on 31 December rolls to 1/1/2026 03:30;
    // an unparseable time is shown as given; a missing timestamp leaves the time empty.
    QCOMPARE(rows,
             (QStringList{"windows 10.0.22631 | 5/3/2025 09:07", "Unknown Device | 1/1/2026 03:30",
                          "linux | kemarin", "windows 11 | "}));
}

void TestHomeAccountDialogs::loginHistoryFailuresShowAnEmptyList_data() {
    QTest::addColumn<int>("kind"); // 0: no entries, 1: refused, 2: no connection, 3: signed out
    QTest::newRow("no entries") << 0;
    QTest::newRow("refused") << 1;
    QTest::newRow("no connection") << 2;
    QTest::newRow("signed out") << 3;
}

// Every failure, whether no entries, an error status, a dropped connection or no session, ends as
// Loaded with an empty list and no error text.
void TestHomeAccountDialogs::loginHistoryFailuresShowAnEmptyList() {
    QFETCH(int, kind);
    Env env;
    // Kind 3 never signs in, so load runs without a token.
    if (kind != 3)
        signIn(env);
    // Logins are cleared in every row, so an empty list comes from the failure path or from the
    // empty data itself.
    env.service.withState([](fake_service::ServiceState& state) {
        state.findAccount(QStringLiteral("budi"))->logins.clear();
    });
    if (kind == 1)
        env.service.script("GET", QStringLiteral("/logs/my-logins"),
                           Reply::answer(500, R"({"success":false,"message":"Server error"})"));
    if (kind == 2)
        env.service.script("GET", QStringLiteral("/logs/my-logins"), Reply::closeConnection());
    LoginHistoryState history(env.auth.get());
    QCoro::waitFor(history.load());
    QCOMPARE(history.status(), LoginHistoryState::Status::Loaded);
    QVERIFY(history.entries().isEmpty());
    QVERIFY(history.errorText().isEmpty());
}

void TestHomeAccountDialogs::loginTimeText_data() {
    QTest::addColumn<QString>("timestamp");
    QTest::addColumn<QString>("shown");
    // Traces at UTC+7: a Z time gains seven hours; a +07:00 time keeps its clock and drops the
    // seconds; a time without a zone is taken as local and loses its fraction; 17:00Z on 31
    // December becomes midnight on 1/1/2026; text that is not a date-time, or empty text, comes
    // back unchanged.
    QTest::newRow("UTC to local") << "2025-03-05T02:07:00Z"
                                  << "5/3/2025 09:07";
    QTest::newRow("a zone of its own") << "2025-03-05T09:07:59+07:00"
                                       << "5/3/2025 09:07";
    QTest::newRow("local time stays") << "2025-11-20T23:05:00.123456"
                                      << "20/11/2025 23:05";
    QTest::newRow("into the next year") << "2025-12-31T17:00:00Z"
                                        << "1/1/2026 00:00";
    QTest::newRow("not a date-time") << "5 Maret 2025"
                                     << "5 Maret 2025";
    QTest::newRow("empty") << ""
                           << "";
}

void TestHomeAccountDialogs::loginTimeText() {
    QFETCH(QString, timestamp);
    QFETCH(QString, shown);
    QCOMPARE(LoginHistoryState::timeText(timestamp), shown);
}

// A notice list copies the provider's notices when it is built and never updates afterwards.
void TestHomeAccountDialogs::noticeListIsASnapshot() {
    Env env;
    QVERIFY(NoticeListState(env.auth.get()).notices().isEmpty());
    signIn(env);
    // Signed in but never checked, the provider holds no notices yet, so the list is empty.
    QVERIFY(NoticeListState(env.auth.get()).notices().isEmpty());
    const QString first = env.service.addRequest(
        kUser, QStringLiteral("PP Tarif"), QStringLiteral("selesai"), QStringLiteral("selesai"));
    env.service.addRequest(kUser, QStringLiteral("UU Pers"), QStringLiteral("pending"));
    // The check fills the provider's notices; a list built afterwards mirrors them in the same
    // order.
    QCoro::waitFor(env.auth->checkRequestNotifications(nullptr));
    NoticeListState list(env.auth.get());
    QCOMPARE(list.notices().size(), env.auth->requestNotifications().size());
    QStringList messages;
    for (qsizetype i = 0; i < list.notices().size(); ++i) {
        const QVariantMap n = list.notices()[i].toMap();
        // Entries are compared by index, which relies on the list keeping the provider's order.
        const RequestNotice& held = env.auth->requestNotifications()[i];
        QCOMPARE(n.value("icon").toString(), held.icon);
        QCOMPARE(n.value("iconColor").value<QColor>(), held.iconColor);
        messages << n.value("message").toString();
    }
    QCOMPARE(messages.size(), 2);
    QVERIFY(messages.join(' ').contains("PP Tarif") && messages.join(' ').contains("UU Pers"));
    // Viewing changes nothing; a later check does not reach a list already built.
    QVERIFY(env.service.setRequestStatus(first, QStringLiteral("diproses")));
    env.service.addRequest(kUser, QStringLiteral("Perpres Baru"));
    QCoro::waitFor(env.auth->checkRequestNotifications(nullptr));
    QCOMPARE(env.auth->requestNotifications().size(), 3);
    QCOMPARE(list.notices().size(), 2);
}

QTEST_MAIN(TestHomeAccountDialogs)
#include "tst_home_account_dialogs.moc"
