#include "providers/synced_list.h"

#include "platform/secure_store.h"
#include "service/api_envelope.h"
#include "utils/async.h"

#include <QCoro/QCoroFuture>
#include <QFuture>
#include <QtConcurrent/QtConcurrentRun>

#include <algorithm>

namespace {

const QString kAuthToken = QStringLiteral("auth_token");

} // namespace

SyncedListBase::SyncedListBase(Names names, SecureStore* store, service::ServiceClient* client,
                               std::function<void()> notify)
    : names_(std::move(names))
    , storage_(store)
    , client_(client)
    , notify_(std::move(notify)) {}

SyncedListBase::~SyncedListBase() {
    // Every waiter sees that the list is gone and ends without touching it.
    *alive_ = false;
    loadFinished_.resumeAllNow();
    rereadFinished_.resumeAllNow();
    uploadRoundFinished_.resumeAllNow();
    fetchEnded_.resumeAllNow();
    becameIdle_.resumeAllNow();
}

SyncedListBase::Activity::Activity(SyncedListBase* list)
    : list_(list)
    , life_(list->alive_) {
    ++list_->active_;
}

SyncedListBase::Activity::~Activity() {
    if (list_ && *life_ && --list_->active_ == 0)
        list_->becameIdle_.notifyAll();
}

void SyncedListBase::markLoaded() {
    loaded_ = true;
    loadFinished_.notifyAll();
}

void SyncedListBase::markUnread() {
    const bool was = unread_;
    unread_ = true;
    markLoaded();
    if (!was && unreadChanged_)
        unreadChanged_();
}

QCoro::Task<QByteArray> SyncedListBase::listText() const {
    QFuture<QByteArray> making = QtConcurrent::run(listTextJob());
    co_return co_await making;
}

QFuture<void> SyncedListBase::startOnWorker(std::function<void()> job) {
    return QtConcurrent::run(std::move(job));
}

QCoro::Task<bool> SyncedListBase::readUnreadList() {
    const Lifetime life = alive_;
    while (*life && rereading_)
        co_await rereadFinished_.wait();
    if (!*life)
        co_return false;
    if (!unread_)
        co_return true;
    rereading_ = true;
    const StoredRead read = co_await readStoredOrError();
    if (!*life)
        co_return false;
    if (!read.error.isEmpty()) {
        rereading_ = false;
        debug_log::failure(lcSync(), readFailureLine() + read.error);
        rereadFinished_.notifyAll();
        co_return false;
    }
    // Still unread (nothing saved) until the list has taken the text in.
    co_await takeInStored(read.text);
    if (!*life)
        co_return false;
    rereading_ = false;
    rereadFinished_.notifyAll();
    if (unreadChanged_)
        unreadChanged_();
    co_return true;
}

QCoro::Task<void> SyncedListBase::waitUntilLoaded() {
    const Lifetime life = alive_;
    while (*life && !loaded_)
        co_await loadFinished_.wait();
}

QCoro::Task<void> SyncedListBase::waitUntilIdle() {
    const Lifetime life = alive_;
    while (*life && active_ > 0)
        co_await becameIdle_.wait();
}

QCoro::Task<std::optional<QString>> SyncedListBase::readStored() {
    co_return co_await storage_->read(names_.storeKey);
}

QCoro::Task<SyncedListBase::StoredRead> SyncedListBase::readStoredOrError() {
    StoredRead read;
    try {
        read.text = co_await readStored();
    } catch (const std::exception& e) {
        read.error = QString::fromUtf8(e.what());
    }
    co_return read;
}

QCoro::Task<std::optional<QString>> SyncedListBase::storedToken() {
    std::optional<QString> token = co_await storage_->read(kAuthToken);
    if (token && !service::isUsableToken(*token)) // also one that cannot go into a header
        token.reset();
    co_return token;
}

// ---- save ----

QCoro::Task<void> SyncedListBase::save() {
    const Lifetime life = alive_;
    auto busy = activity();
    if (!loaded_) {
        co_await waitUntilLoaded();
        if (!*life)
            co_return;
    }
    const QString failure = QStringLiteral("Error saving ") + names_.kind + QStringLiteral(": ");
    if (unread_) {
        const bool read = co_await readUnreadList();
        if (!*life)
            co_return;
        if (!read) {
            // Writing now would replace every stored record by the few made since the load.
            debug_log::failure(lcSync(),
                               failure + QStringLiteral("the stored list could not be read; "
                                                        "the changes are kept until it can"));
            co_return;
        }
    }
    // The list as it is once the saves before this one have written.
    const std::shared_ptr<AsyncMutex> saveOrder = saveOrder_;
    auto order = co_await saveOrder->lock();
    if (!*life)
        co_return;
    // The store takes a QString: decoded on the worker thread too.
    const QFuture<QString> making =
        QtConcurrent::run([job = listTextJob()] { return QString::fromUtf8(job()); });
    const QString text = co_await making;
    if (!*life)
        co_return;
    try {
        co_await storage_->write(names_.storeKey, text);
    } catch (const std::exception& e) {
        debug_log::failure(lcSync(), failure + QString::fromUtf8(e.what()));
    }
}

