// The account session against the local service over real HTTP: the session rule, sign-in with
// and without force, the start-up restore, the heartbeat, sign-out and the profile operations.
#include "auth_test_env.h"

#include "service/api_envelope.h"

#include <QtTest>

using namespace auth_test;
using fake_service::Reply;

namespace {

// Builds a 401 body with success false and the code SESSION_TERMINATED. The message key is added
// only for a non-null pointer, so nullptr omits it while "" adds an empty one. The rows "code, no
// message" and "code with an empty message" depend on that difference: the first expects the
// provider's built-in text, the second an empty message.
QByteArray sessionEndedBody(const char* message = nullptr) {
    boost::json::object o;
    o["success"] = false;
    o["code"] = "SESSION_TERMINATED";
    if (message)
        o["message"] = message;
    return QByteArray::fromStdString(boost::json::serialize(o));
}

// Records what the session-ended callback receives.
struct Callback {
    // Every text the provider passed to the session-ended callback, in order of arrival; one entry
    // per ended session.
    QStringList messages;
    // The installed lambda captures this, so this Callback must stay alive for as long as the
    // provider may still call it; each test keeps it in scope until the end.
    void install(AuthProvider& p) {
        p.setOnSessionTerminated([this](const QString& m) { messages << m; });
    }
};

} // namespace

// Qt Test runs each private slot as a test, and a slot ending in _data fills the rows that QFETCH
// reads in the slot of the same name. Each test builds its own Env, so no state is shared between
// tests.
class TestAuthSession : public QObject {
    Q_OBJECT
private slots:
    void sessionRule_data();
    void sessionRule();
    void sessionRuleIgnoresAnswersOfEarlierSessions();
    void checkSessionResults_data();
    void checkSessionResults();
    void forcedSignIn();
    void loginResults_data();
    void loginResults();
    void loginStoreFailureLeavesSignedOut();
    void registration_data();
    void registration();
    void restoreOutcomes_data();
    void restoreOutcomes();
    void restoreWithoutStoredToken();
    void restoreWithAStoredTokenThatIsNoToken();
    void restoreLeavesANewerSignInAlone_data();
    void restoreLeavesANewerSignInAlone();
    void heartbeatEndsATakenOverSession();
    void heartbeatWithoutAnswerKeepsTheSession();
    void hugeUnauthorisedAnswersAreNeverHeld();
    void productionIntervals();
    void logout();
    void logoutWithServiceUnreachable();
    void logoutWhenTheStoreFails();
    void logoutLocallySendsNothing();
    void refreshUser();
    void updateProfile_data();
    void updateProfile();
    void updateProfileSendsOnlyTheGivenFields();
    void changePassword_data();
    void changePassword();
    void forgotPassword();
    void noSecretInTheLog();
};

// ---- the session rule ----

void TestAuthSession::sessionRule_data() {
    // One row per answer to a session check: the HTTP status and body the service sends, whether
    // that answer must end the session, and the text the callback must receive when it does.
    QTest::addColumn<int>("status");
    QTest::addColumn<QByteArray>("body");
    QTest::addColumn<bool>("ends");
    QTest::addColumn<QString>("message");
    // The provider's own text, expected only when the body names the code but has no message key.
    const QString builtIn = AuthProvider::sessionEndedMessage();
    // The rows below pin the rule. Only a 401 ends a session, and only when its JSON object has
    // the code SESSION_TERMINATED as an exact-case string, or a message containing one of the two
    // phrases in exact case. Non-JSON text, lists and empty bodies never end it, even when they
    // carry a phrase.
    QTest::newRow("code, no message") << 401 << sessionEndedBody() << true << builtIn;
    QTest::newRow("code and message") << 401 << sessionEndedBody("Sesi diambil alih.") << true
                                      << QStringLiteral("Sesi diambil alih.");
    QTest::newRow("perangkat lain in a sentence")
        << 401
        << QByteArray(R"({"success":false,"message":"Akun dipakai di perangkat lain sekarang"})")
        << true << QStringLiteral("Akun dipakai di perangkat lain sekarang");
    QTest::newRow("device lain in a sentence")
        << 401 << QByteArray(R"({"message":"Login dari device lain terdeteksi."})") << true
        << QStringLiteral("Login dari device lain terdeteksi.");
    // An empty message key is passed through as an empty text; it does not fall back to the
    // built-in text.
    QTest::newRow("code with an empty message") << 401 << sessionEndedBody("") << true << QString();
    // The same body under 403 does not end the session: the status has to be 401.
    QTest::newRow("same body, status 403")
        << 403 << QByteArray(R"({"message":"Login dari device lain terdeteksi."})") << false
        << QString();
    QTest::newRow("same body, status 200") << 200 << sessionEndedBody() << false << QString();
    QTest::newRow("other 401") << 401
                               << QByteArray(R"({"success":false,"message":"Token tidak valid"})")
                               << false << QString();
    // The phrase is matched case-sensitively, so a capitalised variant does not count.
    QTest::newRow("other case") << 401 << QByteArray(R"({"message":"Perangkat Lain"})") << false
                                << QString();
    // The code is compared case-sensitively as well.
    QTest::newRow("code in other case")
        << 401 << QByteArray(R"({"code":"session_terminated"})") << false << QString();
    QTest::newRow("code not a text") << 401 << QByteArray(R"({"code":1})") << false << QString();
    // The phrase appears here in plain text, not in a JSON message, so it is not looked for.
    QTest::newRow("not JSON") << 401 << QByteArray("Unauthorized: perangkat lain") << false
                              << QString();
    QTest::newRow("JSON list") << 401 << QByteArray(R"([{"code":"SESSION_TERMINATED"}])") << false
                               << QString();
    QTest::newRow("empty body") << 401 << QByteArray() << false << QString();
}

// Signs in, scripts the answer to the next session checks, then runs one check. For example, in
// the row "same body, status 403", alive is false because the status is not 200, yet the session,
// the heartbeat and the stored token all stay.
void TestAuthSession::sessionRule() {
    QFETCH(int, status);
    QFETCH(QByteArray, body);
    QFETCH(bool, ends);
    QFETCH(QString, message);
    Env env;
    auto auth = env.signedIn();
    Callback callback;
    callback.install(*auth);
    // The scripted reply takes the place of the service's own answer for this method and path.
    env.service.script("GET", QStringLiteral("/auth/session-check"), Reply::answer(status, body));

    const bool alive = QCoro::waitFor(auth->checkSession());
    // A check reports alive only for a 200 that does not end the session; a 500 or another 401
    // reports false without signing out.
    QCOMPARE(alive, !ends && status == 200);
    QCOMPARE(auth->isSignedIn(), !ends);
    QCOMPARE(auth->heartbeatRunning(), !ends);
    if (ends) {
        QCOMPARE(callback.messages, QStringList{message});
        QVERIFY(!auth->user());
        // Ending the session also deletes the token from the store, not only from memory.
        QVERIFY(!env.stored(QStringLiteral("auth_token")));
    } else {
        QVERIFY(callback.messages.isEmpty());
        QVERIFY(env.stored(QStringLiteral("auth_token")));
    }
    env.settle(*auth);
}

