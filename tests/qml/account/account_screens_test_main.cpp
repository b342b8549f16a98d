// Runner of the Qt Quick tests of the activity log, support reports and regulation request
// screens. The screens run on the application's own account holder, pointed at a local service
// started here; the singleton "AccountBench" (module "AccountTest") signs that holder in and out,
// scripts the service's answers and counts the requests it received.
#include "application.h"
#include "fake_service.h"
#include "providers/auth_provider.h"
#include "test_support.h"
#include "utils/json_text.h"

#include <QFontDatabase>
#include <QQmlEngine>
#include <QtQuickTest>

#include <chrono>
#include <memory>

namespace {

const QString kUser = QStringLiteral("sari");
const QString kPassword = QStringLiteral("rahasia123");

} // namespace

class AccountBench : public QObject {
    Q_OBJECT
public:
    void setAuth(AuthProvider* auth) { auth_ = auth; }
    void stop() { service_.reset(); }
    void start() {
        if (service_)
            return;
        service_ = std::make_unique<fake_service::FakeService>(
            fake_service::ServiceOptions{{QStringLiteral(KAVORIND_SERVICE_FIXTURES_DIR)}, 0});
        qputenv("KAVORIND_API_BASE_URL", service_->baseUrl().toUtf8());
        service_->createAccount(kUser, QStringLiteral("sari@example.com"), kPassword,
                                QStringLiteral("Sari Dewi"));
    }

    Q_INVOKABLE bool signIn() {
        AuthProvider* auth = auth_;
        QCoro::waitFor(auth->waitUntilInitialised());
        // Forced: signing out here ends the session only locally, so the service still holds it.
        return QCoro::waitFor(auth->login(kUser, kPassword, true)).success();
    }
    Q_INVOKABLE void signOut() { QCoro::waitFor(auth_->logoutLocally()); }

    // The next answers of a route: status and JSON body, after delayMs.
    Q_INVOKABLE void script(const QString& method, const QString& path, int status,
                            const QString& json, int delayMs = 0) {
        json_text::ParseError ec;
        const boost::json::value body = json_text::parse(json, ec);
        if (ec)
            qFatal("bad script body: %s", qPrintable(json));
        service_->script(
            method.toUtf8(), path,
            fake_service::Reply::json(status, body).after(std::chrono::milliseconds(delayMs)));
    }
    // The in-memory answers of a route, after delayMs.
    Q_INVOKABLE void delay(const QString& method, const QString& path, int delayMs) {
        service_->script(method.toUtf8(), path,
                         fake_service::Reply::delayed(std::chrono::milliseconds(delayMs)));
    }
    Q_INVOKABLE void clearScripts() { service_->clearScripts(); }
    Q_INVOKABLE int requestCount(const QString& method, const QString& path) const {
        return int(service_->requests(method.toUtf8(), path).size());
    }
    // The JSON body of the last request of a route, as text.
    Q_INVOKABLE QString lastBody(const QString& method, const QString& path) const {
        const auto sent = service_->requests(method.toUtf8(), path);
        return sent.isEmpty() ? QString() : QString::fromUtf8(sent.last().body);
    }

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
        QFontDatabase::addApplicationFont(QStringLiteral(":/fonts/MaterialIcons-Regular.ttf"));
        engine->addImportPath(QStringLiteral("qrc:/qt/qml"));
        qmlRegisterSingletonInstance("AccountTest", 1, 0, "AccountBench", &bench_);
    }

    // While the application object still exists: background work ends in its event loop.
    void cleanupTestCase() {
        app_.reset();
        bench_.stop();
    }

private:
    // The secure store and the settings live in a folder of the test's own.
    test_support::TempHome home_;
    std::unique_ptr<test_support::TestApplication> app_;
    AccountBench bench_;
};

QUICK_TEST_MAIN_WITH_SETUP(kavorind_account_screens, Setup)

#include "account_screens_test_main.moc"
