#include "utils/notification_helper.h"

#include "navigator.h"
#include "platform/directories.h"
#include "platform/secure_store.h"
#include "providers/database_provider.h"

#include <QCoreApplication>

#include <memory>

Navigator* NotificationHelper::navigatorKey() {
    static Navigator* key = [] {
        auto* n = new Navigator();
        if (QCoreApplication::instance())
            n->setParent(QCoreApplication::instance());
        return n;
    }();
    return key;
}

QCoro::Task<void> NotificationHelper::setSubscription(QVariant) {
    co_return;
}

QCoro::Task<void> pushMessageBackgroundHandler(QVariantMap data) {
    const QVariant action = data.value(QStringLiteral("action"));
    const QVariant id = data.value(QStringLiteral("regulationId"));
    if (action.typeId() != QMetaType::QString ||
        action.toString() != QLatin1String("DELETE_LOCAL_LAW") || !id.isValid())
        co_return;
    if (id.typeId() != QMetaType::QString)
        co_return; // not a text: the failure is swallowed
    // A fresh store on the application's secure store and documents folder; it starts its own
    // initialisation and is kept until all of its work has ended.
    std::unique_ptr<DatabaseProvider> store;
    try {
        store = std::make_unique<DatabaseProvider>(&SecureStore::instance(),
                                                   directories::documentsDir());
        co_await store->deleteRegulation(id.toString());
    } catch (...) {
        // Swallowed: the handler has no one to tell.
    }
    if (store)
        co_await store->waitUntilIdle();
}
