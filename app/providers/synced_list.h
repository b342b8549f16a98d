#pragma once

#include "models/record_json.h"
#include "models/stored_list.h"
#include "service/service_client.h"
#include "utils/async.h"
#include "utils/async_mutex.h"
#include "utils/async_notifier.h"
#include "utils/debug_log.h"
#include "utils/iso_date_time.h"
#include "utils/json_text.h"

#include <QCoro/QCoroFuture>
#include <QCoro/QCoroTask>
#include <QFuture>
#include <QHash>
#include <QList>
#include <QObject>
#include <QSet>
#include <QString>

#include <boost/json.hpp>

#include <algorithm>
#include <concepts>
#include <functional>
#include <memory>
#include <optional>
#include <utility>
#include <vector>

class SecureStore;

// One of the user's lists (folders, notes, bookmarks), kept in the secure store under its key and
// mirrored to the service under its kind ("folders": GET "/folders", POST "/folders/sync" with
// {"folders": [...]}). The local list is always the one shown; the service is only asked when a
// bearer token is stored under "auth_token" (read afresh for every request).
//
// Mutation: change the list and notify at once (change()), then save and upload (persist()).
// Every save writes the whole list as it is when the save runs; saves write one at a time in the
// order they started, so the last write holds the newest list. Saves and uploads turn the list
// into text on a worker thread (a copy of it), never holding the UI thread for a long list.
//
// Upload: one at a time per list. A call waits for an upload that starts after it, which sends
// the whole list as it is then: the last list the service receives is the newest, and two quick
// changes never reach it in the wrong order (calls that come while one upload runs share the one
// after it). The service replaces its copy with what it receives, so a list is never uploaded
// under a token it has not yet been merged under: it is fetched and merged first (the merge then
// uploads), or, when a fetch is already under way, that fetch's merge uploads it. If that fetch
// fails, nothing is uploaded until the next change.
//
// Fetch and merge: GET the service's copy; on 200 with "success" true and the list under its
// kind, merge it into the local list as it is when the answer arrives: local records in order
// (a later duplicate id takes the earlier one's place), then each remote record appended when
// its id is new, or put in the local one's place when the local merge time is strictly earlier.
// A remote record without a time never replaces a local one. A remote object that cannot be
// read as a record is kept exactly as received (named once in the debug log) and goes back at
// the end of every upload until a fetch no longer receives it; an element that is not an object
// is named once and left out (the service refuses a list with one). A remote record whose id was
// deleted locally is not brought back when the service may not have seen the deletion when it
// answered: deleted while the answer was awaited, or deleted (while the list was last merged, in
// this run or an earlier one, under the fetch's token) before the fetch started and not yet in a
// list the service accepted (200) before then. Nor does a remote record undo a change made here
// that no accepted list has carried yet when it is the version the change was made to (the same
// merge time as the record had before it), even where the change's own time reads earlier (a
// zone-less time written in a zone to the east). Then notify, save and upload.
//
// Pending changes: those deletions and changes are kept in the secure store beside the list,
// under a key of its own ("user_folders_pending", "annotations_pending", "bookmarks_pending"), so
// that they survive a restart: the next start's fetch does not bring a deleted record back, and
// its upload carries the list without it. The key holds {"mergedUnder": fingerprint of the token
// the list was last merged under, "deleted": [{"id", "session": that fingerprint when deleted}],
// "changed": [{"id", "base": the merge time before the change}]} in the order they were made; a
// fingerprint is a hash of the token, never the token itself. Each save writes it before the
// list; an accepted upload takes out what it carried. The stored list itself keeps its form.
//
// Load: the holder reads its key and hands the stored list to finishLoad(), after the pending
// changes are read. Changes made before that are not lost: their records are kept (in place of
// stored records with the same id, else after them), and nothing is saved, uploaded or merged
// until the load has finished.
// A load whose read of the store failed (a locked key store) leaves the stored list unread
// (storedListUnread()): the list is never saved over nor merged and uploaded while it is. Each
// save and each fetch first reads the store again; once that succeeds, the stored list is taken
// in as the load would have (changes made meanwhile kept) and the save or fetch goes on.
//
// Failures of save, upload and merge go to the debug log only ("Error saving <kind>: ...",
// "Successfully synced <kind> to server.", "Failed to sync <kind> to server: <status>", "Error
// syncing <kind> (offline): ...", "Error fetching/merging <kind>: ...") and never reach a caller.
// All of it runs on the UI thread, but for the work that grows with the list: the making of the
// texts, the reading of a stored text and of a fetch's answer, and the merge run on worker
// threads (on copies; a merge whose list changed meanwhile is done again on the list as it is).
class SyncedListBase {
public:
    struct Names {
        QString kind;     // path word and payload key: "folders", "annotations", "bookmarks"
        QString storeKey; // "user_folders", "annotations", "bookmarks"
    };