// A 401 that names a terminated session, answering a request of a session that has ended since,
// leaves the session signed in now alone.
void TestAuthSession::sessionRuleIgnoresAnswersOfEarlierSessions() {
    // Checks that the rule only acts on answers to requests sent with the token that is current
    // now.
    Env env;
    // The default heartbeat interval is 8000 ms (see productionIntervals), which is longer than
    // this test runs, so only the explicit check reaches the service.
    AuthTiming slow; // no heartbeat tick during the test
    auto auth = env.signedIn(slow);
    Callback callback;
    callback.install(*auth);
    const QString first = *auth->token();
    // The answer is held back for 400 ms and used once, so it arrives after the sign-out and the
    // new sign-in below.
    env.service.script("GET", QStringLiteral("/auth/session-check"),
                       Reply::answer(401, sessionEndedBody()).after(400ms).once());
    auto check = auth->checkSession();
    // Waits until the service has received the check, so that the request went out with the first
    // token.
    QVERIFY(env.service.waitForRequests("GET", QStringLiteral("/auth/session-check"), 1));
    // Sign-out followed by sign-in yields a second token, which is then compared with the first.
    QCoro::waitFor(auth->logout());
    QVERIFY(QCoro::waitFor(auth->login(kUser, kPassword)).success());
    const QString second = *auth->token();
    QVERIFY(second != first);

    // The late 401 names a terminated session, but it answers the first token, so the check
    // returns false and changes nothing.
    QCOMPARE(QCoro::waitFor(check), false);
    QCOMPARE(*auth->token(), second);
    QVERIFY(callback.messages.isEmpty());
    QCOMPARE(*env.stored(QStringLiteral("auth_token")), second);

    // The same answer for a request without a token or with a stranger's ends nothing either.
    service::Response stale;
    // A hand-made response is fed straight to checkResponse. With no bearer, or with one that is
    // not the current token, it must be ignored; only a bearer equal to the current token ends the
    // session.
    stale.status = 401;
    stale.body = sessionEndedBody();
    QVERIFY(!auth->checkResponse(stale));
    stale.bearer = QStringLiteral("someone-else");
    QVERIFY(!auth->checkResponse(stale));
    stale.bearer = second;
    // checkResponse returns true when it ended the session, and the provider is signed out
    // straight after.
    QVERIFY(auth->checkResponse(stale));
    QVERIFY(!auth->isSignedIn());
    env.settle(*auth);
}

// kind chooses the answer: 0 the service's own 200, 1 a scripted 500, 2 no answer, 3 a closed
// connection, 4 a session taken over at the service.
void TestAuthSession::checkSessionResults_data() {
    QTest::addColumn<int>("kind");
    QTest::addColumn<bool>("alive");
    QTest::addColumn<bool>("signedIn");
    QTest::newRow("200") << 0 << true << true;
    QTest::newRow("500") << 1 << false << true;
    // An answer that never comes, or a closed connection, is reported as alive and keeps the
    // session: only an answer that is actually received can count against it.
    QTest::newRow("no answer") << 2 << true << true;
    QTest::newRow("closed connection") << 3 << true << true;
    QTest::newRow("ended by the service") << 4 << false << false;
}

void TestAuthSession::checkSessionResults() {
    QFETCH(int, kind);
    QFETCH(bool, alive);
    QFETCH(bool, signedIn);
    Env env;
    // Default timing gives no heartbeat tick during the test; the 200 ms deadline lets the
    // no-answer row end quickly.
    AuthTiming timing; // no tick during the test, a short deadline for each check
    timing.sessionCheckTimeout = 200ms;
    auto auth = env.signedIn(timing);
    const QString path = QStringLiteral("/auth/session-check");
    if (kind == 1)
        env.service.script("GET", path, Reply::answer(500, R"({"success":false})"));
    else if (kind == 2)
        env.service.script("GET", path, Reply::noAnswer());
    else if (kind == 3)
        env.service.script("GET", path, Reply::closeConnection());
    else if (kind == 4)
        env.service.signInElsewhere(kUser, kPassword);
    QCOMPARE(QCoro::waitFor(auth->checkSession()), alive);
    QCOMPARE(auth->isSignedIn(), signedIn);

    // Signed out: no request at all.
    QCoro::waitFor(auth->logoutLocally());
    env.service.clearRequests();
    QCOMPARE(QCoro::waitFor(auth->checkSession()), false);
    QVERIFY(env.service.requests().isEmpty());
}

// ---- sign-in ----

void TestAuthSession::forcedSignIn() {
    // A sign-in made on another device first makes the account active there, so the first login
    // below is refused.
    Env env;
    const QString otherDevice = env.service.signInElsewhere(kUser, kPassword);
    auto auth = env.provider();

    // Without force the refusal carries the isAlreadyLoggedIn flag. Nothing is stored, no
    // heartbeat starts, and the other device keeps its token at the service.
    const AccountResult refused = QCoro::waitFor(auth->login(kUser, kPassword));
    QVERIFY(!refused.success());
    QVERIFY(refused.isAlreadyLoggedIn());
    QVERIFY(refused.message().contains(QStringLiteral("perangkat lain")));
    QVERIFY(!auth->isSignedIn());
    QVERIFY(!auth->heartbeatRunning());
    QVERIFY(!env.stored(QStringLiteral("auth_token")));
    QCOMPARE(env.service.activeToken(kUser), otherDevice);

    // The third argument true forces the sign-in; this provider's token becomes the account's
    // active token and is stored.
    const AccountResult forced = QCoro::waitFor(auth->login(kUser, kPassword, true));
    QVERIFY(forced.success());
    // A successful sign-in result holds a single key.
    QCOMPARE(forced.map().size(), std::size_t(1));
    QCOMPARE(*auth->token(), env.service.activeToken(kUser));
    QCOMPARE(*env.stored(QStringLiteral("auth_token")), *auth->token());
    QCOMPARE(ApiEnvelope::textForm(auth->user()->at("username")), kUser);
    QVERIFY(auth->heartbeatRunning());

    const auto logins = env.service.requests("POST", QStringLiteral("/auth/login"));
    QCOMPARE(logins.size(), 2);
    // boost::json objects keep insertion order, so iterating over the first request body checks
    // both the set of keys and the order they were sent in.
    const boost::json::object first = logins[0].json().as_object();
    QCOMPARE(first.size(), std::size_t(4));
    auto it = first.begin();
    QCOMPARE(std::string(it++->key()), std::string("identifier"));
    QCOMPARE(std::string(it++->key()), std::string("password"));
    QCOMPARE(std::string(it++->key()), std::string("deviceInfo"));
    QCOMPARE(std::string(it->key()), std::string("force"));
    // force is always sent, as a JSON boolean; it is false in the first request and true in the
    // forced one.
    QVERIFY(first.at("force").is_bool() && !first.at("force").get_bool());
    QVERIFY(logins[1].json().as_object().at("force").get_bool());
    QVERIFY(ApiEnvelope::textForm(first.at("deviceInfo")).startsWith(QStringLiteral("windows ")));

    // The other device's token is now refused as a terminated session.
    service::CallOptions old;
    // A request sent with the other device's token shows how the service now treats the session it
    // lost.
    old.bearer = otherDevice;
    const service::Response r =
        QCoro::waitFor(env.client.get(QStringLiteral("/auth/profile"), old));
    QCOMPARE(r.status, 401);
    QCOMPARE(ApiEnvelope::textForm(ApiEnvelope::read(r.body).object().at("code")),
             QStringLiteral("SESSION_TERMINATED"));
    env.settle(*auth);
}

