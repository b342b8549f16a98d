#include "providers/push_message_handler.h"

#include "providers/database_provider.h"

#include <memory>

QCoro::Task<void> pushMessageBackgroundHandler(QVariantMap data, SecureStore* store,
                                               QString documentsDir) {
    const QVariant action = data.value(QStringLiteral("action"));
    const QVariant id = data.value(QStringLiteral("regulationId"));
    if (action.typeId() != QMetaType::QString ||
        action.toString() != QLatin1String("DELETE_LOCAL_LAW") || !id.isValid())
        co_return;
    if (id.typeId() != QMetaType::QString)
        co_return; // not a text: the failure is swallowed
    // A fresh store, which starts its own initialisation and is kept until all of its work has
    // ended.
    std::unique_ptr<DatabaseProvider> database;
    try {
        database = std::make_unique<DatabaseProvider>(store, std::move(documentsDir));
        co_await database->deleteRegulation(id.toString());
    } catch (...) {
        // Swallowed: the handler has no one to tell.
    }
    if (database)
        co_await database->waitUntilIdle();
}