    // notify is the holder's change notification.
    SyncedListBase(Names names, SecureStore* store, service::ServiceClient* client,
                   std::function<void()> notify);
    virtual ~SyncedListBase();
    SyncedListBase(const SyncedListBase&) = delete;
    SyncedListBase& operator=(const SyncedListBase&) = delete;

    const QString& kind() const { return names_.kind; }
    const QString& storeKey() const { return names_.storeKey; }
    SecureStore* storage() const { return storage_; }
    service::ServiceClient* client() const { return client_; }

    // The holder's load has handed over the stored list (or ended without one).
    bool isLoaded() const { return loaded_; }
    // The load could not read the store and no later read has succeeded yet.
    bool storedListUnread() const { return unread_; }
    // Called whenever storedListUnread() changes.
    void setUnreadListener(std::function<void()> listener) { unreadChanged_ = std::move(listener); }
    QCoro::Task<void> waitUntilLoaded();
    // No save, upload, fetch or load of this list is running.
    bool isIdle() const { return active_ == 0; }
    QCoro::Task<void> waitUntilIdle();

    // Writes the list under the store key. Never throws.
    QCoro::Task<void> save();
    // Uploads the list (see above); completes when the request has ended. Never throws.
    QCoro::Task<void> upload();
    // The end of a mutation: the save, then the upload.
    QCoro::Task<void> persist();
    // Fetches the service's copy and merges it (see above). Never throws.
    virtual QCoro::Task<void> fetchAndMerge() = 0;

    // The holder's change notification.
    void notify() { notify_(); }

    // Whether the list still exists. The list's coroutines (and the holders') keep a copy and
    // look at it after every wait: a list destroyed meanwhile (a holder of a test) is never
    // touched again. Waiters on the list are resumed when it is destroyed, so none is left
    // suspended.
    using Lifetime = std::shared_ptr<const bool>;
    Lifetime lifetime() const { return alive_; }

    // Marks running work for waitUntilIdle while it lives.
    class Activity {
    public:
        explicit Activity(SyncedListBase* list);
        Activity(Activity&& other) noexcept
            : list_(std::exchange(other.list_, nullptr))
            , life_(std::move(other.life_)) {}
        Activity(const Activity&) = delete;
        Activity& operator=(const Activity&) = delete;
        Activity& operator=(Activity&&) = delete;
        ~Activity();

    private:
        SyncedListBase* list_;
        Lifetime life_;
    };
    Activity activity() { return Activity(this); }

protected:
    // The list as it is now, as a job that gives the text of the JSON array of its records'
    // objects, in list order. The job holds a copy of the list and runs on any thread.
    virtual std::function<QByteArray()> listTextJob() const = 0;
    // The text of the list as it is now, made on a worker thread (the list may change meanwhile).
    QCoro::Task<QByteArray> listText() const;
    // Starts job on a worker thread. The job must not throw nor touch the list (which may be
    // destroyed meanwhile). Await the future as a named one: g++ 12 destroys a lambda that is a
    // temporary of a co_await expression twice.
    static QFuture<void> startOnWorker(std::function<void()> job);
    void markLoaded();
    // The end of a load that could not read the store: loaded, with the stored list unread.
    void markUnread();
    // Where the stored list is unread, reads it again (one read at a time) and takes it in.
    // True when the stored list has been read.
    QCoro::Task<bool> readUnreadList();
    // Takes in the stored text after a successful read (markStoredRead() just before the list
    // takes it in).
    virtual QCoro::Task<void> takeInStored(std::optional<QString> text) = 0;
    void markStoredRead() { unread_ = false; }
    virtual QString readFailureLine() const = 0;