void TestAuthSession::loginResults_data() {
    // message is matched as a prefix. net is the prefix that marks a failure to get a usable
    // answer, as opposed to a refusal from the service.
    QTest::addColumn<int>(
        "kind"); // 0: scripted answer, 1: close, 2: no answer, 3: the real service
    QTest::addColumn<int>("status");
    QTest::addColumn<QByteArray>("body");
    QTest::addColumn<QString>("password");
    QTest::addColumn<bool>("success");
    QTest::addColumn<QString>("message"); // prefix of the message
    QTest::addColumn<bool>("already");
    // Every result that starts with this prefix must lack the isAlreadyLoggedIn key; loginResults
    // checks that.
    const QString net = QStringLiteral("Koneksi jaringan gagal: ");
    // Rows of kind 3 go to the service itself, so this one fails on the password the service
    // knows.
    QTest::newRow("wrong password") << 3 << 0 << QByteArray() << "salah" << false
                                    << "Username/email atau password salah" << false;
    // A refusal without a message gets the default refusal text.
    QTest::newRow("refused without message") << 0 << 500 << QByteArray(R"({"success":false})")
                                             << kPassword << false << "Login gagal" << false;
    QTest::newRow("409 with flag")
        << 0 << 409
        << QByteArray(
               R"({"success":false,"isAlreadyLoggedIn":true,"message":"Aktif di perangkat lain"})")
        << kPassword << false << "Aktif di perangkat lain" << true;
    // Only the JSON true says the account is active elsewhere.
    QTest::newRow("409 with the flag as a text")
        << 0 << 409
        << QByteArray(
               R"({"success":false,"isAlreadyLoggedIn":"true","message":"Aktif di perangkat lain"})")
        << kPassword << false << "Aktif di perangkat lain" << false;
    // The flag given as 1, with no message, is neither the flag nor a message, so the default text
    // is expected and isAlreadyLoggedIn is false.
    QTest::newRow("409 with the flag as 1")
        << 0 << 409 << QByteArray(R"({"success":false,"isAlreadyLoggedIn":1})") << kPassword
        << false << "Login gagal" << false;
    // A token that would break the header it goes into is no token.
    QTest::newRow("token with CR LF")
        << 0 << 200 << QByteArray(R"({"success":true,"token":"t\r\nX-Injected: 1","user":{}})")
        << kPassword << false << net + "jawaban server tidak berisi token sesi yang sah" << false;
    // A control character such as BEL disqualifies the token in the same way as CR LF does.
    QTest::newRow("token with a control character")
        << 0 << 200 << QByteArray(R"({"success":true,"token":"t\u0007","user":{}})") << kPassword
        << false << net + "jawaban server tidak berisi token sesi yang sah" << false;
    // Success is only accepted under status 200; a 201 with a success body counts as a refusal.
    QTest::newRow("success with status 201")
        << 0 << 201 << QByteArray(R"({"success":true,"token":"t","user":{}})") << kPassword << false
        << "Login gagal" << false;
    QTest::newRow("success without token")
        << 0 << 200 << QByteArray(R"({"success":true,"user":{}})") << kPassword << false
        << net + "jawaban server tidak berisi token sesi yang sah" << false;
    // For this row and the next, only the prefix is fixed; the text after it is not checked.
    QTest::newRow("token not a text") << 0 << 200 << QByteArray(R"({"success":true,"token":5})")
                                      << kPassword << false << net << false;
    QTest::newRow("user not an object")
        << 0 << 200 << QByteArray(R"({"success":true,"token":"t","user":"budi"})") << kPassword
        << false << net << false;
    QTest::newRow("not JSON") << 0 << 200 << QByteArray("<html>oops</html>") << kPassword << false
                              << net + "jawaban server tidak dapat dibaca" << false;
    QTest::newRow("malformed JSON")
        << 0 << 200 << QByteArray(R"({"success": true, "tok)") << kPassword << false
        << net + "jawaban server tidak dapat dibaca" << false;
    QTest::newRow("JSON list") << 0 << 200 << QByteArray(R"([{"success":true}])") << kPassword
                               << false << net + "jawaban server tidak dapat dibaca" << false;
    // A success flag given as a string makes the whole answer unreadable, just like a body that is
    // not JSON.
    QTest::newRow("success as text")
        << 0 << 200 << QByteArray(R"({"success":"true","token":"t"})") << kPassword << false
        << net + "jawaban server tidak dapat dibaca" << false;
    QTest::newRow("empty body") << 0 << 200 << QByteArray() << kPassword << false << net << false;
    QTest::newRow("closed connection")
        << 1 << 0 << QByteArray() << kPassword << false << net << false;
    // The expected text carries the 300 ms that loginResults sets as the client's default timeout.
    QTest::newRow("no answer") << 2 << 0 << QByteArray() << kPassword << false
                               << net + "server tidak merespons dalam 300 milidetik" << false;
    QTest::newRow("success") << 3 << 0 << QByteArray() << kPassword << true << "" << false;
}

// Scripts the login answer when the row asks for one, signs in once and compares the result, the
// session, the store and the notifications with the row.
void TestAuthSession::loginResults() {
    QFETCH(int, kind);
    QFETCH(int, status);
    QFETCH(QByteArray, body);
    QFETCH(QString, password);
    QFETCH(bool, success);
    QFETCH(QString, message);
    QFETCH(bool, already);
    Env env;
    // The short timeout keeps the no-answer row brief and fixes the number in its expected text.
    env.client.setDefaultTimeout(300ms);
    const QString path = QStringLiteral("/auth/login");
    if (kind == 0)
        env.service.script("POST", path, Reply::answer(status, body));
    else if (kind == 1)
        env.service.script("POST", path, Reply::closeConnection());
    else if (kind == 2)
        env.service.script("POST", path, Reply::noAnswer());
    auto auth = env.provider();
    int notifications = 0;
    // Counts the sessionChanged signals; the test expects exactly two for each login call, whether
    // it succeeds or fails.
    connect(auth.get(), &AuthProvider::sessionChanged, this, [&notifications] { ++notifications; });

    const AccountResult r = QCoro::waitFor(auth->login(kUser, password));
    QCOMPARE(r.success(), success);
    QCOMPARE(auth->isSignedIn(), success);
    // The token is stored exactly when the sign-in succeeded, never after a failure.
    QCOMPARE(env.stored(QStringLiteral("auth_token")).has_value(), success);
    QCOMPARE(notifications, 2);
    if (success) {
        // A successful result carries no message key.
        QVERIFY(!r.contains("message"));
    } else {
        QVERIFY2(r.message().startsWith(message), qPrintable(r.message()));
        QCOMPARE(r.isAlreadyLoggedIn(), already);
        // A refusal carries the flag; a failure to get an answer does not.
        QCOMPARE(r.contains("isAlreadyLoggedIn"),
                 !r.message().startsWith(QStringLiteral("Koneksi jaringan gagal: ")));
    }
    env.settle(*auth);
}

