/*
 * Keeps one list both in the secure store and in step with the service. Loading, rereading,
 * saving, uploading and fetching are coroutines that share the alive_ flag: each copies it before
 * waiting and checks it after, and the destructor clears it and resumes every waiter. Saves run
 * one at a time under saveOrder_ and refuse to write while the stored list is unread. Uploads are
 * grouped into rounds that runUploadRounds sends one after another, and a round that finds the
 * list not merged under the current token leads to a fetch and merge. Deletions and edits since
 * the last merge are kept as pending entries with a sequence number, stored under their own key,
 * and dropped once an accepted upload carried them.
 */
#include "providers/synced_list.h"

#include "platform/secure_store.h"
#include "service/api_envelope.h"
#include "utils/async.h"

#include <QCoro/QCoroFuture>
#include <QCryptographicHash>
#include <QFuture>
#include <QtConcurrent/QtConcurrentRun>

#include <algorithm>

namespace {

// The sign-in token, read again for each upload.
const QString kAuthToken = QStringLiteral("auth_token");

} // namespace

// Only stores its arguments; nothing is read here.
SyncedListBase::SyncedListBase(Names names, SecureStore* store, service::ServiceClient* client,
                               std::function<void()> notify)
    : names_(std::move(names))
    , storage_(store)
    , client_(client)
    , notify_(std::move(notify)) {}

SyncedListBase::~SyncedListBase() {
    // Every waiter sees that the list is gone and ends without touching it.
    *alive_ = false;
    // Each resumed waiter checks its lifetime copy first, sees false, and returns without reading
    // any member.
    loadFinished_.resumeAllNow();
    rereadFinished_.resumeAllNow();
    uploadRoundFinished_.resumeAllNow();
    fetchEnded_.resumeAllNow();
    becameIdle_.resumeAllNow();
}

// Keeps the lifetime so the destructor can tell whether the list still exists.
SyncedListBase::Activity::Activity(SyncedListBase* list)
    : list_(list)
    , life_(list->alive_) {
    ++list_->active_;
}

SyncedListBase::Activity::~Activity() {
    // Nothing is counted down once the list is gone. The last Activity to end wakes waitUntilIdle.
    if (list_ && *life_ && --list_->active_ == 0)
        list_->becameIdle_.notifyAll();
}

void SyncedListBase::markLoaded() {
    loaded_ = true;
    loadFinished_.notifyAll();
}

// The load counts as ended either way. unreadChanged_ fires only on the first switch to unread,
// not on repeats.
void SyncedListBase::markUnread() {
    const bool was = unread_;
    unread_ = true;
    markLoaded();
    if (!was && unreadChanged_)
        unreadChanged_();
}

// The text is made by the job from listTextJob on a QtConcurrent worker thread, and the coroutine
// resumes when it is ready.
QCoro::Task<QByteArray> SyncedListBase::listText() const {
    QFuture<QByteArray> making = QtConcurrent::run(listTextJob());
    co_return co_await making;
}

QFuture<void> SyncedListBase::startOnWorker(std::function<void()> job) {
    return QtConcurrent::run(std::move(job));
}

// Returns true when the stored list has been taken in (or already was), and false when the read
// failed or the list is gone. rereading_ allows only one reread at a time. Callers that waited
// then find unread_ cleared, or still set after a failure, in which case they try a read of their
// own.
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
        // unread_ stays set, so every later save keeps refusing until a reread succeeds.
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

// May throw; readStoredOrError turns the exception into error text.
QCoro::Task<std::optional<QString>> SyncedListBase::readStored() {
    co_return co_await storage_->read(names_.storeKey);
}

// An exception becomes read.error and leaves read.text empty. A missing key gives no error and no
// text.
QCoro::Task<SyncedListBase::StoredRead> SyncedListBase::readStoredOrError() {
    StoredRead read;
    try {
        read.text = co_await readStored();
    } catch (const std::exception& e) {
        read.error = QString::fromUtf8(e.what());
    }
    co_return read;
}

// An absent or unusable token comes back as nullopt, which uploadOnce treats as signed out.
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
    // A save before the load ends waits for it, so the list it writes already holds the stored
    // records.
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
    // The mutex is held through a local copy of the shared pointer, so it outlives the list while
    // locked. Saves therefore write in the order they took the lock.
    auto order = co_await saveOrder->lock();
    if (!*life)
        co_return;
    // The pending changes first: a deletion written into the list but not into them would come
    // back with the next fetch.
    co_await writePendingInOrder();
    if (!*life)
        co_return;
    // The store takes a QString: decoded on the worker thread too.
    const QFuture<QString> making =
        QtConcurrent::run([job = listTextJob()] { return QString::fromUtf8(job()); });
    const QString text = co_await making;
    if (!*life)
        co_return;
    // A failed write is logged, not thrown. The pending entries were already written above.
    try {
        co_await storage_->write(names_.storeKey, text);
    } catch (const std::exception& e) {
        debug_log::failure(lcSync(), failure + QString::fromUtf8(e.what()));
    }
}