    // The text stored under the store key; nullopt when absent. Throws SecureStoreError.
    QCoro::Task<std::optional<QString>> readStored();
    // The same, with a failure's text in error instead of an exception.
    struct StoredRead {
        std::optional<QString> text;
        QString error; // empty when the read succeeded
    };
    QCoro::Task<StoredRead> readStoredOrError();

    // The stored bearer token; nullopt when none (an empty text counts as none). Throws
    // SecureStoreError.
    QCoro::Task<std::optional<QString>> storedToken();
    // Waits for an upload round that starts after this call. True when that round found the list
    // not merged under the stored token (and sent nothing).
    QCoro::Task<bool> uploadRound();

    // What a fetch's answer gives: the payload array, a silent stop (not 200, "success" false, no
    // payload), or a failure with its text.
    struct FetchAnswer {
        enum class Kind { Payload, Stop, Failure } kind = Kind::Stop;
        boost::json::array payload;
        QString error;
    };
    // Any thread.
    static FetchAnswer readFetchAnswer(const service::Response& response, const QString& kind);
    QString fetchFailurePrefix() const;

    // A deletion that no list accepted by the service has carried yet: the fingerprint of the
    // token the list was merged under when it was made, and its place in the order of pending
    // changes.
    struct PendingDeletion {
        QByteArray session;
        quint64 sequence = 0;
    };
    // A change of a record in place that no list accepted by the service has carried yet: the
    // record's merge time before the first such change.
    struct PendingChange {
        IsoDateTime base;
        quint64 sequence = 0;
    };
    // The fingerprint of a token (empty for none): what the pending changes keep of it.
    static QByteArray fingerprint(const std::optional<QString>& token);

    // A fetch under way: counted, holding the deletions and changes pending when it started, and
    // watching the ids that changes remove from the list or change in place until stopWatching()
    // (the merge) or its end.
    class FetchScope {
    public:
        explicit FetchScope(SyncedListBase* list);
        FetchScope(const FetchScope&) = delete;
        FetchScope& operator=(const FetchScope&) = delete;
        ~FetchScope();
        // The ids the service may still have although they were deleted here, for an answer
        // given under token.
        QSet<QString> deleted(const std::optional<QString>& token) const;
        // The records changed here of which the answer may still hold the version before the
        // change: id to that version's merge time.
        QHash<QString, IsoDateTime> changed() const;
        void stopWatching();

    private:
        SyncedListBase* list_;
        Lifetime life_;
        QHash<QString, PendingDeletion> pendingAtStart_;
        QHash<QString, IsoDateTime> changedAtStart_;
        QSet<QString> deleted_;
        QHash<QString, IsoDateTime> changed_;
        bool watching_ = true;
    };

    // The ids removed by a change: pending until an accepted upload carries the list without
    // them, and watched by the fetches under way.
    void recordDeletions(const QSet<QString>& removed);
    // A record changed in place; before is its merge time before the change.
    void recordChange(const QString& id, const IsoDateTime& before);
    // Reads the pending changes stored by earlier runs (part of the load). Never throws.
    QCoro::Task<void> readPending();
    // The list was merged with the service's copy under token.
    void markMerged(const std::optional<QString>& token);

    // The token under which the list was last merged with the service's copy in this run.
    std::optional<QString> mergedToken_;
    // An element of the service's copy that could not be read, as received.
    struct ReceivedUnreadable {
        QByteArray text;
        bool object = false;
        QString error;
    };
    // The unreadable elements of a fetch's payload with their received texts (any thread).
    static std::vector<ReceivedUnreadable>
    receivedUnreadable(const service::Response& response, const boost::json::array& payload,
                       const std::vector<stored_list::UnreadableElement>& unreadable,
                       const QString& kind);
    // Keeps the objects among them for the uploads; names each new one in the debug log.
    void keepUnreadable(std::vector<ReceivedUnreadable> unreadable);

private:
    struct Round {
        bool finished = false;
        bool notMerged = false;
    };
    QCoro::Task<void> runUploadRounds();
    QCoro::Task<bool> uploadOnce();
    QCoro::Task<void> mergeBeforeUpload();
    QString pendingKey() const { return names_.storeKey + QStringLiteral("_pending"); }
    // The stored form of the pending changes; empty when there is nothing to keep.
    QString pendingText() const;
    // Writes the pending changes when they changed since the last write; the caller holds the
    // order of saves.
    QCoro::Task<void> writePendingInOrder();