// The token is kept only once it is stored; a store that refuses the write leaves the user signed
// out with the failure text.
void TestAuthSession::loginStoreFailureLeavesSignedOut() {
    // The session must not start unless the token was written to the store, even when the service
    // accepted the credentials.
    Env env;
    // A store whose folder is a plain file cannot write.
    const QString blocked = env.home.path() + QStringLiteral("/blocked");
    {
        QFile f(blocked);
        QVERIFY(f.open(QIODevice::WriteOnly));
    }
    SecureStore broken(SecureStore::Options{blocked, QStringLiteral("KAVOrind-test"),
                                            SecureStore::KeyService::KeyFileOnly});
    // A probe write proves that the store fails before the provider ever relies on it.
    QVERIFY(test_support::failureOf(broken.write(QStringLiteral("probe"), QStringLiteral("1"))));

    // The provider is built here on the broken store; waiting for initialisation first keeps the
    // start-up restore from overlapping the login.
    AuthProvider auth(&broken, AuthTiming(), &env.client);
    QCoro::waitFor(auth.waitUntilInitialised());
    const AccountResult r = QCoro::waitFor(auth.login(kUser, kPassword));
    QVERIFY(!r.success());
    // The store failure is reported under the network-failure prefix, and the user, the session
    // and the heartbeat all stay empty.
    QCOMPARE(
        r.message(),
        QStringLiteral("Koneksi jaringan gagal: penyimpanan aman tidak dapat dibaca atau ditulis"));
    QVERIFY(!auth.isSignedIn());
    QVERIFY(!auth.user());
    QVERIFY(!auth.heartbeatRunning());
}

void TestAuthSession::registration_data() {
    // A status of 0 sends the request to the service itself; any other value scripts that status
    // and body.
    QTest::addColumn<int>("status"); // 0: the real service
    QTest::addColumn<QByteArray>("body");
    QTest::addColumn<QString>("username");
    QTest::addColumn<bool>("success");
    QTest::addColumn<QString>("message");
    QTest::newRow("created") << 0 << QByteArray() << "sari" << true << "";
    QTest::newRow("taken") << 0 << QByteArray() << kUser << false
                           << "Username atau email sudah terdaftar";
    // A 200 with a success body is not a created account; the created row, taken from the service
    // itself, shows that success is expected under another status.
    QTest::newRow("200 is not created")
        << 200 << QByteArray(R"({"success":true,"token":"t","user":{}})") << "sari" << false
        << "Registrasi gagal";
    QTest::newRow("not JSON") << 201 << QByteArray("Created") << "sari" << false
                              << "Koneksi jaringan gagal: jawaban server tidak dapat dibaca";
}

void TestAuthSession::registration() {
    QFETCH(int, status);
    QFETCH(QByteArray, body);
    QFETCH(QString, username);
    QFETCH(bool, success);
    QFETCH(QString, message);
    Env env;
    if (status)
        env.service.script("POST", QStringLiteral("/auth/register"), Reply::answer(status, body));
    auto auth = env.provider();
    // The arguments are username, an email derived from it, the password, full name, company and
    // phone.
    const AccountResult r = QCoro::waitFor(auth->registerAccount(
        username, username + QStringLiteral("@example.com"), QStringLiteral("rahasia456"),
        QStringLiteral("Sari Dewi"), QStringLiteral("PT Contoh"), QStringLiteral("0812")));
    QCOMPARE(r.success(), success);
    QCOMPARE(auth->isSignedIn(), success);
    if (success) {
        QVERIFY(!r.contains("message"));
        QCOMPARE(*auth->token(), env.service.activeToken(username));
        QVERIFY(auth->heartbeatRunning());
    } else {
        QCOMPARE(r.message(), message);
        // A registration failure never carries the isAlreadyLoggedIn key, unlike a login refusal.
        QVERIFY(!r.contains("isAlreadyLoggedIn"));
    }
    const auto sent = env.service.requests("POST", QStringLiteral("/auth/register"));
    QCOMPARE(sent.size(), 1);
    // The keys are joined in the order they were sent, each followed by a comma, so the comparison
    // checks both the set and the order, deviceInfo last.
    QByteArray keys;
    const boost::json::value sentBody = sent.first().json();
    for (const auto& e : sentBody.as_object())
        keys += QByteArray(e.key().data(), qsizetype(e.key().size())) + ',';
    QCOMPARE(keys, QByteArray("username,email,password,fullname,company,phone,deviceInfo,"));
    env.settle(*auth);
}

// ---- start-up restore ----

void TestAuthSession::restoreOutcomes_data() {
    // One row per answer to the start-up profile request that restores a stored token. The columns
    // say whether the user ends up signed in, whether the stored token survives, and whether a
    // failure line is logged.
    QTest::addColumn<int>(
        "kind"); // 0: scripted, 1: the service's own answer, 2: close, 3: no answer
    QTest::addColumn<int>("status");
    QTest::addColumn<QByteArray>("body");
    QTest::addColumn<bool>("signedIn");
    QTest::addColumn<bool>("tokenKept");
    QTest::addColumn<bool>("logged");
    QTest::newRow("valid session") << 1 << 0 << QByteArray() << true << true << false;
    // Any received answer that is not a usable 200 success drops the stored token without logging,
    // whatever its status and even when the body is not JSON.
    QTest::newRow("200, success false")
        << 0 << 200 << QByteArray(R"({"success":false})") << false << false << false;
    QTest::newRow("500 with JSON")
        << 0 << 500 << QByteArray(R"({"success":false})") << false << false << false;
    QTest::newRow("500 not JSON") << 0 << 500 << QByteArray("Internal Server Error") << false
                                  << false << false;
    QTest::newRow("404 empty") << 0 << 404 << QByteArray() << false << false << false;
    QTest::newRow("401 terminated") << 0 << 401 << sessionEndedBody() << false << false << false;
    QTest::newRow("401 other") << 0 << 401 << QByteArray(R"({"success":false})") << false << false
                               << false;
    // A 200 whose body cannot be read, a closed connection and a missing answer keep the token for
    // the next start but log a failure and leave the user signed out.
    QTest::newRow("200 not JSON") << 0 << 200 << QByteArray("<html/>") << false << true << true;
    QTest::newRow("200 JSON list") << 0 << 200 << QByteArray("[]") << false << true << true;
    QTest::newRow("200 success as text")
        << 0 << 200 << QByteArray(R"({"success":"true"})") << false << true << true;
    QTest::newRow("200 empty body") << 0 << 200 << QByteArray() << false << true << true;
    QTest::newRow("closed connection") << 2 << 0 << QByteArray() << false << true << true;
    QTest::newRow("no answer") << 3 << 0 << QByteArray() << false << true << true;
}