// A save failure does not throw, so the upload follows whenever the list still exists.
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
    // true means the round found the list not merged under the current token, so a merge is
    // started or awaited.
    const bool notMerged = co_await uploadRound();
    if (*life && notMerged)
        co_await mergeBeforeUpload();
}

// The first caller creates the current round and starts the runner. Callers arriving while a round
// is sending all join the same next round. For example, three requests during one upload lead to
// exactly one more upload, which sends the list as it is then.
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
    // Waits until the round it joined has finished, not just any round.
    while (*life && !round->finished)
        co_await uploadRoundFinished_.wait();
    co_return round->notMerged;
}

QCoro::Task<void> SyncedListBase::runUploadRounds() {
    const Lifetime life = alive_;
    auto busy = activity();
    // Loops while a next round was requested during the last send. The wake-up at the end lets
    // each waiter check its own round.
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

// Returns true only when a usable token exists but the list was merged under a different token, or
// under none. Every failure and every answered upload returns false.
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
    const quint64 pendingSent = pendingSequence_;
    QByteArray list = co_await listText();
    if (!*life)
        co_return false;
    // Appends the kept remote elements inside the array. For example "[]" is chopped to "[" (size
    // 1, no comma) and becomes "[e]", while "[a]" becomes "[a,e]".
    if (!keptRemote_.empty()) {
        list.chop(1); // "]"
        for (const QByteArray& element : keptRemote_) {
            if (list.size() > 1)
                list += ',';
            list += element;
        }
        list += ']';
    }
    // The kind is written as a JSON string so it is escaped. For example "bookmarks" gives
    // {"bookmarks":[...]}.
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
        if (*life) {
            // Entries with a sequence up to the one captured before the list text was made went
            // out with this upload. Entries recorded later have higher numbers and stay pending.
            const auto carried = [pendingSent](const auto& entry) {
                return entry.value().sequence <= pendingSent;
            };
            // + rather than || so that both collections are pruned. The rewrite takes the save
            // lock so it does not interleave with a save.
            if (pendingDeletions_.removeIf(carried) + pendingChanges_.removeIf(carried) > 0) {
                pendingDirty_ = true;
                const std::shared_ptr<AsyncMutex> saveOrder = saveOrder_;
                auto order = co_await saveOrder->lock();
                if (*life)
                    co_await writePendingInOrder();
            }
        }
    } else
        debug_log::failure(lcSync(), QStringLiteral("Failed to sync ") + kind +
                                         QStringLiteral(" to server: ") +
                                         QString::number(r.status));
    co_return false;
}

QCoro::Task<void> SyncedListBase::mergeBeforeUpload() {
    // A fetch under way merges the list as it is when its answer comes, and uploads the result.
    if (fetchesInFlight_ > 0) {
        // Each FetchScope notifies this when it ends. One wake-up is enough, because that fetch
        // merges and uploads.
        co_await fetchEnded_.wait();
        co_return;
    }
    co_await fetchAndMerge();
}

// ---- fetch ----

QString SyncedListBase::fetchFailurePrefix() const {
    return QStringLiteral("Error fetching/merging ") + names_.kind + QStringLiteral(": ");
}

// An unanswered request, an unreadable envelope or a member that is not an array gives Failure
// with an error. A non-200 status, an unsuccessful envelope or an absent member gives the default
// answer. Only a present array gives Payload.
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

// For each unreadable element, takes its exact text from the body when the body's member array has
// as many element texts as the parsed array; otherwise it uses a re-serialised copy. It also
// records whether the element is an object.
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

// Replaces the earlier kept and dropped sets as a whole. Only elements not seen before in the same
// set are logged, so fetching the same bad element again adds no log line.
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

// Snapshots the pending deletions and each pending change's base at the start. It then registers
// two sets that recordDeletions and recordChange fill while the fetch runs.
SyncedListBase::FetchScope::FetchScope(SyncedListBase* list)
    : list_(list)
    , life_(list->alive_)
    , pendingAtStart_(list->pendingDeletions_) {
    for (auto it = list->pendingChanges_.cbegin(); it != list->pendingChanges_.cend(); ++it)
        changedAtStart_.insert(it.key(), it->base);
    ++list_->fetchesInFlight_;
    list_->deletionWatches_.push_back(&deleted_);
    list_->changeWatches_.push_back(&changed_);
}

