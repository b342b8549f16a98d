#pragma once

// A per-test world for the account holder: the shared service world (service_test_env.h) with the
// service's sample regulations.
#include "providers/auth_provider.h"
#include "service_test_env.h"
#include "utils/async.h"

#include <QCoro/QCoroTask>
#include <QTest>

#include <chrono>
#include <memory>

namespace auth_test {

using namespace std::chrono_literals;

using service_test::kEmail;
using service_test::kPassword;
using service_test::kUser;
using test_support::spin;

// Intervals short enough for tests: a 120 ms heartbeat with a 90 ms check deadline.
inline AuthTiming fastTiming() {
    AuthTiming t;
    t.heartbeatInterval = 120ms;
    t.sessionCheckTimeout = 90ms;
    return t;
}

struct Env : service_test::World {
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

    // Ends the holder's heartbeat and lets the work under way (session checks, log uploads) end
    // before it is destroyed.
    void settle(AuthProvider& p) {
        QCoro::waitFor(p.logoutLocally());
        QTRY_COMPARE_WITH_TIMEOUT(async::runningDetached(), 0, 10000);
    }
};

} // namespace auth_test