void TestAuthSession::restoreOutcomes() {
    QFETCH(int, kind);
    QFETCH(int, status);
    QFETCH(QByteArray, body);
    QFETCH(bool, signedIn);
    QFETCH(bool, tokenKept);
    QFETCH(bool, logged);
    Env env;
    env.client.setDefaultTimeout(300ms);
    // A token that the service knows as active is stored, as if it had been kept from an earlier
    // run.
    const QString token = env.service.signInElsewhere(kUser, kPassword);
    env.put(QStringLiteral("auth_token"), token);
    const QString path = QStringLiteral("/auth/profile");
    if (kind == 0)
        env.service.script("GET", path, Reply::answer(status, body));
    else if (kind == 2)
        env.service.script("GET", path, Reply::closeConnection());
    else if (kind == 3)
        env.service.script("GET", path, Reply::noAnswer());

    test_support::LogCapture log;
    // The provider is built directly, not through env, so the callback can be installed before the
    // restore's answer arrives.
    auto auth = std::make_unique<AuthProvider>(&env.store, fastTiming(), &env.client);
    Callback callback;
    callback.install(*auth); // before the answer comes: the rule still acts at start-up
    QCoro::waitFor(auth->waitUntilInitialised());

    QCOMPARE(auth->isSignedIn(), signedIn);
    QCOMPARE(auth->heartbeatRunning(), signedIn);
    QCOMPARE(env.stored(QStringLiteral("auth_token")).has_value(), tokenKept);
    if (signedIn) {
        QCOMPARE(*auth->token(), token);
        QCOMPARE(ApiEnvelope::textForm(auth->user()->at("email")), kEmail);
    }
    bool failureLogged = false;
    // The failure line is recognised by its prefix only.
    for (const QString& l : log.lines())
        failureLogged |= l.startsWith(QStringLiteral("Auth status check failed: "));
    QCOMPARE(failureLogged, logged);
    // Only the terminated 401 calls the callback during the restore; every other failure ends
    // silently.
    QCOMPARE(callback.messages.size(),
             QTest::currentDataTag() == QByteArray("401 terminated") ? 1 : 0);
    // (QtNetwork sends a request once more when the connection closes before any answer.)
    const auto sent = env.service.requests("GET", path);
    QVERIFY(!sent.isEmpty());
    // Every profile request, including a resent one, carries the stored token as its bearer.
    for (const auto& r : sent)
        QCOMPARE(r.header("Authorization"), "Bearer " + token.toUtf8());
    env.settle(*auth);
}

void TestAuthSession::restoreWithoutStoredToken() {
    Env env;
    // Without a stored token the restore sends no profile request and stays signed out.
    auto auth = env.provider();
    QVERIFY(!auth->isSignedIn());
    QVERIFY(env.service.requests("GET", QStringLiteral("/auth/profile")).isEmpty());
}

// A stored token that could not stand in a header counts as none: nothing is sent with it.
void TestAuthSession::restoreWithAStoredTokenThatIsNoToken() {
    Env env;
    const QString token = env.service.signInElsewhere(kUser, kPassword);
    // The stored token holds CR LF and an extra header line; the test expects it to be discarded
    // rather than sent.
    env.put(QStringLiteral("auth_token"), token + QStringLiteral("\r\nX-Injected: 1"));
    auto auth = env.provider();
    QVERIFY(!auth->isSignedIn());
    QVERIFY(!auth->token());
    // Every request the service saw is checked, so the token could not have gone out on any path.
    for (const auto& r : env.service.requests()) {
        QVERIFY(!r.hasHeader("Authorization"));
        QVERIFY(!r.hasHeader("X-Injected"));
    }
}

// Three late answers to the restore: a refusal, a success naming another user, and a terminated
// 401.
void TestAuthSession::restoreLeavesANewerSignInAlone_data() {
    QTest::addColumn<int>("status");
    QTest::addColumn<QByteArray>("body");
    QTest::newRow("late refusal") << 500 << QByteArray(R"({"success":false})");
    QTest::newRow("late success")
        << 200 << QByteArray(R"({"success":true,"user":{"id":"old","username":"lama"}})");
    QTest::newRow("late terminated") << 401 << sessionEndedBody();
}

// A sign-in made while the restore waited for its answer keeps its token, in memory and stored.
void TestAuthSession::restoreLeavesANewerSignInAlone() {
    QFETCH(int, status);
    QFETCH(QByteArray, body);
    Env env;
    // The stored token is not one the service issued; the scripted answer decides the restore's
    // outcome.
    env.put(QStringLiteral("auth_token"), QStringLiteral("old-token"));
    // The answer is held back for 400 ms and used once, so the login below completes while the
    // restore is still waiting.
    env.service.script("GET", QStringLiteral("/auth/profile"),
                       Reply::answer(status, body).after(400ms).once());
    auto auth = std::make_unique<AuthProvider>(&env.store, AuthTiming(), &env.client);
    Callback callback;
    callback.install(*auth);
    // Waiting for the profile request makes sure the restore is under way before the sign-in
    // starts.
    QVERIFY(env.service.waitForRequests("GET", QStringLiteral("/auth/profile"), 1));
    QVERIFY(QCoro::waitFor(auth->login(kUser, kPassword)).success());
    const QString fresh = *auth->token();
    // Once the restore has finished, the token, the stored token and the user must all still be
    // the ones from the login, and no callback must have run, even for the terminated answer.
    QCoro::waitFor(auth->waitUntilInitialised());
    QCOMPARE(*auth->token(), fresh);
    QCOMPARE(*env.stored(QStringLiteral("auth_token")), fresh);
    QCOMPARE(ApiEnvelope::textForm(auth->user()->at("username")), kUser);
    QVERIFY(callback.messages.isEmpty());
    env.settle(*auth);
}

// ---- heartbeat ----

void TestAuthSession::heartbeatEndsATakenOverSession() {
    Env env;
    auto auth = env.signedIn();
    Callback callback;
    callback.install(*auth);
    // The first heartbeat check is awaited, then any call still under way, so the takeover below
    // is seen by a later tick.
    QVERIFY(env.service.waitForRequests("GET", QStringLiteral("/auth/session-check"), 1));
    QTRY_VERIFY(!test_support::hasCallsUnderWay(env.client));
    QVERIFY(auth->isSignedIn());

    // The service now treats this provider's token as terminated, so the next tick's answer ends
    // the session.
    env.service.signInElsewhere(kUser, kPassword);
    // Polls for up to 3000 ms to allow for at least one tick after the takeover.
    QTRY_VERIFY_WITH_TIMEOUT(!auth->isSignedIn(), 3000);
    QCOMPARE(callback.messages, QStringList{AuthProvider::sessionEndedMessage()});
    QVERIFY(!auth->heartbeatRunning());
    QVERIFY(!auth->user());
    // The stored token is polled rather than checked once, so its deletion has time to complete.
    QTRY_VERIFY(!env.stored(QStringLiteral("auth_token")));

    // Stopped: no further checks (once a check under way has ended).
    QTRY_VERIFY(!test_support::hasCallsUnderWay(env.client));
    // Once no call is under way, the number of checks must not grow over 400 ms, which shows that
    // the heartbeat stopped.
    const auto count = env.service.requests("GET", QStringLiteral("/auth/session-check")).size();
    QTest::qWait(400);
    QCOMPARE(env.service.requests("GET", QStringLiteral("/auth/session-check")).size(), count);
    env.settle(*auth);
}

