// Every account operation against every kind of malformed answer: each ends in its failure result
// or message, never a crash or a hang, and leaves the session as it was.
#include "auth_test_env.h"
#include "utils/failure_text.h"

#include <QElapsedTimer>
#include <QtTest>

using namespace auth_test;
using fake_service::Reply;

namespace {

// One of the texts a user reads for a call that got no usable answer.
bool failureIsIndonesian(const QString& text) {
    // Matches the whole remaining text exactly against four texts: not JSON, connection closed, no
    // answer within 300 ms, and too large for service::kAnswerLimit. The 300 ms must equal the
    // default timeout set in everyOperation; any other duration, or any other failure text, fails
    // the check.
    return QStringList{failure_text::notJson(), failure_text::connectionClosed(),
                       failure_text::noAnswerInTime(std::chrono::milliseconds(300)),
                       failure_text::answerTooLarge(service::kAnswerLimit)}
        .contains(text);
}

// Each kind of malformed answer the fake service can be told to give. everyOperation_data pairs
// every kind with every operation, passes it through the data table as an int, and everyOperation
// turns it back with Bad(bad).
enum class Bad { notJson, list, successAsText, emptyBody, stalled, closed, cutShort, huge401 };

// Builds the scripted reply for one kind of bad answer. status is the operation's success status,
// so most bad bodies arrive under a status that would otherwise mean success; stalled and closed
// take no status, and huge401 always uses 401.
Reply replyFor(Bad bad, int status) {
    switch (bad) {
    case Bad::notJson:
        return Reply::answer(status, "<html><body>Bad Gateway</body></html>");
    case Bad::list:
        // Valid JSON, but the top level is an array, not an object, even though its one element
        // looks like a successful answer.
        return Reply::answer(status, R"([{"success":true,"token":"t"}])");
    case Bad::successAsText:
        // success is the text "true", not a boolean. The expected outcomes show this is never
        // taken as success, yet for changePassword and forgotPassword the message "ok" still
        // reaches the caller.
        return Reply::answer(status, R"({"success":"true","token":"t","user":{},"message":"ok"})");
    case Bad::emptyBody:
        return Reply::answer(status, QByteArray());
    case Bad::stalled:
        // The service never answers, so only the 300 ms client or session-check timeout can end
        // the call; the 3000 ms bound in everyOperation catches a hang.
        return Reply::noAnswer();
    case Bad::closed:
        return Reply::closeConnection();
    case Bad::cutShort:
        return Reply::truncated(status, R"({"success":true,"token":"t","user":{"id":"u"}})");
    case Bad::huge401:
        // Past the answer limit, as any other answer (the session rule never reads it).
        return Reply::oversized(401, qint64(64) * 1024 * 1024);
    }
    // Every enumerator returns inside the switch, so this default Reply is reached only for an int
    // outside the enum.
    return Reply();
}

// One row per account operation. name picks the branch in run and the expected outcome; method and
// path pick which request the fake service answers badly; needsSession decides whether the
// provider starts signed in.
struct Operation {
    const char* name;
    const char* method;
    const char* path;
    int status; // the status a success would have
    // When true, the provider is signed in first, so the operation has a token to send and the
    // token check afterwards compares a real token.
    bool needsSession;
};

// Nine operations times eight kinds gives 72 rows. updateProfile (PUT) and refreshUser (GET) share
// /auth/profile, so the method alone keeps their scripts apart.
const Operation kOperations[] = {
    {"register", "POST", "/auth/register", 201, false},
    {"updateProfile", "PUT", "/auth/profile", 200, true},
    {"changePassword", "POST", "/auth/change-password", 200, true},
    {"forgotPassword", "POST", "/auth/forgot-password", 200, false},
    {"requestRegulation", "POST", "/regulations/request", 201, false},
    {"refreshUser", "GET", "/auth/profile", 200, true},
    {"checkSession", "GET", "/auth/session-check", 200, true},
    {"markRequestNotified", "POST", "/regulations/requests/mark-notified", 200, true},
    {"logout", "POST", "/auth/logout", 200, true},
};

// What the operation gives back, as text.
QString run(AuthProvider& auth, const QString& name) {
    // Turns each result into a text that is compared by prefix with the expected column.
    // QCoro::waitFor blocks until the coroutine ends, which is what lets the clock in
    // everyOperation detect a hang.
    if (name == QLatin1String("register"))
        return QCoro::waitFor(auth.registerAccount(
                                  QStringLiteral("sari"), QStringLiteral("sari@example.com"),
                                  QStringLiteral("rahasia1"), QString(), QString(), QString()))
            .message();
    if (name == QLatin1String("updateProfile")) {
        AuthProvider::ProfileUpdate u;
        u.fullname = QStringLiteral("Baru");
        return QCoro::waitFor(auth.updateProfile(u)).message();
    }
    if (name == QLatin1String("changePassword")) {
        const AccountResult r =
            QCoro::waitFor(auth.changePassword(kPassword, QStringLiteral("baru123")));
        // Success becomes the literal "success", so an answer wrongly accepted as success fails
        // the prefix comparison. A failure returns its message, and for successAsText that message
        // is "ok".
        return r.success() ? QStringLiteral("success") : r.message();
    }
    if (name == QLatin1String("forgotPassword")) {
        const AccountResult r = QCoro::waitFor(auth.forgotPassword(kEmail));
        return r.success() ? QStringLiteral("success") : r.message();
    }
    if (name == QLatin1String("requestRegulation"))
        return QCoro::waitFor(auth.requestRegulation(QStringLiteral("PP"), QString())).message();
    if (name == QLatin1String("refreshUser"))
        return QCoro::waitFor(auth.refreshUser()) ? QStringLiteral("true")
                                                  : QStringLiteral("false");
    if (name == QLatin1String("checkSession"))
        return QCoro::waitFor(auth.checkSession()) ? QStringLiteral("true")
                                                   : QStringLiteral("false");
    if (name == QLatin1String("markRequestNotified")) {
        // The call yields nothing to inspect; "done" only shows that it returned.
        QCoro::waitFor(auth.markRequestNotified(QStringLiteral("r1"), QStringLiteral("selesai")));
        return QStringLiteral("done");
    }
    // Every name not matched above is logout. Its outcome is read afterwards from isSignedIn, not
    // from the call, and every bad answer must still leave it signed out.
    QCoro::waitFor(auth.logout());
    return auth.isSignedIn() ? QStringLiteral("signed in") : QStringLiteral("signed out");
}

} // namespace

