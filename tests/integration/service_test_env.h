#pragma once

// What the per-test worlds of the holders and screens share: a temporary home, a secure store in
// it, the local service on a free loopback port with one account (budi), and a service client
// pointed at it with a short default deadline.
#include "fake_service.h"
#include "platform/secure_store.h"
#include "service/service_client.h"
#include "test_support.h"

#include <QStringList>

#include <chrono>

namespace service_test {

inline const QString kUser = QStringLiteral("budi");
inline const QString kEmail = QStringLiteral("budi@example.com");
inline const QString kPassword = QStringLiteral("rahasia123");

struct World {
    // The service's catalogue: the regulations of fixtureDirs.
    explicit World(QStringList fixtureDirs = {QStringLiteral(KAVORIND_SERVICE_FIXTURES_DIR)},
                   std::chrono::milliseconds deadline = std::chrono::milliseconds(1500))
        : service(fake_service::ServiceOptions{std::move(fixtureDirs), 0}) {
        client.setDefaultTimeout(deadline);
        service.createAccount(kUser, kEmail, kPassword, QStringLiteral("Budi Santoso"));
    }

    test_support::TempHome home;
    fake_service::FakeService service;
    SecureStore store{SecureStore::Options{home.dataDir(), QStringLiteral("KAVOrind-test"),
                                           SecureStore::KeyService::KeyFileOnly}};
    service::ServiceClient client{service.baseUrl()};
};

} // namespace service_test