    std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
    Names names_;
    SecureStore* storage_;
    service::ServiceClient* client_;
    std::function<void()> notify_;
    bool loaded_ = false;
    bool unread_ = false;
    bool rereading_ = false;
    std::function<void()> unreadChanged_;
    int active_ = 0;
    int fetchesInFlight_ = 0;
    std::vector<QByteArray> keptRemote_;
    std::vector<QByteArray> droppedRemote_; // not objects: named once, never sent back
    std::vector<QSet<QString>*> deletionWatches_;
    std::vector<QHash<QString, IsoDateTime>*> changeWatches_;
    QHash<QString, PendingDeletion> pendingDeletions_;
    QHash<QString, PendingChange> pendingChanges_;
    quint64 pendingSequence_ = 0;
    // The fingerprint of the token the list was last merged under, in this run or an earlier one.
    QByteArray mergedUnder_;
    bool pendingDirty_ = false;           // changed since the last write
    std::shared_ptr<Round> currentRound_; // running
    std::shared_ptr<Round> nextRound_;    // serves the calls made while currentRound_ runs
    // Saves write in the order they started (shared: a save may end after the list).
    std::shared_ptr<AsyncMutex> saveOrder_ = std::make_shared<AsyncMutex>();
    AsyncNotifier loadFinished_;
    AsyncNotifier rereadFinished_;
    AsyncNotifier uploadRoundFinished_;
    AsyncNotifier fetchEnded_;
    AsyncNotifier becameIdle_;
};