SyncedListBase::FetchScope::~FetchScope() {
    // Once the list is gone, its members are not touched.
    if (!*life_)
        return;
    stopWatching();
    --list_->fetchesInFlight_;
    list_->fetchEnded_.notifyAll();
}

// Can be called before the destructor. watching_ makes a second call do nothing.
void SyncedListBase::FetchScope::stopWatching() {
    if (!watching_ || !*life_)
        return;
    watching_ = false;
    auto& watches = list_->deletionWatches_;
    watches.erase(std::remove(watches.begin(), watches.end(), &deleted_), watches.end());
    auto& changeWatches = list_->changeWatches_;
    changeWatches.erase(std::remove(changeWatches.begin(), changeWatches.end(), &changed_),
                        changeWatches.end());
}

QHash<QString, IsoDateTime> SyncedListBase::FetchScope::changed() const {
    // The first version known for each id: the one the service may hold.
    QHash<QString, IsoDateTime> bases = changedAtStart_;
    for (auto it = changed_.cbegin(); it != changed_.cend(); ++it)
        if (!bases.contains(it.key()))
            bases.insert(it.key(), it.value());
    for (auto it = list_->pendingChanges_.cbegin(); it != list_->pendingChanges_.cend(); ++it)
        if (!bases.contains(it.key()))
            bases.insert(it.key(), it->base);
    return bases;
}

// Ids removed during the fetch, plus deletions pending at its start that were recorded under the
// same session. Without a token the fingerprint is empty and only the ids removed during the fetch
// count.
QSet<QString> SyncedListBase::FetchScope::deleted(const std::optional<QString>& token) const {
    QSet<QString> ids = deleted_;
    const QByteArray session = fingerprint(token);
    if (session.isEmpty())
        return ids;
    for (auto it = pendingAtStart_.cbegin(); it != pendingAtStart_.cend(); ++it)
        if (it->session == session)
            ids.insert(it.key());
    return ids;
}

// ---- pending changes ----

namespace {

// Member names of the stored text for pending entries.
const std::string_view kMergedUnderKey = "mergedUnder";
const std::string_view kDeletedKey = "deleted";
const std::string_view kChangedKey = "changed";

QString textOf(const boost::json::value* v) {
    return v && v->is_string() ? json_text::toQString(v->get_string()) : QString();
}

// The entries in the order they were made.
template <typename T> QList<QPair<QString, T>> inOrder(const QHash<QString, T>& entries) {
    QList<QPair<QString, T>> out;
    out.reserve(entries.size());
    for (auto it = entries.cbegin(); it != entries.cend(); ++it)
        out.append({it.key(), it.value()});
    std::sort(out.begin(), out.end(),
              [](const auto& a, const auto& b) { return a.second.sequence < b.second.sequence; });
    return out;
}

} // namespace

// The first 16 bytes of the SHA-256 hash, as 32 hex characters. An absent or empty token gives an
// empty result, which stands for no session.
QByteArray SyncedListBase::fingerprint(const std::optional<QString>& token) {
    if (!token || token->isEmpty())
        return QByteArray();
    return QCryptographicHash::hash(token->toUtf8(), QCryptographicHash::Sha256).left(16).toHex();
}

// A deleted record's pending change is dropped. Each deletion is recorded under the current
// session with a fresh sequence number.
void SyncedListBase::recordDeletions(const QSet<QString>& removed) {
    for (QSet<QString>* watch : deletionWatches_)
        watch->unite(removed);
    for (const QString& id : removed)
        if (pendingChanges_.remove(id) > 0)
            pendingDirty_ = true;
    // A list never merged with the service's copy (or changed before its load ended) holds no
    // record that the service could bring back.
    if (mergedUnder_.isEmpty() || !loaded_)
        return;
    for (const QString& id : removed)
        pendingDeletions_.insert(id, PendingDeletion{mergedUnder_, ++pendingSequence_});
    pendingDirty_ = true;
}

// A watch keeps the first version it saw. Before the load ends nothing is recorded as pending.
void SyncedListBase::recordChange(const QString& id, const IsoDateTime& before) {
    for (QHash<QString, IsoDateTime>* watch : changeWatches_)
        if (!watch->contains(id))
            watch->insert(id, before);
    if (!loaded_)
        return;
    const auto it = pendingChanges_.find(id);
    if (it != pendingChanges_.end())
        it->sequence = ++pendingSequence_; // the version the service may hold is still the first
    else
        pendingChanges_.insert(id, PendingChange{before, ++pendingSequence_});
    pendingDirty_ = true;
}