QCoro::Task<void> SyncedListBase::persist() {
    const Lifetime life = alive_;
    co_await save();
    if (!*life)
        co_return;
    co_await upload();
}

// ---- upload ----

QCoro::Task<void> SyncedListBase::upload() {
    const Lifetime life = alive_;
    auto busy = activity();
    if (!loaded_) {
        co_await waitUntilLoaded();
        if (!*life)
            co_return;
    }
    const bool notMerged = co_await uploadRound();
    if (*life && notMerged)
        co_await mergeBeforeUpload();
}

QCoro::Task<bool> SyncedListBase::uploadRound() {
    const Lifetime life = alive_;
    std::shared_ptr<Round> round;
    if (!currentRound_) {
        currentRound_ = std::make_shared<Round>();
        round = currentRound_;
        async::startDetached(runUploadRounds(), QStringLiteral("Error syncing ") + names_.kind +
                                                    QStringLiteral(" (offline): "));
    } else {
        if (!nextRound_)
            nextRound_ = std::make_shared<Round>();
        round = nextRound_;
    }
    while (*life && !round->finished)
        co_await uploadRoundFinished_.wait();
    co_return round->notMerged;
}

QCoro::Task<void> SyncedListBase::runUploadRounds() {
    const Lifetime life = alive_;
    auto busy = activity();
    while (currentRound_) {
        const std::shared_ptr<Round> round = currentRound_;
        const bool notMerged = co_await uploadOnce();
        if (!*life)
            co_return;
        round->notMerged = notMerged;
        round->finished = true;
        currentRound_ = std::move(nextRound_);
        nextRound_.reset();
        uploadRoundFinished_.notifyAll();
    }
}

QCoro::Task<bool> SyncedListBase::uploadOnce() {
    const Lifetime life = alive_;
    const QString kind = names_.kind;
    const QString offline =
        QStringLiteral("Error syncing ") + kind + QStringLiteral(" (offline): ");
    std::optional<QString> token;
    try {
        token = co_await storedToken();
    } catch (const std::exception& e) {
        debug_log::failure(lcSync(), offline + QString::fromUtf8(e.what()));
        co_return false;
    }
    if (!*life || !token)
        co_return false;
    if (mergedToken_ != token)
        co_return true;

    // The whole list as it is when it is sent, then the remote elements kept as received: an
    // acceptance settles the deletions made so far.
    const quint64 deletionsSent = deletionSequence_;
    QByteArray list = co_await listText();
    if (!*life)
        co_return false;
    if (!keptRemote_.empty()) {
        list.chop(1); // "]"
        for (const QByteArray& element : keptRemote_) {
            if (list.size() > 1)
                list += ',';
            list += element;
        }
        list += ']';
    }
    const QByteArray body =
        "{" +
        QByteArray::fromStdString(boost::json::serialize(boost::json::value(kind.toStdString()))) +
        ':' + list + '}';
    service::CallOptions options;
    options.bearer = *token;
    const QString path = QLatin1Char('/') + kind + QStringLiteral("/sync");
    const service::Response r = co_await client_->postJsonText(path, body, options);
    if (!r.answered())
        debug_log::failure(lcSync(), offline + r.error);
    else if (r.status == 200) {
        debug_log::line(lcSync(), QStringLiteral("Successfully synced ") + kind +
                                      QStringLiteral(" to server."));
        if (*life)
            pendingDeletions_.removeIf([deletionsSent](const auto& entry) {
                return entry.value().sequence <= deletionsSent;
            });
    } else
        debug_log::failure(lcSync(), QStringLiteral("Failed to sync ") + kind +
                                         QStringLiteral(" to server: ") +
                                         QString::number(r.status));
    co_return false;
}

QCoro::Task<void> SyncedListBase::mergeBeforeUpload() {
    // A fetch under way merges the list as it is when its answer comes, and uploads the result.
    if (fetchesInFlight_ > 0) {
        co_await fetchEnded_.wait();
        co_return;
    }
    co_await fetchAndMerge();
}

// ---- fetch ----

