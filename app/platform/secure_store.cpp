// Temporary in-memory store until the encrypted file store lands.
#include "platform/secure_store.h"

#include "platform/directories.h"

#include <QHash>

struct SecureStore::Impl {
    Options options;
    QHash<QString, QString> values;
};

SecureStore::SecureStore(Options options, QObject* parent)
    : QObject(parent)
    , d(std::make_unique<Impl>()) {
    d->options = std::move(options);
}

SecureStore::~SecureStore() = default;

SecureStore& SecureStore::instance() {
    static SecureStore* store = new SecureStore(Options{directories::appDataDir()});
    return *store;
}

QCoro::Task<std::optional<QString>> SecureStore::read(QString key) {
    auto it = d->values.constFind(key);
    if (it == d->values.constEnd())
        co_return std::nullopt;
    co_return *it;
}

QCoro::Task<void> SecureStore::write(QString key, QString value) {
    d->values.insert(key, value);
    co_return;
}

QCoro::Task<void> SecureStore::remove(QString key) {
    d->values.remove(key);
    co_return;
}