// The stored pending text changes only when the session fingerprint does.
void SyncedListBase::markMerged(const std::optional<QString>& token) {
    mergedToken_ = token;
    const QByteArray session = fingerprint(token);
    if (session != mergedUnder_) {
        mergedUnder_ = session;
        pendingDirty_ = true;
    }
}

// Empty when there is no session and no entries, which makes writePendingInOrder remove the key.
// Otherwise the form is {"mergedUnder":..., "deleted":[{"id","session"}],
// "changed":[{"id","base"}]}, each array in sequence order.
QString SyncedListBase::pendingText() const {
    if (mergedUnder_.isEmpty() && pendingDeletions_.isEmpty() && pendingChanges_.isEmpty())
        return QString();
    boost::json::object o;
    if (!mergedUnder_.isEmpty())
        o[kMergedUnderKey] = mergedUnder_.toStdString();
    boost::json::array deleted;
    for (const auto& [id, d] : inOrder(pendingDeletions_))
        deleted.push_back(boost::json::object{{"id", json_text::toJson(id)},
                                              {"session", d.session.toStdString()}});
    o[kDeletedKey] = std::move(deleted);
    boost::json::array changed;
    for (const auto& [id, c] : inOrder(pendingChanges_))
        changed.push_back(boost::json::object{{"id", json_text::toJson(id)},
                                              {"base", json_text::toJson(c.base.toIsoString())}});
    o[kChangedKey] = std::move(changed);
    return json_text::serialize(o);
}

// Failures are logged and leave the pending entries as they were. The session is taken from the
// text only if none is set. Entries lacking an id, a session or a parseable base are skipped, and
// each new entry gets the next sequence number in text order.
QCoro::Task<void> SyncedListBase::readPending() {
    const Lifetime life = alive_;
    const QString failure =
        QStringLiteral("Error loading pending changes of ") + names_.kind + QStringLiteral(": ");
    std::optional<QString> text;
    try {
        text = co_await storage_->read(pendingKey());
    } catch (const std::exception& e) {
        if (*life)
            debug_log::failure(lcSync(), failure + QString::fromUtf8(e.what()));
        co_return;
    }
    if (!*life || !text)
        co_return;
    json_text::ParseError ec;
    const boost::json::value value = json_text::parse(*text, ec);
    if (ec || !value.is_object()) {
        debug_log::failure(lcSync(), failure + QStringLiteral("not a JSON object"));
        co_return;
    }
    const boost::json::object& o = value.get_object();
    if (mergedUnder_.isEmpty())
        mergedUnder_ = textOf(o.if_contains(kMergedUnderKey)).toLatin1();
    // What this run recorded before (nothing, as a rule: changes before the end of the load are
    // not recorded) stays as it is.
    if (const boost::json::value* d = o.if_contains(kDeletedKey); d && d->is_array())
        for (const boost::json::value& e : d->get_array()) {
            if (!e.is_object())
                continue;
            const QString id = textOf(e.get_object().if_contains("id"));
            const QByteArray session = textOf(e.get_object().if_contains("session")).toLatin1();
            if (!id.isEmpty() && !session.isEmpty() && !pendingDeletions_.contains(id))
                pendingDeletions_.insert(id, PendingDeletion{session, ++pendingSequence_});
        }
    if (const boost::json::value* c = o.if_contains(kChangedKey); c && c->is_array())
        for (const boost::json::value& e : c->get_array()) {
            if (!e.is_object())
                continue;
            const QString id = textOf(e.get_object().if_contains("id"));
            const std::optional<IsoDateTime> base =
                IsoDateTime::parse(textOf(e.get_object().if_contains("base")));
            if (!id.isEmpty() && base && !pendingChanges_.contains(id))
                pendingChanges_.insert(id, PendingChange{*base, ++pendingSequence_});
        }
}

// Both callers hold the save lock, so writes of this key do not interleave.
QCoro::Task<void> SyncedListBase::writePendingInOrder() {
    if (!pendingDirty_)
        co_return;
    const Lifetime life = alive_;
    // Cleared before the wait, so a change recorded during the write sets the flag again and is
    // written the next time.
    pendingDirty_ = false;
    const QString text = pendingText();
    try {
        if (text.isEmpty())
            co_await storage_->remove(pendingKey());
        else
            co_await storage_->write(pendingKey(), text);
    } catch (const std::exception& e) {
        if (!*life)
            co_return;
        pendingDirty_ = true; // written with the next save
        debug_log::failure(lcSync(), QStringLiteral("Error saving ") + names_.kind +
                                         QStringLiteral(": ") + QString::fromUtf8(e.what()));
    }
}
