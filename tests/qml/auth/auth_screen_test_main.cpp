// Runner of the sign-in screen's Qt Quick test. The local service runs with the account "budi"
// and the application's service address points at it; the application's secure store lives in a
// temporary home. The singleton "AuthBench" (module "AuthTest") lets the test look at the service
// and sign the application out between cases.
#include "application.h"
#include "fake_service.h"
#include "providers/auth_provider.h"
#include "test_support.h"

#include <QFontDatabase>
#include <QQmlEngine>
#include <QtQuickTest>

#include <memory>

class AuthBench : public QObject {
    Q_OBJECT
public:
    void setAuth(AuthProvider* auth) { auth_ = auth; }
    void stop() { service_.reset(); }
    void start() {
        if (service_)
            return;
        service_ = std::make_unique<fake_service::FakeService>();
        qputenv("KAVORIND_API_BASE_URL", service_->baseUrl().toUtf8());
        service_->createAccount(QStringLiteral("budi"), QStringLiteral("budi@example.com"),
                                QStringLiteral("rahasia123"), QStringLiteral("Budi Santoso"));
    }

    // The number of sign-in requests received, and whether the last one was forced.
    Q_INVOKABLE int loginCount() const {
        return int(service_->requests("POST", QStringLiteral("/auth/login")).size());
    }
    Q_INVOKABLE bool lastLoginForced() const {
        const auto logins = service_->requests("POST", QStringLiteral("/auth/login"));
        if (logins.isEmpty())
            return false;
        const boost::json::value body = logins.last().json();
        const boost::json::value* force =
            body.is_object() ? body.as_object().if_contains("force") : nullptr;
        return force && force->is_bool() && force->get_bool();
    }
    // Gives budi back the password the other cases sign in with.
    Q_INVOKABLE void restorePassword() {
        service_->withState([](fake_service::ServiceState& state) {
            if (fake_service::ServiceState::Account* a = state.findAccount(QStringLiteral("budi")))
                a->password = QStringLiteral("rahasia123");
        });
    }
    // Signs in as another device would.
    Q_INVOKABLE void signInElsewhere() {
        service_->signInElsewhere(QStringLiteral("budi"), QStringLiteral("rahasia123"));
    }
    // Signs the application out (on the service too, so that the next sign-in is not refused as
    // a session on another device).
    Q_INVOKABLE void signOutHere() { QCoro::waitFor(auth_->logout()); }

private:
    std::unique_ptr<fake_service::FakeService> service_;
    AuthProvider* auth_ = nullptr;
};

class Setup : public QObject {
    Q_OBJECT
public slots:
    void qmlEngineAvailable(QQmlEngine* engine) {
        bench_.start();
        if (!app_)
            app_ = std::make_unique<test_support::TestApplication>();
        (*app_)->provideTo(engine);
        bench_.setAuth(&(*app_)->auth());
        QCoro::waitFor((*app_)->auth().waitUntilInitialised());
        QFontDatabase::addApplicationFont(QStringLiteral(":/fonts/MaterialIcons-Regular.ttf"));
        engine->addImportPath(QStringLiteral("qrc:/qt/qml"));
        qmlRegisterSingletonInstance("AuthTest", 1, 0, "AuthBench", &bench_);
    }
    // While the application object still exists: background work ends in its event loop.
    void cleanupTestCase() {
        bench_.signOutHere();
        app_.reset();
        bench_.stop();
    }

private:
    test_support::TempHome home_;
    std::unique_ptr<test_support::TestApplication> app_;
    AuthBench bench_;
};

QUICK_TEST_MAIN_WITH_SETUP(kavorind_auth_screen, Setup)

#include "auth_screen_test_main.moc"
