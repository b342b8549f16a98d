#pragma once

// A per-test world for the synchronised lists: the shared service world (service_test_env.h);
// and the three holders seen through one small interface, so that a test of the synchronisation
// runs once per list.
#include "providers/annotations_provider.h"
#include "providers/folders_provider.h"
#include "providers/settings_provider.h"
#include "service_test_env.h"
#include "utils/async.h"
#include "utils/json_text.h"

#include <QCoro/QCoroTask>
#include <QFile>
#include <QTemporaryDir>

#include <chrono>
#include <memory>
#include <optional>

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

namespace sync_test {

using namespace std::chrono_literals;

using service_test::kEmail;
using service_test::kPassword;
using service_test::kUser;
using test_support::spin;

enum class Kind { folders, annotations, bookmarks };

// The time of the records these tests make.
inline const QString kRecordTime = QStringLiteral("2024-01-01T10:00:00.000Z");

inline QString kindName(Kind k) {
    switch (k) {
    case Kind::folders:
        return QStringLiteral("folders");
    case Kind::annotations:
        return QStringLiteral("annotations");
    case Kind::bookmarks:
        break;
    }
    return QStringLiteral("bookmarks");
}

inline QString storeKey(Kind k) {
    return k == Kind::folders ? QStringLiteral("user_folders") : kindName(k);
}

// The field that tells two versions of a record apart in these tests.
inline const char* labelKey(Kind k) {
    switch (k) {
    case Kind::folders:
        return "name";
    case Kind::annotations:
        return "note";
    case Kind::bookmarks:
        break;
    }
    return "nodeTitle";
}

// A record's JSON form with the given id, label and merge time (no time key when nullopt).
inline boost::json::object record(Kind k, const QString& id, const QString& label,
                                  std::optional<QString> time) {
    boost::json::object o;
    o["id"] = json_text::toJson(id);
    if (k == Kind::folders) {
        o["name"] = json_text::toJson(label);
        o["parentId"] = nullptr;
        o["type"] = "all";
        o["createdAt"] = "2024-01-01T00:00:00.000Z";
        if (time)
            o["updatedAt"] = json_text::toJson(*time);
        return o;
    }
    o["lawId"] = "uu-1-2024";
    o["lawTitle"] = "Undang-Undang Nomor 1 Tahun 2024";
    o["nodeId"] = json_text::toJson(QStringLiteral("node-") + id);
    o["nodeType"] = "PASAL";
    o["nodeNumber"] = "1";
    if (k == Kind::annotations) {
        o["nodeTitle"] = "";
        o["nodeContent"] = "<p>isi</p>";
        o["note"] = json_text::toJson(label);
        o["link"] = nullptr;
    } else {
        o["nodeTitle"] = json_text::toJson(label);
        o["nodeContent"] = "<p>isi</p>";
    }
    o["folderId"] = nullptr;
    if (time)
        o["timestamp"] = json_text::toJson(*time);
    return o;
}

inline QString text(const boost::json::value& v) {
    return json_text::serialize(v);
}

// The labels of a JSON list, in order.
inline QStringList labelsOf(Kind k, const boost::json::array& list) {
    QStringList out;
    for (const auto& v : list)
        out << json_text::toQString(v.as_object().at(labelKey(k)).as_string());
    return out;
}

inline QStringList labelsOfText(Kind k, const std::optional<QString>& stored) {
    if (!stored)
        return {};
    json_text::ParseError ec;
    const boost::json::value v = json_text::parse(*stored, ec);
    return ec || !v.is_array() ? QStringList{QStringLiteral("<not a list>")}
                               : labelsOf(k, v.as_array());
}

// One holder seen through what the synchronisation tests need.
class Holder {
public:
    virtual ~Holder() = default;
    virtual QObject* object() = 0;               // the holder
    virtual const char* listChanged() const = 0; // its list's change signal, for QSignalSpy
    virtual QStringList ids() const = 0;
    virtual QStringList labels() const = 0;
    virtual boost::json::array json() const = 0;
    // These start the holder's operation and return at once (the change is made by then).
    virtual void add(const QString& label) = 0;
    virtual void removeId(const QString& id) = 0;
    // Gives the record with that id a new label, stamped now (false: the list has no such edit).
    virtual bool relabel(const QString& id, const QString& label) = 0;
    virtual QCoro::Task<void> fetchAndMerge() = 0;
    virtual QCoro::Task<void> upload() = 0;
    virtual QCoro::Task<void> idle() = 0;
    virtual bool isLoaded() const = 0;
    virtual bool loadFailed() const = 0;