// Checks that get no answer keep the session, and the ticks keep their rhythm meanwhile.
void TestAuthSession::heartbeatWithoutAnswerKeepsTheSession() {
    Env env;
    auto auth = env.signedIn();
    // Every later check is scripted to get no answer; the log is cleared so that only these checks
    // are counted.
    env.service.script("GET", QStringLiteral("/auth/session-check"), Reply::noAnswer());
    env.service.clearRequests();
    // Four ticks, each with a check that gets no answer.
    QVERIFY(env.service.waitForRequests("GET", QStringLiteral("/auth/session-check"), 4, 20000));
    QVERIFY(auth->isSignedIn());
    QVERIFY(auth->heartbeatRunning());
    env.settle(*auth);
}

// A service that answers every call with a 401 of 300 MB: each answer ends at the answer limit,
// the session rule never reads one (it cannot name a terminated session), the session stays, and
// the process never holds more than a few limits' worth.
void TestAuthSession::hugeUnauthorisedAnswersAreNeverHeld() {
    // residentBytes returns 0 where it cannot read the process's memory; the test is skipped
    // there.
    if (test_support::residentBytes() == 0)
        QSKIP("no /proc on this system");
    Env env;
    // Polled until no call is under way, so no answer from before the script is still arriving.
    auto auth = env.signedIn();
    QTRY_VERIFY(!test_support::hasCallsUnderWay(env.client));
    // The wildcard method and path make every call get a 401 whose body is 300 MB.
    env.service.script("*", QStringLiteral("*"), Reply::oversized(401, qint64(300) * 1024 * 1024));
    env.service.clearRequests();
    test_support::ResidentPeak peak;
    // The refresh fails, but the check still reports alive: the oversized 401 cannot be read, so
    // it never ends the session.
    QVERIFY(!QCoro::waitFor(auth->refreshUser()));
    QVERIFY(QCoro::waitFor(auth->checkSession()));
    // Four heartbeat checks also have to meet the oversized answers before memory is sampled.
    QVERIFY(env.service.waitForRequests("GET", QStringLiteral("/auth/session-check"), 4, 20000));
    QTRY_VERIFY(!test_support::hasCallsUnderWay(env.client));
    peak.sample();
    QVERIFY(auth->isSignedIn());
    QVERIFY(auth->heartbeatRunning());
#if defined(__SANITIZE_ADDRESS__)
    // AddressSanitizer keeps up to 256 MiB of freed memory in quarantine.
    const qint64 room = 384;
#else
    // Allowed growth in MiB. It stays far below a single 300 MB answer, which shows that no answer
    // is ever held whole.
    const qint64 room = 64;
#endif
    QVERIFY2(peak.growthMiB() < room, qPrintable(QString::number(peak.growthMiB())));
    env.settle(*auth);
}

void TestAuthSession::productionIntervals() {
    // The production values: an 8000 ms heartbeat, a session-check deadline below that interval,
    // 15000 ms for links and 30000 ms by default.
    const AuthTiming defaults;
    QCOMPARE(defaults.heartbeatInterval, std::chrono::milliseconds(8000));
    QCOMPARE(defaults.sessionCheckTimeout, service::kSessionCheckTimeout);
    QVERIFY(defaults.sessionCheckTimeout < defaults.heartbeatInterval);
    QVERIFY(service::kSessionCheckTimeout.count() > 0);
    QCOMPARE(service::kLinkTimeout, std::chrono::milliseconds(15000));
    QCOMPARE(service::kDefaultTimeout, std::chrono::milliseconds(30000));
    Env env;
    // A provider signed in with the default timing keeps these intervals and runs its heartbeat.
    auto auth = env.signedIn(AuthTiming());
    QCOMPARE(auth->timing().heartbeatInterval, std::chrono::milliseconds(8000));
    QVERIFY(auth->heartbeatRunning());
    env.settle(*auth);
}

// ---- sign-out ----

void TestAuthSession::logout() {
    Env env;
    auto auth = env.signedIn();
    const QString token = *auth->token();
    int notifications = 0;
    // sessionChanged must fire exactly once for the sign-out.
    connect(auth.get(), &AuthProvider::sessionChanged, this, [&notifications] { ++notifications; });
    QCoro::waitFor(auth->logout());
    QVERIFY(!auth->isSignedIn());
    QVERIFY(!auth->user());
    QVERIFY(!auth->heartbeatRunning());
    // Sign-out also leaves no request notifications behind.
    QVERIFY(auth->requestNotifications().isEmpty());
    QVERIFY(!env.stored(QStringLiteral("auth_token")));
    QCOMPARE(notifications, 1);
    const auto sent = env.service.requests("POST", QStringLiteral("/auth/logout"));
    QCOMPARE(sent.size(), 1);
    // The sign-out call goes out with the old token as bearer, no Content-Type and an empty body,
    // and the service then no longer holds an active token for the account.
    QCOMPARE(sent.first().header("Authorization"), "Bearer " + token.toUtf8());
    QVERIFY(!sent.first().hasHeader("Content-Type"));
    QVERIFY(sent.first().body.isEmpty());
    QVERIFY(env.service.activeToken(kUser).isEmpty());
    // Signed out: a second sign-out sends nothing.
    QCoro::waitFor(auth->logout());
    QCOMPARE(env.service.requests("POST", QStringLiteral("/auth/logout")).size(), 1);
}

void TestAuthSession::logoutWithServiceUnreachable() {
    Env env;
    auto auth = env.signedIn();
    // The connection closes without an answer; the local sign-out must still complete and log the
    // failure.
    env.service.script("POST", QStringLiteral("/auth/logout"), Reply::closeConnection());
    test_support::LogCapture log;
    QCoro::waitFor(auth->logout());
    QVERIFY(!auth->isSignedIn());
    QVERIFY(!env.stored(QStringLiteral("auth_token")));
    bool logged = false;
    for (const QString& l : log.lines())
        logged |= l.startsWith(QStringLiteral("Failed to call logout API: "));
    QVERIFY(logged);
}

// A store that cannot delete the token does not stop the sign-out: the session ends in memory,
// listeners hear of it and the service is told.
void TestAuthSession::logoutWhenTheStoreFails() {
    // Default timing keeps the heartbeat from calling during the test.
    Env env;
    auto auth = env.signedIn(AuthTiming());
    const QString token = *auth->token();
    // The store's folder becomes a plain file, so the store cannot write any more.
    const QString folder = env.home.dataDir();
    QVERIFY(QDir(folder).removeRecursively());
    {
        QFile f(folder);
        QVERIFY(f.open(QIODevice::WriteOnly));
    }
    QVERIFY(test_support::failureOf(env.store.write(QStringLiteral("probe"), QStringLiteral("1"))));

    test_support::LogCapture log;
    int notifications = 0;
    connect(auth.get(), &AuthProvider::sessionChanged, this, [&notifications] { ++notifications; });
    QCoro::waitFor(auth->logout());
    QVERIFY(!auth->isSignedIn());
    // One notification, a logged deletion failure and one sign-out call carrying the old token
    // show that each step still ran.
    QCOMPARE(notifications, 1);
    bool logged = false;
    for (const QString& l : log.lines())
        logged |= l.startsWith(QStringLiteral("Failed to delete stored token: "));
    QVERIFY(logged);
    const auto sent = env.service.requests("POST", QStringLiteral("/auth/logout"));
    QCOMPARE(sent.size(), 1);
    QCOMPARE(sent.first().header("Authorization"), "Bearer " + token.toUtf8());
}

