// The application root and the account holder of the running application: the session-ended
// dialog driven by the holder's callback, and the session check on return to the foreground.
#include "fake_service.h"

#include "application.h"
#include "my_app_state.h"
#include "navigator.h"
#include "providers/auth_provider.h"
#include "test_support.h"

#include <QCoro/QCoroTask>
#include <QSignalSpy>
#include <QtTest>

#include <memory>

namespace {

const QString kUser = QStringLiteral("rina");
const QString kPassword = QStringLiteral("rahasia123");

} // namespace

// Stands in for the root's stack of pages.
class TestRootSession : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void cleanupTestCase();
    void sessionEndedDialog();
    void resumeCheck();

private:
    void signInHere();
    void endSessionFromElsewhere();

    std::unique_ptr<test_support::TempHome> home_;
    std::unique_ptr<test_support::TestApplication> app_;
    std::unique_ptr<fake_service::FakeService> service_;
    std::unique_ptr<test_support::PageRecord> host_;
};

void TestRootSession::initTestCase() {
    home_ = std::make_unique<test_support::TempHome>();
    app_ = std::make_unique<test_support::TestApplication>();
    service_ = std::make_unique<fake_service::FakeService>();
    qputenv("KAVORIND_API_BASE_URL", service_->baseUrl().toUtf8());
    service_->createAccount(kUser, QStringLiteral("rina@example.com"), kPassword);
    QCoro::waitFor((*app_)->auth().waitUntilInitialised());
    host_ = std::make_unique<test_support::PageRecord>(&(*app_)->navigator());
}

void TestRootSession::cleanupTestCase() {
    QCoro::waitFor((*app_)->auth().logoutLocally());
    host_.reset();
}

void TestRootSession::signInHere() {
    const AccountResult r = QCoro::waitFor((*app_)->auth().login(kUser, kPassword, true));
    QVERIFY2(r.success(), qPrintable(r.message()));
}

void TestRootSession::endSessionFromElsewhere() {
    QVERIFY(!service_->signInElsewhere(kUser, kPassword).isEmpty());
    QCoro::waitFor((*app_)->auth().checkSession());
    QVERIFY(!(*app_)->auth().isSignedIn());
}

void TestRootSession::sessionEndedDialog() {
    AuthProvider* auth = (&(*app_)->auth());
    MyAppState root(&(*app_)->auth(), &(*app_)->navigator());
    QSignalSpy opened(&root, &MyAppState::openSessionDialog);

    // Before the callback is installed (before the first frame) an ended session shows nothing.
    signInHere();
    endSessionFromElsewhere();
    QCOMPARE(opened.count(), 0);

    root.installSessionCallback();
    QVERIFY(auth->hasOnSessionTerminated());
    signInHere();
    endSessionFromElsewhere();
    QCOMPARE(opened.count(), 1);
    QCOMPARE(opened.at(0).at(0).toString(), QStringLiteral("Sesi Telah Berakhir"));
    QCOMPARE(opened.at(0).at(1).toString(),
             AuthProvider::sessionEndedMessage() +
                 QStringLiteral("\n\nUntuk menjaga privasi dan integritas data, satu akun hanya "
                                "dapat aktif pada 1 perangkat dalam 1 waktu."));
    QVERIFY(root.dialogShowing());

    // A second end while the dialog is open shows no second dialog.
    signInHere();
    endSessionFromElsewhere();
    QCOMPARE(opened.count(), 1);

    // "Masuk Kembali" closes it and opens the sign-in above the first page.
    root.signInAgain();
    QVERIFY(!root.dialogShowing());
    QVERIFY(host_->pushed.last().startsWith(QStringLiteral("above first: ")));
    signInHere();
    endSessionFromElsewhere();
    QCOMPARE(opened.count(), 2);
    root.dialogClosed();
}

void TestRootSession::resumeCheck() {
    AuthProvider* auth = (&(*app_)->auth());
    MyAppState root(&(*app_)->auth(), &(*app_)->navigator());
    QSignalSpy started(&root, &MyAppState::sessionCheckStarted);
    const QString check = QStringLiteral("/auth/session-check");
    root.didChangeAppLifecycleState(Qt::ApplicationActive);

    // Signed out: returning to the foreground sends nothing.
    QVERIFY(!auth->isSignedIn());
    service_->clearRequests();
    root.didChangeAppLifecycleState(Qt::ApplicationInactive);
    root.didChangeAppLifecycleState(Qt::ApplicationActive);
    QTest::qWait(100);
    QCOMPARE(started.count(), 0);
    QVERIFY(service_->requests("GET", check).isEmpty());

    // Signed in: one session check per return.
    signInHere();
    root.didChangeAppLifecycleState(Qt::ApplicationInactive);
    root.didChangeAppLifecycleState(Qt::ApplicationActive);
    QCOMPARE(started.count(), 1);
    QVERIFY(service_->waitForRequests("GET", check, 1));
    QTest::qWait(100);
    QCOMPARE(service_->requests("GET", check).size(), 1);
    QCOMPARE(service_->requests("GET", check).first().header("Authorization"),
             "Bearer " + auth->token()->toUtf8());
    // Staying active (no return) checks nothing more.
    root.didChangeAppLifecycleState(Qt::ApplicationActive);
    QCOMPARE(started.count(), 1);
}

QTEST_MAIN(TestRootSession)
#include "tst_root_session.moc"