    QString idOf(const QString& label) const {
        const qsizetype i = labels().indexOf(label);
        return i < 0 ? QString() : ids()[i];
    }
    void remove(const QString& label) { removeId(idOf(label)); }
};

template <typename R> boost::json::array encode(const QList<R>& list) {
    boost::json::array a;
    for (const R& r : list)
        a.push_back(r.toJson());
    return a;
}

class FoldersHolder final : public Holder {
public:
    FoldersHolder(SecureStore* s, service::ServiceClient* c)
        : p(s, c) {}
    QObject* object() override { return &p; }
    const char* listChanged() const override { return SIGNAL(foldersChanged()); }
    QStringList ids() const override {
        QStringList out;
        for (const auto& f : p.folders())
            out << f.id;
        return out;
    }
    QStringList labels() const override {
        QStringList out;
        for (const auto& f : p.folders())
            out << f.name;
        return out;
    }
    boost::json::array json() const override { return encode(p.folders()); }
    void add(const QString& label) override {
        async::startDetached(noResult(p.createFolder(label, std::nullopt)));
    }
    void removeId(const QString& id) override { async::startDetached(p.deleteFolder(id)); }
    bool relabel(const QString& id, const QString& label) override {
        async::startDetached(p.updateFolder(id, label, std::nullopt));
        return true;
    }
    QCoro::Task<void> fetchAndMerge() override { return p.fetchAndMergeFolders(); }
    QCoro::Task<void> upload() override { return p.syncFoldersToServer(); }
    QCoro::Task<void> idle() override { return p.waitUntilIdle(); }
    bool isLoaded() const override { return p.isLoaded(); }
    bool loadFailed() const override { return p.loadFailed(); }

    static QCoro::Task<void> noResult(QCoro::Task<UserFolder> task) { co_await std::move(task); }

    FoldersProvider p;
};

class AnnotationsHolder final : public Holder {
public:
    AnnotationsHolder(SecureStore* s, service::ServiceClient* c)
        : p(s, c) {}
    QObject* object() override { return &p; }
    const char* listChanged() const override { return SIGNAL(annotationsChanged()); }
    QStringList ids() const override {
        QStringList out;
        for (const auto& a : p.annotations())
            out << a.id;
        return out;
    }
    QStringList labels() const override {
        QStringList out;
        for (const auto& a : p.annotations())
            out << a.note;
        return out;
    }
    boost::json::array json() const override { return encode(p.annotations()); }
    void add(const QString& label) override {
        AnnotationsProvider::NewAnnotation args;
        args.lawId = QStringLiteral("uu-1-2024");
        args.lawTitle = QStringLiteral("Undang-Undang Nomor 1 Tahun 2024");
        args.node = NodeFields(QStringLiteral("node-") + label, QStringLiteral("PASAL"),
                               QStringLiteral("1"), QString(), QStringLiteral("<p>isi</p>"));
        args.note = label;
        async::startDetached(p.addAnnotation(args));
    }
    void removeId(const QString& id) override { async::startDetached(p.deleteAnnotationById(id)); }
    bool relabel(const QString& id, const QString& label) override {
        async::startDetached(p.updateAnnotationById({.id = id, .note = label}));
        return true;
    }
    QCoro::Task<void> fetchAndMerge() override { return p.fetchAndMergeAnnotations(); }
    QCoro::Task<void> upload() override { return p.syncAnnotationsToServer(); }
    QCoro::Task<void> idle() override { return p.waitUntilIdle(); }
    bool isLoaded() const override { return p.isLoaded(); }
    bool loadFailed() const override { return p.loadFailed(); }

    AnnotationsProvider p;
};

class BookmarksHolder final : public Holder {
public:
    BookmarksHolder(SecureStore* s, service::ServiceClient* c)
        : p(s, c) {}
    QObject* object() override { return &p; }
    const char* listChanged() const override { return SIGNAL(bookmarksChanged()); }
    QStringList ids() const override {
        QStringList out;
        for (const auto& b : p.bookmarks())
            out << b.id;
        return out;
    }
    QStringList labels() const override {
        QStringList out;
        for (const auto& b : p.bookmarks())
            out << b.nodeTitle;
        return out;
    }
    boost::json::array json() const override { return encode(p.bookmarks()); }
    void add(const QString& label) override {
        const NodeFields node(QStringLiteral("node-") + label, QStringLiteral("PASAL"),
                              QStringLiteral("1"), label, QStringLiteral("<p>isi</p>"));
        async::startDetached(p.addBookmark(QStringLiteral("uu-1-2024"),
                                           QStringLiteral("Undang-Undang Nomor 1 Tahun 2024"), node,
                                           std::nullopt));
    }
    void removeId(const QString& id) override { async::startDetached(p.removeBookmarkById(id)); }
    bool relabel(const QString&, const QString&) override { return false; }
    QCoro::Task<void> fetchAndMerge() override { return p.fetchAndMergeBookmarks(); }
    QCoro::Task<void> upload() override { return p.syncBookmarksToServer(); }
    QCoro::Task<void> idle() override { return p.waitUntilIdle(); }
    bool isLoaded() const override { return p.isLoaded(); }
    bool loadFailed() const override { return p.bookmarksLoadFailed(); }