void TestAuthSession::logoutLocallySendsNothing() {
    Env env;
    auto auth = env.signedIn();
    env.service.clearRequests();
    // A local sign-out clears the session and the store but sends no request, so the service keeps
    // the token active.
    QCoro::waitFor(auth->logoutLocally());
    QVERIFY(!auth->isSignedIn());
    QVERIFY(!env.stored(QStringLiteral("auth_token")));
    QVERIFY(env.service.requests("POST", QStringLiteral("/auth/logout")).isEmpty());
    QVERIFY(!env.service.activeToken(kUser).isEmpty());
}

// ---- profile ----

void TestAuthSession::refreshUser() {
    Env env;
    auto auth = env.signedIn(AuthTiming());
    // The account record is changed on the service side only; the refresh has to bring the new
    // full name back.
    env.service.withState([](fake_service::ServiceState& s) {
        s.findAccount(kUser)->fullname = QStringLiteral("Budi S.");
    });
    QVERIFY(QCoro::waitFor(auth->refreshUser()));
    QCOMPARE(ApiEnvelope::textForm(auth->user()->at("fullname")), QStringLiteral("Budi S."));

    test_support::LogCapture log;
    // A malformed answer makes the refresh fail and log, reporting that the answer was not valid
    // JSON.
    env.service.script("GET", QStringLiteral("/auth/profile"), Reply::malformedJson());
    QVERIFY(!QCoro::waitFor(auth->refreshUser()));
    QVERIFY(log.contains(
        QStringLiteral("Failed to refresh user profile: the server's answer is not valid JSON")));
    // A success without a user record also fails, and the user held in memory keeps the last full
    // name.
    env.service.script("GET", QStringLiteral("/auth/profile"),
                       Reply::answer(200, R"({"success":true})"));
    QVERIFY(!QCoro::waitFor(auth->refreshUser()));
    QCOMPARE(ApiEnvelope::textForm(auth->user()->at("fullname")), QStringLiteral("Budi S."));
    env.settle(*auth);
    // After settle the provider is expected to refuse the refresh.
    QVERIFY(!QCoro::waitFor(auth->refreshUser()));
}

void TestAuthSession::updateProfile_data() {
    // kind: 0 the service answers itself, 1 a scripted answer, 2 a closed connection, 3 the
    // session taken over at the service before the update.
    QTest::addColumn<int>(
        "kind"); // 0: the service's own answer, 1: scripted, 2: closed, 3: taken over
    QTest::addColumn<int>("status");
    QTest::addColumn<QByteArray>("body");
    QTest::addColumn<QString>("username");
    QTest::addColumn<bool>("success");
    QTest::addColumn<QString>("message");
    QTest::addColumn<bool>("signedIn");
    QTest::newRow("updated") << 0 << 0 << QByteArray() << "budi2" << true
                             << "Profil berhasil diperbarui" << true;
    // A success without a message gets the default success text.
    QTest::newRow("updated, no message")
        << 1 << 200 << QByteArray(R"({"success":true,"user":{"username":"x"}})") << "x" << true
        << "Profil diperbarui" << true;
    QTest::newRow("refused") << 1 << 409 << QByteArray(R"({"success":false})") << "x" << false
                             << "Gagal memperbarui profil" << true;
    // A success without a readable record keeps the record held (its username unchanged).
    QTest::newRow("updated, without a user")
        << 1 << 200 << QByteArray(R"({"success":true,"message":"Tersimpan"})") << kUser << true
        << "Tersimpan" << true;
    QTest::newRow("updated, user not an object")
        << 1 << 200 << QByteArray(R"({"success":true,"user":"budi2"})") << kUser << true
        << "Profil diperbarui" << true;
    // The service itself refuses an empty username and gives its own message.
    QTest::newRow("refused with message")
        << 0 << 0 << QByteArray() << "" << false << "Username tidak boleh kosong" << true;
    QTest::newRow("not JSON") << 1 << 200 << QByteArray("ok") << "x" << false
                              << "Koneksi jaringan gagal: jawaban server tidak dapat dibaca"
                              << true;
    QTest::newRow("closed")
        << 2 << 0 << QByteArray() << "x" << false
        << "Koneksi jaringan gagal: koneksi terputus sebelum jawaban server lengkap" << true;
    // A takeover ends the session during the update, so the user is signed out afterwards.
    QTest::newRow("taken over") << 3 << 0 << QByteArray() << "x" << false
                                << "Sesi Anda telah berakhir." << false;
}

void TestAuthSession::updateProfile() {
    QFETCH(int, kind);
    QFETCH(int, status);
    QFETCH(QByteArray, body);
    QFETCH(QString, username);
    QFETCH(bool, success);
    QFETCH(QString, message);
    QFETCH(bool, signedIn);
    Env env;
    auto auth = env.signedIn(AuthTiming());
    if (kind == 1)
        env.service.script("PUT", QStringLiteral("/auth/profile"), Reply::answer(status, body));
    else if (kind == 2)
        env.service.script("PUT", QStringLiteral("/auth/profile"), Reply::closeConnection());
    else if (kind == 3)
        env.service.signInElsewhere(kUser, kPassword);
    // Only the username is set; the other fields of the update stay unset.
    AuthProvider::ProfileUpdate changes;
    changes.username = username;
    const AccountResult r = QCoro::waitFor(auth->updateProfile(changes));
    QCOMPARE(r.success(), success);
    // message is matched as a prefix of the result's text.
    QVERIFY2(r.message().startsWith(message), qPrintable(r.message()));
    QCOMPARE(auth->isSignedIn(), signedIn);
    if (signedIn)
        QVERIFY(auth->user());
    // On success the held user takes the username from the answer; on a failure that keeps the
    // session, it still has the old one.
    if (success)
        QCOMPARE(ApiEnvelope::textForm(auth->user()->at("username")), username);
    else if (signedIn)
        QCOMPARE(ApiEnvelope::textForm(auth->user()->at("username")), kUser);
    env.settle(*auth);
    // After settle the update is refused locally, with the not-signed-in text.
    QCOMPARE(QCoro::waitFor(auth->updateProfile(changes)).message(), QStringLiteral("Belum login"));
}

void TestAuthSession::updateProfileSendsOnlyTheGivenFields() {
    Env env;
    auto auth = env.signedIn(AuthTiming());
    // The first update sets one field only; the second sets all four, in a different order from
    // how they are sent.
    AuthProvider::ProfileUpdate one;
    one.fullname = QStringLiteral("Budi Baru");
    QVERIFY(QCoro::waitFor(auth->updateProfile(one)).success());
    AuthProvider::ProfileUpdate all;
    all.fullname = QStringLiteral("F");
    // An empty QString is still set, so it is sent as "", which is different from leaving the
    // field out.
    all.profilePhoto = QString(); // an empty text clears the photo
    all.email = QStringLiteral("baru@example.com");
    all.username = QStringLiteral("budi");
    QVERIFY(QCoro::waitFor(auth->updateProfile(all)).success());
    const auto sent = env.service.requests("PUT", QStringLiteral("/auth/profile"));
    QCOMPARE(sent.size(), 2);
    // Only the fields that were set appear. They are always sent in the order username, email,
    // profilePhoto, fullname, whatever the order of assignment.
    QCOMPARE(sent[0].body, QByteArray(R"({"fullname":"Budi Baru"})"));
    QCOMPARE(
        sent[1].body,
        QByteArray(
            R"({"username":"budi","email":"baru@example.com","profilePhoto":"","fullname":"F"})"));
    QCOMPARE(sent[1].header("Content-Type"), QByteArray("application/json"));
    env.settle(*auth);
}

