// Runner of the home screen's drawer and account-dialog Qt Quick test: the application's holders
// in a temporary home, talking to the local service, and the singleton "HomeBench" (module
// "HomeDialogsTest") that signs the application's account holder in and out and slows down and
// counts the password changes.
#include "application.h"
#include "fake_service.h"
#include "providers/auth_provider.h"
#include "test_support.h"

#include <QCoro/QCoroTask>
#include <QFontDatabase>
#include <QQmlEngine>
#include <QtQuickTest>

#include <memory>

class HomeBench : public QObject {
    Q_OBJECT
public:
    void setService(fake_service::FakeService* service) { service_ = service; }
    void setAuth(AuthProvider* auth) { auth_ = auth; }

    // Signs the application in as "budi" (over a session an earlier test left); true on success.
    Q_INVOKABLE bool signIn() {
        const AccountResult r = QCoro::waitFor(
            auth_->login(QStringLiteral("budi"), QStringLiteral("rahasia123"), true));
        return r.success();
    }
    Q_INVOKABLE void signOut() { QCoro::waitFor(auth_->logoutLocally()); }
    // The number of sign-out calls the service received.
    Q_INVOKABLE int logoutCalls() const {
        return int(service_->requests("POST", QStringLiteral("/auth/logout")).size());
    }
    // The next password change is answered after ms milliseconds.
    Q_INVOKABLE void delayPasswordChange(int ms) {
        service_->script("POST", QStringLiteral("/auth/change-password"),
                         fake_service::Reply::delayed(std::chrono::milliseconds(ms)).once());
    }
    // The number of password changes the service received.
    Q_INVOKABLE int passwordChangeCalls() const {
        return int(service_->requests("POST", QStringLiteral("/auth/change-password")).size());
    }

private:
    fake_service::FakeService* service_ = nullptr;
    AuthProvider* auth_ = nullptr;
};

class Setup : public QObject {
    Q_OBJECT
public slots:
    void qmlEngineAvailable(QQmlEngine* engine) {
        // The service needs the application, which exists from here on; the address must be set
        // before the account holder is first looked up.
        service_ = std::make_unique<fake_service::FakeService>(fake_service::ServiceOptions());
        service_->createAccount(QStringLiteral("budi"), QStringLiteral("budi@example.com"),
                                QStringLiteral("rahasia123"), QStringLiteral("Budi Santoso"));
        qputenv("KAVORIND_API_BASE_URL", service_->baseUrl().toUtf8());
        bench_.setService(service_.get());
        if (!app_)
            app_ = std::make_unique<test_support::TestApplication>();
        (*app_)->provideTo(engine);
        bench_.setAuth(&(*app_)->auth());
        QFontDatabase::addApplicationFont(QStringLiteral(":/fonts/MaterialIcons-Regular.ttf"));
        engine->addImportPath(QStringLiteral("qrc:/qt/qml"));
        qmlRegisterSingletonInstance("HomeDialogsTest", 1, 0, "HomeBench", &bench_);
    }
    // While the application object still exists: background work ends in its event loop.
    void cleanupTestCase() {
        QCoro::waitFor((*app_)->auth().logoutLocally());
        app_.reset();
        bench_.setService(nullptr);
        service_.reset();
    }

private:
    test_support::TempHome home_;
    std::unique_ptr<fake_service::FakeService> service_;
    std::unique_ptr<test_support::TestApplication> app_;
    HomeBench bench_;
};

QUICK_TEST_MAIN_WITH_SETUP(kavorind_home_dialogs, Setup)

#include "home_dialogs_test_main.moc"