QString SyncedListBase::fetchFailurePrefix() const {
    return QStringLiteral("Error fetching/merging ") + names_.kind + QStringLiteral(": ");
}

SyncedListBase::FetchAnswer SyncedListBase::readFetchAnswer(const service::Response& response,
                                                            const QString& kind) {
    FetchAnswer a;
    if (!response.answered()) {
        a.kind = FetchAnswer::Kind::Failure;
        a.error = response.error;
        return a;
    }
    if (response.status != 200)
        return a;
    const ApiEnvelope envelope = ApiEnvelope::read(response.body);
    if (!envelope.isReadable()) {
        a.kind = FetchAnswer::Kind::Failure;
        a.error = envelope.error();
        return a;
    }
    if (!envelope.succeeded())
        return a;
    const boost::json::value* payload = envelope.findPresent(kind.toStdString());
    if (!payload)
        return a;
    if (!payload->is_array()) {
        a.kind = FetchAnswer::Kind::Failure;
        a.error = QLatin1Char('"') + kind + QStringLiteral("\" is not a JSON array");
        return a;
    }
    a.kind = FetchAnswer::Kind::Payload;
    a.payload = payload->get_array();
    return a;
}

std::vector<SyncedListBase::ReceivedUnreadable> SyncedListBase::receivedUnreadable(
    const service::Response& response, const boost::json::array& payload,
    const std::vector<stored_list::UnreadableElement>& unreadable, const QString& kind) {
    std::vector<ReceivedUnreadable> out;
    if (unreadable.empty())
        return out;
    std::vector<std::string_view> texts = json_text::memberArrayElementTexts(
        std::string_view(response.body.constData(), std::size_t(response.body.size())),
        kind.toStdString());
    if (texts.size() != payload.size())
        texts.clear(); // not the array that was read: its serialised form instead
    for (const stored_list::UnreadableElement& u : unreadable)
        out.push_back({texts.empty()
                           ? QByteArray::fromStdString(boost::json::serialize(payload[u.index]))
                           : QByteArray(texts[u.index].data(), qsizetype(texts[u.index].size())),
                       payload[u.index].is_object(), u.error});
    return out;
}

void SyncedListBase::keepUnreadable(std::vector<ReceivedUnreadable> unreadable) {
    // The service refuses a list with an element that is not an object: such an element is not
    // sent back (it would stop every upload).
    std::vector<QByteArray> kept;
    std::vector<QByteArray> dropped;
    for (ReceivedUnreadable& u : unreadable) {
        const std::vector<QByteArray>& before = u.object ? keptRemote_ : droppedRemote_;
        if (std::find(before.begin(), before.end(), u.text) == before.end())
            debug_log::line(lcSync(),
                            (u.object ? QStringLiteral("Keeping an unreadable element of ")
                                      : QStringLiteral("Leaving out an element of ")) +
                                names_.kind +
                                (u.object ? QStringLiteral(" as received: ")
                                          : QStringLiteral(" that is not an object: ")) +
                                u.error);
        (u.object ? kept : dropped).push_back(std::move(u.text));
    }
    keptRemote_ = std::move(kept);
    droppedRemote_ = std::move(dropped);
}

SyncedListBase::FetchScope::FetchScope(SyncedListBase* list)
    : list_(list)
    , life_(list->alive_)
    , pendingAtStart_(list->pendingDeletions_) {
    ++list_->fetchesInFlight_;
    list_->deletionWatches_.push_back(&deleted_);
}

SyncedListBase::FetchScope::~FetchScope() {
    if (!*life_)
        return;
    stopWatching();
    --list_->fetchesInFlight_;
    list_->fetchEnded_.notifyAll();
}

void SyncedListBase::FetchScope::stopWatching() {
    if (!watching_ || !*life_)
        return;
    watching_ = false;
    auto& watches = list_->deletionWatches_;
    watches.erase(std::remove(watches.begin(), watches.end(), &deleted_), watches.end());
}

QSet<QString> SyncedListBase::FetchScope::deleted(const std::optional<QString>& token) const {
    QSet<QString> ids = deleted_;
    for (auto it = pendingAtStart_.cbegin(); it != pendingAtStart_.cend(); ++it)
        if (it->token && it->token == token)
            ids.insert(it.key());
    return ids;
}

void SyncedListBase::recordDeletions(const QSet<QString>& removed) {
    for (QSet<QString>* watch : deletionWatches_)
        watch->unite(removed);
    if (!mergedToken_)
        return;
    for (const QString& id : removed)
        pendingDeletions_.insert(id, PendingDeletion{mergedToken_, ++deletionSequence_});
}