// The list of records of one kind.
template <SyncRecord R> class SyncedList final : public SyncedListBase {
public:
    using SyncedListBase::SyncedListBase;

    const QList<R>& items() const { return items_; }

    // Changes the list at once: f(list) returns false when it changed nothing, and then nothing
    // is notified. Otherwise the holder is notified before this returns.
    template <typename F> bool change(F&& f) {
        QList<QString> before;
        before.reserve(items_.size());
        for (const R& r : std::as_const(items_))
            before.append(r.id);
        ++revision_;
        if (!std::forward<F>(f)(items_))
            return false;
        const QSet<QString> removed = removedIds(before);
        if (!removed.isEmpty())
            recordDeletions(removed);
        notify();
        return true;
    }

    // The same for a change that knows what it takes out: f(list, taken) returns false when it
    // changed nothing, and puts every record it removed into taken. Only the ids taken are looked
    // up (one that the list still holds stays), so a long list is not gone through twice.
    template <typename F> bool changeTaking(F&& f) {
        QList<R> taken;
        ++revision_;
        if (!std::forward<F>(f)(items_, taken))
            return false;
        QSet<QString> removed;
        for (const R& r : std::as_const(taken)) {
            if (removed.contains(r.id))
                continue;
            const auto same = [&r](const R& kept) {
                return kept.id == r.id;
            };
            if (std::none_of(items_.cbegin(), items_.cend(), same))
                removed.insert(r.id);
        }
        if (!removed.isEmpty())
            recordDeletions(removed);
        notify();
        return true;
    }

    // Changes the first record with that id in place: f(record) returns false when it changed
    // nothing, and then nothing is notified. The record's merge time before the change is kept
    // (recordChange) until an accepted upload carries the change. Returns whether it changed.
    template <typename F> bool changeRecord(const QString& id, F&& f) {
        for (qsizetype i = 0; i < items_.size(); ++i) {
            if (items_.at(i).id != id)
                continue;
            const IsoDateTime before = items_.at(i).mergeTime();
            ++revision_;
            if (!std::forward<F>(f)(items_[i]))
                return false;
            recordChange(id, before);
            notify();
            return true;
        }
        return false;
    }

    // The end of the holder's load: the stored list becomes the list, keeping the records that
    // changes made before now (in place of a stored record with the same id, else appended).
    // Does not notify. Returns whether such records were kept.
    bool finishLoad(QList<R> stored) {
        const bool earlier = !items_.isEmpty();
        if (earlier) {
            QHash<QString, qsizetype> index;
            for (qsizetype i = 0; i < stored.size(); ++i)
                index.insert(stored[i].id, i);
            for (const R& r : std::as_const(items_)) {
                const auto it = index.constFind(r.id);
                if (it != index.cend()) {
                    stored[*it] = r;
                } else {
                    index.insert(r.id, stored.size());
                    stored.append(r);
                }
            }
        }
        items_ = std::move(stored);
        ++revision_;
        markLoaded();
        return earlier;
    }

    QCoro::Task<void> fetchAndMerge() override;

    // How a holder's load treats what it reads: the failure line of a store that could not be
    // read, and of a stored text that does not decode. Where decodeFailure is empty, an
    // undecodable text counts as a read failure.
    struct LoadPolicy {
        QString readFailure;   // "Error loading annotations: "
        QString decodeFailure; // "Error parsing annotations: "
        // When the load notifies the holder: always (the list may hold earlier changes), only
        // when a list was read, or never (the holder notifies for itself).
        enum class Notify { always, whenRead, never } notify = Notify::always;
        // An empty stored text counts as no list stored (else it is a text that does not decode).
        bool emptyIsAbsent = false;
    };

    // The end of a holder's load from the stored text (nullopt: no list stored): decoded on a
    // worker thread, then into the list (finishLoad), and the holder notified. An undecodable
    // text is logged; it leaves the list empty and, without a decodeFailure line, stops the load
    // like a read failure. Returns whether the load went through (the fetch may follow); false
    // also when the list was destroyed meanwhile.
    QCoro::Task<bool> finishLoadFrom(std::optional<QString> text, LoadPolicy policy);
    // The whole load of a list that has a store key of its own: reads it, finishLoadFrom(), then
    // starts the fetch and merge. A read failure leaves the list empty and fetches nothing.
    QCoro::Task<void> load(LoadPolicy policy);

    // The stored and received forms (models/stored_list.h).
    static QList<R> decode(const boost::json::value& value, const QString& context) {
        return stored_list::decode<R>(value, context);
    }
    static QList<R> decode(const boost::json::array& array, const QString& context) {
        return stored_list::decodeArray<R>(array, context);
    }
    static QList<R> decodeStored(const QString& text) { return stored_list::decodeStored<R>(text); }
    static boost::json::array encode(const QList<R>& list) { return stored_list::encode<R>(list); }

    // The merge of the service's copy into the local list (see SyncedListBase).
    static QList<R> merged(const QList<R>& local, const QList<R>& remote,
                           const QSet<QString>& deletedMeanwhile = {},
                           const QHash<QString, IsoDateTime>& changedBases = {}) {
        QList<R> values;
        values.reserve(local.size() + remote.size());
        QHash<QString, qsizetype> index;
        for (const R& r : local) {
            const auto it = index.constFind(r.id);
            if (it != index.cend()) {
                values[*it] = r;
            } else {
                index.insert(r.id, values.size());
                values.append(r);
            }
        }
        for (const R& r : remote) {
            const auto it = index.constFind(r.id);
            if (it == index.cend()) {
                if (deletedMeanwhile.contains(r.id))
                    continue;
                index.insert(r.id, values.size());
                values.append(r);
            } else if (!r.mergeTimeWasAbsent() && values[*it].mergeTime() < r.mergeTime()) {
                // The version a change here was made to does not undo the change.
                const auto base = changedBases.constFind(r.id);
                if (base == changedBases.cend() || *base != r.mergeTime())
                    values[*it] = r;
            }
        }
        return values;
    }

    // The end of a holder's load whose read of the store failed (logged by the holder).
    void finishLoadUnread(const LoadPolicy& policy) {
        policy_ = policy;
        markUnread();
    }

protected:
    std::function<QByteArray()> listTextJob() const override {
        return [items = items_] {
            return QByteArray::fromStdString(boost::json::serialize(encode(items)));
        };
    }
    QCoro::Task<void> takeInStored(std::optional<QString> text) override {
        const Lifetime life = lifetime();
        StoredText stored = co_await readStoredText(std::move(text), policy_.emptyIsAbsent);
        if (!*life)
            co_return;
        co_await readPending();
        if (!*life)
            co_return;
        markStoredRead();
        LoadPolicy policy = policy_;
        policy.notify = LoadPolicy::Notify::always;
        finishLoadFrom(std::move(stored), policy);
    }
    QString readFailureLine() const override { return policy_.readFailure; }

private:
    // A stored text as read: its records, whether a list was read, or why it did not decode.
    struct StoredText {
        QList<R> records;
        bool decoded = false;
        QString error; // the text did not decode
    };
    // Decodes the text on a worker thread. An absent text (or an empty one, where emptyIsAbsent)
    // gives no records.
    static QCoro::Task<StoredText> readStoredText(std::optional<QString> text, bool emptyIsAbsent);
    bool finishLoadFrom(StoredText stored, const LoadPolicy& policy);

    // What a fetch's answer gives once read and merged with a copy of the list.
    struct Received {
        FetchAnswer::Kind kind = FetchAnswer::Kind::Stop;
        QString error;
        QList<R> remote;
        std::vector<ReceivedUnreadable> unreadable;
        QList<R> merged;
    };
    // The merge of remote into the list, on a worker thread while the list stays as it is
    // meanwhile (a few tries), else here.
    QCoro::Task<QList<R>> mergeRemote(QList<R> remote, const FetchScope& scope,
                                      std::optional<QString> token, QList<R> firstTry,
                                      quint64 firstTryRevision);

    // The ids of before that the list no longer has. A change touches a stretch of the list: the
    // ids before and after it that stay in order are not looked up.
    QSet<QString> removedIds(const QList<QString>& before) const {
        qsizetype head = 0;
        const qsizetype common = std::min(before.size(), items_.size());
        while (head < common && before[head] == items_[head].id)
            ++head;
        qsizetype tail = 0;
        while (tail < common - head &&
               before[before.size() - 1 - tail] == items_[items_.size() - 1 - tail].id)
            ++tail;
        QSet<QString> middle;
        for (qsizetype i = head; i < items_.size() - tail; ++i)
            middle.insert(items_[i].id);
        QSet<QString> removed;
        for (qsizetype i = head; i < before.size() - tail; ++i) {
            const QString& id = before[i];
            if (middle.contains(id) || removed.contains(id))
                continue;
            // A duplicate of an id kept in the unchanged stretches stays.
            const auto same = [&id](const R& r) {
                return r.id == id;
            };
            if (std::any_of(items_.cbegin(), items_.cbegin() + head, same) ||
                std::any_of(items_.cend() - tail, items_.cend(), same))
                continue;
            removed.insert(id);
        }
        return removed;
    }

    QList<R> items_;
    // Counts the changes of items_: a merge made on a copy is taken only while it is unchanged.
    quint64 revision_ = 0;
    LoadPolicy policy_;
};