    SettingsProvider p;
};

struct Env : service_test::World {
    // Signs in as the app would have: a fresh session token, stored under "auth_token".
    QString signIn() {
        const QString token = service.signInElsewhere(kUser, kPassword);
        put(QStringLiteral("auth_token"), token);
        return token;
    }
    void signOut() { QCoro::waitFor(store.remove(QStringLiteral("auth_token"))); }

    // A holder of the kind on this world (its load has started, not necessarily ended), on the
    // world's store or on another device's.
    std::unique_ptr<Holder> holder(Kind k, SecureStore* on = nullptr) {
        SecureStore* s = on ? on : &store;
        switch (k) {
        case Kind::folders:
            return std::make_unique<FoldersHolder>(s, &client);
        case Kind::annotations:
            return std::make_unique<AnnotationsHolder>(s, &client);
        case Kind::bookmarks:
            break;
        }
        return std::make_unique<BookmarksHolder>(s, &client);
    }
    // The same, once its load and everything the load started have ended.
    std::unique_ptr<Holder> settled(Kind k, SecureStore* on = nullptr) {
        auto h = holder(k, on);
        QCoro::waitFor(h->idle());
        return h;
    }

    std::optional<QString> stored(const QString& key) { return QCoro::waitFor(store.read(key)); }
    void put(const QString& key, const QString& value) { QCoro::waitFor(store.write(key, value)); }
    void putList(Kind k, const boost::json::array& list) { put(storeKey(k), text(list)); }

    void serviceHas(Kind k, boost::json::array list) {
        service.setList(kUser, kindName(k), std::move(list));
    }
    QStringList serviceLabels(Kind k) const {
        return labelsOf(k, service.list(kUser, kindName(k)));
    }
    QList<fake_service::Request> uploads(Kind k) const {
        return service.requests("POST", QLatin1Char('/') + kindName(k) + QStringLiteral("/sync"));
    }
    QList<fake_service::Request> fetches(Kind k) const {
        return service.requests("GET", QLatin1Char('/') + kindName(k));
    }

    // Makes the store unreadable for a while, as a locked key store does: every operation fails
    // until unlockStore() puts the file back as it was.
    void lockStore() {
        QFile f(SecureStore::storeFilePath(home.dataDir()));
        if (!f.open(QIODevice::ReadOnly))
            qFatal("cannot open the store file");
        lockedStore_ = f.readAll();
        f.close();
        damageStore();
    }
    void unlockStore() {
        QFile f(SecureStore::storeFilePath(home.dataDir()));
        if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate) || f.write(lockedStore_) < 0)
            qFatal("cannot put the store file back");
    }

    // Damages the store file so that every operation of a store on it fails.
    void damageStore() {
        put(QStringLiteral("probe"), QStringLiteral("x"));
        QFile f(SecureStore::storeFilePath(home.dataDir()));
        if (!f.open(QIODevice::ReadWrite))
            qFatal("cannot open the store file");
        QByteArray bytes = f.readAll();
        bytes[bytes.size() - 1] = char(bytes[bytes.size() - 1] ^ 0x5A);
        f.seek(0);
        f.write(bytes);
    }

private:
    QByteArray lockedStore_;
};

// Another device of the same account: a secure store of its own and a session of its own.
struct OtherDevice {
    QTemporaryDir dir;
    SecureStore store{SecureStore::Options{dir.path(), QStringLiteral("KAVOrind-test"),
                                           SecureStore::KeyService::KeyFileOnly}};

    void signIn(Env& env) {
        QCoro::waitFor(store.write(QStringLiteral("auth_token"),
                                   env.service.signInElsewhere(kUser, kPassword)));
    }
};

// Keeps a store folder busy: holds the store's process lock as another program would, with a
// write queued behind it, so every later operation of the folder waits until release(). A holder
// made meanwhile has surely not finished its load.
class BusyStore {
public:
    explicit BusyStore(Env& env)
        : fd_(::open(QFile::encodeName(env.home.dataDir() + QStringLiteral("/secure_store.lock"))
                         .constData(),
                     O_RDWR | O_CREAT | O_CLOEXEC, 0600)) {
        if (fd_ < 0 || ::flock(fd_, LOCK_EX) != 0)
            qFatal("cannot lock the store");
        async::startDetached(env.store.write(QStringLiteral("busy"), QStringLiteral("1")));
    }
    BusyStore(const BusyStore&) = delete;
    BusyStore& operator=(const BusyStore&) = delete;
    ~BusyStore() { release(); }
    void release() {
        if (fd_ >= 0) {
            ::flock(fd_, LOCK_UN);
            ::close(fd_);
            fd_ = -1;
        }
    }

private:
    int fd_;
};

} // namespace sync_test
