#include "providers/content_pass_phrase.h"

#include "platform/secure_store.h"

#include <QByteArray>
#include <QHash>
#include <QMetaObject>

#include <openssl/rand.h>

#include <coroutine>
#include <exception>
#include <memory>
#include <optional>
#include <stdexcept>
#include <vector>

namespace {

// One pending request for a store's pass phrase, shared by every request that comes before it
// ends.
struct Pending {
    bool done = false;
    QString passPhrase;
    std::exception_ptr error;
    std::vector<std::coroutine_handle<>> waiters;
    QMetaObject::Connection storeGone;
};

// The pending request of each store (UI thread only). An entry lives only while its request runs.
QHash<SecureStore*, std::shared_ptr<Pending>>& pendingByStore() {
    static QHash<SecureStore*, std::shared_ptr<Pending>> map;
    return map;
}

// Suspends until the request ends; resumed from the event loop, not from inside the request.
struct PendingAwaiter {
    std::shared_ptr<Pending> pending;
    bool await_ready() const noexcept { return pending->done; }
    void await_suspend(std::coroutine_handle<> h) { pending->waiters.push_back(h); }
    void await_resume() const {}
};

QCoro::Task<QString> readOrCreate(SecureStore* store) {
    const std::optional<QString> stored = co_await store->read(content_pass_phrase::entryName());
    if (stored)
        co_return QString(*stored);
    // Another process may be making one at this moment: the entry is checked again and written
    // in one step under the store's lock, and the pass phrase used is the one stored then.
    // (Named: g++ 12 destroys a lambda that is a temporary of a co_await expression twice.)
    const SecureStore::Change makeIfAbsent = [](const std::optional<QString>& current) {
        return current ? current : std::optional<QString>(content_pass_phrase::makeNew());
    };
    const std::optional<QString> kept =
        co_await store->update(content_pass_phrase::entryName(), makeIfAbsent);
    if (!kept)
        throw SecureStoreError(QStringLiteral("The content pass phrase was not stored."));
    co_return QString(*kept);
}

QCoro::Task<void> runRequest(SecureStore* store, std::shared_ptr<Pending> pending) {
    try {
        pending->passPhrase = co_await readOrCreate(store);
    } catch (...) {
        pending->error = std::current_exception();
    }
    auto& map = pendingByStore();
    if (map.value(store) == pending)
        map.remove(store);
    QObject::disconnect(pending->storeGone);
    pending->done = true;
    for (std::coroutine_handle<> h : std::exchange(pending->waiters, {}))
        QMetaObject::invokeMethod(
            store, [h] { h.resume(); }, Qt::QueuedConnection);
}

} // namespace

namespace content_pass_phrase {

QString entryName() {
    return QStringLiteral("rJBSI2ht5J");
}

QString makeNew() {
    QByteArray bytes(32, Qt::Uninitialized);
    if (RAND_bytes(reinterpret_cast<unsigned char*>(bytes.data()), int(bytes.size())) != 1)
        throw std::runtime_error("the secure random source failed");
    return QString::fromLatin1(
        bytes.toBase64(QByteArray::Base64UrlEncoding | QByteArray::OmitTrailingEquals));
}

QCoro::Task<QString> get(SecureStore* store) {
    auto& map = pendingByStore();
    std::shared_ptr<Pending> pending = map.value(store);
    if (!pending) {
        pending = std::make_shared<Pending>();
        map.insert(store, pending);
        // A store that goes away takes its pending entry with it; a new store at the same
        // address must not join a request of the old one.
        pending->storeGone = QObject::connect(
            store, &QObject::destroyed, store, [store, weak = std::weak_ptr(pending)] {
                auto& m = pendingByStore();
                if (auto p = weak.lock(); p && m.value(store) == p)
                    m.remove(store);
            });
        runRequest(store, pending);
    }
    PendingAwaiter waiting{pending};
    co_await waiting;
    if (pending->error)
        std::rethrow_exception(pending->error);
    co_return QString(pending->passPhrase);
}

} // namespace content_pass_phrase
