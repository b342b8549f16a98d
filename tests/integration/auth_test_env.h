#pragma once

// A per-test world for the account holder: a temporary home, a secure store in it, the local
// service on a free loopback port with the service's sample regulations, and a service client
// pointed at it with a short default deadline.
#include "fake_service.h"
#include "platform/secure_store.h"
#include "providers/auth_provider.h"
#include "service/service_client.h"
#include "test_support.h"

#include <QCoro/QCoroTask>
#include <QEventLoop>
#include <QTimer>

#include <chrono>
#include <memory>

namespace auth_test {

using namespace std::chrono_literals;

inline const QString kUser = QStringLiteral("budi");
inline const QString kEmail = QStringLiteral("budi@example.com");
inline const QString kPassword = QStringLiteral("rahasia123");

// Runs the event loop for ms milliseconds.
inline void spin(int ms) {
    QEventLoop loop;
    QTimer::singleShot(ms, &loop, &QEventLoop::quit);
    loop.exec();
}

// Intervals short enough for tests: a 120 ms heartbeat with a 90 ms check deadline.
inline AuthTiming fastTiming() {
    AuthTiming t;
    t.heartbeatInterval = 120ms;
    t.sessionCheckTimeout = 90ms;
    return t;
}

struct Env {
    test_support::TempHome home;
    fake_service::FakeService service{
        fake_service::ServiceOptions{{QStringLiteral(KAVORIND_SERVICE_FIXTURES_DIR)}, 0}};
    SecureStore store{SecureStore::Options{home.dataDir(), QStringLiteral("KAVOrind-test"),
                                           SecureStore::KeyService::KeyFileOnly}};
    service::ServiceClient client{service.baseUrl()};

    Env() {
        client.setDefaultTimeout(1500ms);
        service.createAccount(kUser, kEmail, kPassword, QStringLiteral("Budi Santoso"));
    }

    // A holder on this world; returns once its start-up (restore and first log upload) ended.
    std::unique_ptr<AuthProvider> provider(AuthTiming timing = fastTiming()) {
        auto p = std::make_unique<AuthProvider>(&store, timing, &client);
        QCoro::waitFor(p->waitUntilInitialised());
        return p;
    }

    // A holder that is signed in as budi.
    std::unique_ptr<AuthProvider> signedIn(AuthTiming timing = fastTiming()) {
        auto p = provider(timing);
        const AccountResult r = QCoro::waitFor(p->login(kUser, kPassword));
        if (!r.success())
            qFatal("sign-in failed: %s", qPrintable(r.message()));
        return p;
    }

    std::optional<QString> stored(const QString& key) { return QCoro::waitFor(store.read(key)); }
    void put(const QString& key, const QString& value) { QCoro::waitFor(store.write(key, value)); }

    // Ends the holder's heartbeat and lets checks under way finish before it is destroyed (with
    // the application's 8-second period no check has started in a test this short).
    void settle(AuthProvider& p) {
        QCoro::waitFor(p.logoutLocally());
        if (p.timing().heartbeatInterval < std::chrono::seconds(1))
            spin(int(p.timing().sessionCheckTimeout.count()) + 100);
    }
};

} // namespace auth_test