template <SyncRecord R> QCoro::Task<void> SyncedList<R>::fetchAndMerge() {
    const Lifetime life = lifetime();
    auto busy = activity();
    if (!isLoaded()) {
        co_await waitUntilLoaded();
        if (!*life)
            co_return;
    }
    if (storedListUnread()) {
        const bool read = co_await readUnreadList();
        if (!*life || !read)
            co_return;
    }
    const QString failure = fetchFailurePrefix();
    FetchScope scope(this);
    std::optional<QString> token;
    try {
        token = co_await storedToken();
    } catch (const std::exception& e) {
        debug_log::failure(lcSync(), failure + QString::fromUtf8(e.what()));
        co_return;
    }
    if (!*life || !token)
        co_return;
    service::CallOptions options;
    options.bearer = *token;
    const QString path = QLatin1Char('/') + kind();
    const service::Response response = co_await client()->get(path, options);
    if (!*life)
        co_return;

    // Read and merged on a worker thread, with the list as it is now.
    auto received = std::make_shared<Received>();
    const quint64 mergedRevision = revision_;
    {
        const QString name = kind();
        const QList<R> local = items_;
        const QSet<QString> deleted = scope.deleted(token);
        const QHash<QString, IsoDateTime> changed = scope.changed();
        const QFuture<void> reading =
            startOnWorker([received, response, name, local, deleted, changed] {
                try {
                    FetchAnswer answer = readFetchAnswer(response, name);
                    received->kind = answer.kind;
                    received->error = answer.error;
                    if (answer.kind != FetchAnswer::Kind::Payload)
                        return;
                    std::vector<stored_list::UnreadableElement> unreadable;
                    received->remote = stored_list::decodeReadable<R>(
                        answer.payload, QLatin1Char('"') + name + QLatin1Char('"'), unreadable);
                    received->unreadable =
                        receivedUnreadable(response, answer.payload, unreadable, name);
                    received->merged = merged(local, received->remote, deleted, changed);
                } catch (const std::exception& e) {
                    received->kind = FetchAnswer::Kind::Failure;
                    received->error = QString::fromUtf8(e.what());
                }
            });
        co_await reading;
    }
    if (!*life)
        co_return;
    if (received->kind == FetchAnswer::Kind::Failure) {
        debug_log::failure(lcSync(), failure + received->error);
        co_return;
    }
    if (received->kind == FetchAnswer::Kind::Stop)
        co_return;
    keepUnreadable(std::move(received->unreadable));
    QList<R> result = co_await mergeRemote(received->remote, scope, token,
                                           std::move(received->merged), mergedRevision);
    if (!*life)
        co_return;
    // Changes from here on are changes of the merged list.
    scope.stopWatching();
    items_ = std::move(result);
    markMerged(token);
    notify();
    co_await save();
    if (!*life)
        co_return;
    co_await uploadRound();
}