class TestBadAnswers : public QObject {
    Q_OBJECT
private slots:
    void everyOperation_data();
    void everyOperation();
};

void TestBadAnswers::everyOperation_data() {
    QTest::addColumn<QString>("operation");
    QTest::addColumn<int>("bad");
    QTest::addColumn<QString>("expected"); // the outcome, or its beginning
    const std::pair<Bad, const char*> kinds[] = {
        {Bad::notJson, "not JSON"},
        {Bad::list, "JSON list"},
        {Bad::successAsText, "success as text"},
        {Bad::emptyBody, "empty body"},
        {Bad::stalled, "stalled"},
        {Bad::closed, "closed"},
        {Bad::cutShort, "cut short"},
        {Bad::huge401, "a 401 of 64 MB"},
    };
    for (const Operation& op : kOperations) {
        for (const auto& [bad, label] : kinds) {
            const QString name = QLatin1String(op.name);
            QString expected;
            // A prefix ending in ": " makes everyOperation check the rest with
            // failureIsIndonesian; requestRegulation below works the same way.
            if (name == QLatin1String("register") || name == QLatin1String("updateProfile"))
                // The failure's own Indonesian text follows (failureIsIndonesian).
                expected = QStringLiteral("Koneksi jaringan gagal: ");
            else if (name == QLatin1String("changePassword") ||
                     name == QLatin1String("forgotPassword"))
                // An object is handed back as it came; "success" as a text is no success.
                expected = bad == Bad::successAsText ? QStringLiteral("ok")
                                                     : QStringLiteral("Gagal menghubungi server");
            else if (name == QLatin1String("requestRegulation"))
                expected = QStringLiteral("Koneksi bermasalah: ");
            else if (name == QLatin1String("refreshUser"))
                expected = QStringLiteral("false");
            else if (name == QLatin1String("checkSession"))
                // Only the status counts; no answer keeps the session alive.
                expected = QStringLiteral("true");
            else if (name == QLatin1String("markRequestNotified"))
                expected = QStringLiteral("done");
            else
                expected = QStringLiteral("signed out");
            // Rows are named like "logout, stalled"; bad goes in as an int to match its column.
            QTest::addRow("%s, %s", op.name, label) << name << int(bad) << expected;
        }
    }
}

void TestBadAnswers::everyOperation() {
    QFETCH(QString, operation);
    QFETCH(int, bad);
    QFETCH(QString, expected);
    // Operation names are unique, so at most one entry matches; QVERIFY then rejects a name
    // missing from kOperations.
    const Operation* op = nullptr;
    for (const Operation& o : kOperations)
        if (operation == QLatin1String(o.name))
            op = &o;
    QVERIFY(op);

    Env env;
    // Must stay at 300 ms, the value failureIsIndonesian expects in the no-answer text.
    env.client.setDefaultTimeout(300ms);
    AuthTiming timing;
    // checkSession has its own deadline, so it is also set to 300 ms; otherwise a stalled session
    // check could outlast the 3000 ms bound.
    timing.sessionCheckTimeout = 300ms;
    auto auth = op->needsSession ? env.signedIn(timing) : env.provider(timing);
    // value_or maps a signed-out provider to an empty text, so before and after compare even when
    // there is no token.
    const QString tokenBefore = auth->token().value_or(QString());
    // Scripted after the provider is built, so any requests made while signing in get ordinary
    // answers. Only this method and path gets the bad reply.
    env.service.script(op->method, QLatin1String(op->path), replyFor(Bad(bad), op->status));

    QElapsedTimer clock;
    clock.start();
    const QString outcome = run(*auth, operation);
    // 3000 ms is ten times the 300 ms timeouts, leaving room for slow runs while still catching a
    // call that never ends.
    QVERIFY2(clock.elapsed() < 3000, "the operation hung");
    QVERIFY2(outcome.startsWith(expected), qPrintable(outcome));
    // Strips the prefix and checks the rest. For example, "Koneksi bermasalah: " is 20 characters,
    // so mid(20) must be exactly one of the four failure texts.
    if (expected.endsWith(QLatin1String(": ")))
        QVERIFY2(failureIsIndonesian(outcome.mid(expected.size())), qPrintable(outcome));
    // Nothing was signed in or out by a bad answer (except by the sign-out itself).
    if (operation != QLatin1String("logout"))
        QCOMPARE(auth->token().value_or(QString()), tokenBefore);
    env.settle(*auth);
}

QTEST_GUILESS_MAIN(TestBadAnswers)
#include "tst_bad_answers.moc"
