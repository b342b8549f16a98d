// Runner of the home screen's drawer and account-dialog Qt Quick test: the application's holders
// in a temporary home, talking to the local service, and the singleton "HomeBench" (module
// "HomeDialogsTest") that signs the application's account holder in and out.
#include "app_state.h"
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

    // Signs the application in as "budi" (over a session an earlier test left); true on success.
    Q_INVOKABLE bool signIn() {
        const AccountResult r = QCoro::waitFor(AppState::get<AuthProvider>()->login(
            QStringLiteral("budi"), QStringLiteral("rahasia123"), true));
        return r.success();
    }
    Q_INVOKABLE void signOut() { QCoro::waitFor(AppState::get<AuthProvider>()->logoutLocally()); }
    // The number of sign-out calls the service received.
    Q_INVOKABLE int logoutCalls() const {
        return int(service_->requests("POST", QStringLiteral("/auth/logout")).size());
    }

private:
    fake_service::FakeService* service_ = nullptr;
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
        (void)AppState::has<QObject>();
        QFontDatabase::addApplicationFont(QStringLiteral(":/fonts/MaterialIcons-Regular.ttf"));
        engine->addImportPath(QStringLiteral("qrc:/qt/qml"));
        qmlRegisterSingletonInstance("HomeDialogsTest", 1, 0, "HomeBench", &bench_);
    }
    void cleanupTestCase() { QCoro::waitFor(AppState::get<AuthProvider>()->logoutLocally()); }

private:
    test_support::TempHome home_;
    std::unique_ptr<fake_service::FakeService> service_;
    HomeBench bench_;
};

QUICK_TEST_MAIN_WITH_SETUP(kavorind_home_dialogs, Setup)

#include "home_dialogs_test_main.moc"