template <SyncRecord R>
QCoro::Task<typename SyncedList<R>::StoredText>
SyncedList<R>::readStoredText(std::optional<QString> text, bool emptyIsAbsent) {
    auto stored = std::make_shared<StoredText>();
    if (text && !(emptyIsAbsent && text->isEmpty())) {
        const QFuture<void> decoding = startOnWorker([stored, text] {
            try {
                stored->records = decodeStored(*text);
                stored->decoded = true;
            } catch (const std::exception& e) {
                stored->error = QString::fromUtf8(e.what());
            }
        });
        co_await decoding;
    }
    co_return std::move(*stored);
}

template <SyncRecord R>
QCoro::Task<bool> SyncedList<R>::finishLoadFrom(std::optional<QString> text, LoadPolicy policy) {
    const Lifetime life = lifetime();
    StoredText stored = co_await readStoredText(std::move(text), policy.emptyIsAbsent);
    if (!*life)
        co_return false;
    co_await readPending();
    if (!*life)
        co_return false;
    co_return finishLoadFrom(std::move(stored), policy);
}

template <SyncRecord R>
bool SyncedList<R>::finishLoadFrom(StoredText stored, const LoadPolicy& policy) {
    policy_ = policy;
    if (!stored.error.isEmpty()) {
        const bool stops = policy.decodeFailure.isEmpty();
        debug_log::failure(lcSync(),
                           (stops ? policy.readFailure : policy.decodeFailure) + stored.error);
        if (stops) {
            finishLoad({});
            return false;
        }
    }
    finishLoad(std::move(stored.records));
    if (policy.notify == LoadPolicy::Notify::always ||
        (policy.notify == LoadPolicy::Notify::whenRead && stored.decoded))
        notify();
    return true;
}

template <SyncRecord R>
QCoro::Task<QList<R>> SyncedList<R>::mergeRemote(QList<R> remote, const FetchScope& scope,
                                                 std::optional<QString> token, QList<R> firstTry,
                                                 quint64 firstTryRevision) {
    const Lifetime life = lifetime();
    auto attempt = std::make_shared<QList<R>>(std::move(firstTry));
    quint64 attemptRevision = firstTryRevision;
    // Changes made while a merge runs are rare and quick: a few tries, then the merge here.
    for (int tries = 1; revision_ != attemptRevision && tries < 3; ++tries) {
        attemptRevision = revision_;
        const QList<R> local = items_;
        const QSet<QString> deleted = scope.deleted(token);
        const QHash<QString, IsoDateTime> changed = scope.changed();
        const QFuture<void> merging = startOnWorker([attempt, local, remote, deleted, changed] {
            *attempt = merged(local, remote, deleted, changed);
        });
        co_await merging;
        if (!*life)
            co_return {};
    }
    if (revision_ == attemptRevision)
        co_return std::move(*attempt);
    co_return merged(items_, remote, scope.deleted(token), scope.changed());
}

template <SyncRecord R> QCoro::Task<void> SyncedList<R>::load(LoadPolicy policy) {
    const Lifetime life = lifetime();
    auto busy = activity();
    const StoredRead read = co_await readStoredOrError();
    if (!*life)
        co_return;
    const std::optional<QString>& text = read.text;
    if (!read.error.isEmpty()) {
        debug_log::failure(lcSync(), policy.readFailure + read.error);
        finishLoadUnread(policy);
        co_return;
    }
    if (!co_await finishLoadFrom(text, policy) || !*life)
        co_return;
    async::startDetached(fetchAndMerge(),
                         QStringLiteral("Error fetching/merging ") + kind() + QStringLiteral(": "));
}