void TestAuthSession::changePassword_data() {
    // Scripted rows (kind 1) answer with status 400 and the given body; kind 3 ends the session at
    // the service beforehand.
    QTest::addColumn<int>("kind"); // 0: the service, 1: scripted, 2: closed, 3: taken over
    QTest::addColumn<QString>("current");
    QTest::addColumn<QByteArray>("body");
    QTest::addColumn<bool>("success");
    QTest::addColumn<QString>("message");
    QTest::newRow("changed") << 0 << kPassword << QByteArray() << true
                             << "Password berhasil diubah";
    QTest::newRow("wrong current")
        << 0 << "keliru" << QByteArray() << false << "Password saat ini salah";
    // An answer whose success is not a JSON true fails with no message, and its object is returned
    // as it came.
    QTest::newRow("answer unchanged")
        << 1 << kPassword << QByteArray(R"({"extra":1,"success":"yes"})") << false << "";
    // A body that is not JSON, a list and a closed connection all give the connection-failure text
    // and are logged.
    QTest::newRow("not JSON") << 1 << kPassword << QByteArray("oops") << false
                              << "Gagal menghubungi server";
    QTest::newRow("list") << 1 << kPassword << QByteArray("[]") << false
                          << "Gagal menghubungi server";
    QTest::newRow("closed") << 2 << kPassword << QByteArray() << false
                            << "Gagal menghubungi server";
    QTest::newRow("taken over") << 3 << kPassword << QByteArray() << false
                                << "Sesi Anda telah berakhir.";
}

void TestAuthSession::changePassword() {
    QFETCH(int, kind);
    QFETCH(QString, current);
    QFETCH(QByteArray, body);
    QFETCH(bool, success);
    QFETCH(QString, message);
    Env env;
    auto auth = env.signedIn(AuthTiming());
    const QString path = QStringLiteral("/auth/change-password");
    if (kind == 1)
        env.service.script("POST", path, Reply::answer(400, body));
    else if (kind == 2)
        env.service.script("POST", path, Reply::closeConnection());
    else if (kind == 3)
        env.service.signInElsewhere(kUser, kPassword);
    test_support::LogCapture log;
    const AccountResult r =
        QCoro::waitFor(auth->changePassword(current, QStringLiteral("baru12345")));
    QCOMPARE(r.success(), success);
    QCOMPARE(r.message(), message);
    if (QTest::currentDataTag() == QByteArray("answer unchanged"))
        QCOMPARE(QByteArray::fromStdString(boost::json::serialize(r.map())), body);
    bool logged = false;
    for (const QString& l : log.lines())
        logged |= l.startsWith(QStringLiteral("Failed change-password: "));
    // The failure line is logged only when the connection-failure text is returned.
    QCOMPARE(logged, message == QStringLiteral("Gagal menghubungi server"));
    // The service's password changes only on success.
    QCOMPARE(env.service.password(kUser), success ? QStringLiteral("baru12345") : kPassword);
    env.settle(*auth);
    // After settle, the change is refused locally with the not-authenticated text.
    QCOMPARE(QCoro::waitFor(auth->changePassword(kPassword, QStringLiteral("x"))).message(),
             QStringLiteral("Belum terautentikasi"));
}

void TestAuthSession::forgotPassword() {
    Env env;
    // Asking for a password reset needs no session; the request goes out without an Authorization
    // header.
    auto auth = env.provider();
    test_support::LogCapture log;
    const AccountResult r = QCoro::waitFor(auth->forgotPassword(kEmail));
    QVERIFY(r.success());
    // The temporary password in the result is the one the service now holds for the account.
    const QString temp = ApiEnvelope::textForm(r.map().at("tempPassword"));
    QCOMPARE(temp, env.service.password(kUser));
    QVERIFY(!env.service.requests("POST", QStringLiteral("/auth/forgot-password"))
                 .first()
                 .hasHeader("Authorization"));

    const AccountResult unknown =
        QCoro::waitFor(auth->forgotPassword(QStringLiteral("x@example.com")));
    QVERIFY(!unknown.success());
    QCOMPARE(unknown.message(), QStringLiteral("Email tidak terdaftar"));

    // A closed connection gives the connection-failure text.
    env.service.script("POST", QStringLiteral("/auth/forgot-password"), Reply::closeConnection());
    const AccountResult failed = QCoro::waitFor(auth->forgotPassword(kEmail));
    QCOMPARE(failed.message(), QStringLiteral("Gagal menghubungi server"));
    // The temporary password must not appear in any log line, on any path.
    for (const QString& l : log.lines())
        QVERIFY(!l.contains(temp));
    // The temporary password is never stored.
    QVERIFY(!env.stored(QStringLiteral("auth_token")));
}

// No token, password or body ever reaches the debug log, also on the failure paths.
void TestAuthSession::noSecretInTheLog() {
    Env env;
    test_support::LogCapture log;
    // A stored token whose restore gets a malformed answer makes the start-up path log a failure.
    env.put(QStringLiteral("auth_token"), QStringLiteral("stored-secret-token"));
    env.service.script("GET", QStringLiteral("/auth/profile"), Reply::malformedJson());
    auto auth = env.provider();
    // With the scripts cleared, the login reaches the service itself and produces a real token.
    env.service.clearScripts();
    QVERIFY(QCoro::waitFor(auth->login(kUser, kPassword)).success());
    const QString token = *auth->token();
    // Every later call meets a closed connection, so the refresh, the password change and the
    // sign-out each take their failure path.
    env.service.script("*", QStringLiteral("*"), Reply::closeConnection());
    QCoro::waitFor(auth->refreshUser());
    QCoro::waitFor(auth->changePassword(kPassword, QStringLiteral("baru-rahasia")));
    QCoro::waitFor(auth->logout());
    // A non-empty log makes sure the checks below actually inspected lines.
    QVERIFY(!log.lines().isEmpty());
    for (const QString& l : log.lines()) {
        // No line may contain either token, either password, a bearer header or an opening brace,
        // which would show a JSON body.
        QVERIFY2(!l.contains(token) && !l.contains(QStringLiteral("stored-secret-token")) &&
                     !l.contains(kPassword) && !l.contains(QStringLiteral("baru-rahasia")) &&
                     !l.contains(QStringLiteral("Bearer")) && !l.contains(QLatin1Char('{')),
                 qPrintable(l));
    }
}

// Runs the tests without a GUI application. The moc include is needed because the Q_OBJECT class
// is declared in this source file.
QTEST_GUILESS_MAIN(TestAuthSession)
#include "tst_auth_session.moc"
