/*
 * Keeps the user's folders in a SyncedList and exposes them to C++ and QML. The constructor
 * connects the list's change and unread callbacks to the two signals, then starts loading without
 * waiting. Every edit changes the list through change or changeRecord and then awaits persist.
 * Queries read folders() directly, and any walk over parent ids keeps a set of visited ids so that
 * a cycle ends it. New ids come from a creation clock that skips any time whose id the list
 * already holds.
 */
#include "providers/folders_provider.h"

#include "platform/secure_store.h"
#include "utils/async.h"
#include "utils/ecma_regex.h"
#include "utils/json_variant.h"

#include <QHash>
#include <QSet>

namespace {

const QString kStoreKey = QStringLiteral("user_folders");

} // namespace

FoldersProvider::FoldersProvider(SecureStore* store, service::ServiceClient* client,
                                 QObject* parent)
    : QObject(parent)
    , list_({QStringLiteral("folders"), kStoreKey}, store, client,
            [this] { emit foldersChanged(); }) {
    list_.setUnreadListener([this] { emit loadFailedChanged(); });
    // The load runs detached, so the constructor returns before the list is read; a failure goes
    // to startDetached with this message prefix.
    async::startDetached(loadFolders(), QStringLiteral("Error loading user folders: "));
}

FoldersProvider::~FoldersProvider() = default;

QCoro::Task<void> FoldersProvider::loadFolders() {
    // A stored list that does not decode stops the load as a failed read does.
    using Policy = SyncedList<UserFolder>::LoadPolicy;
    co_await list_.load({QStringLiteral("Error loading user folders: "), QString(),
                         Policy::Notify::whenRead, true});
}

QCoro::Task<void> FoldersProvider::waitUntilLoaded() {
    co_await list_.waitUntilLoaded();
}

QCoro::Task<void> FoldersProvider::waitUntilIdle() {
    co_await list_.waitUntilIdle();
}

QCoro::Task<void> FoldersProvider::saveFolders() {
    co_await list_.save();
}

QCoro::Task<void> FoldersProvider::syncFoldersToServer() {
    co_await list_.upload();
}

QCoro::Task<void> FoldersProvider::fetchAndMergeFolders() {
    co_await list_.fetchAndMerge();
}

// ---- changes ----

IsoDateTime FoldersProvider::newCreationTime() {
    // The ids are gathered once, so each time the clock tries is checked with a set lookup instead
    // of a scan of the list.
    QSet<QString> ids;
    for (const UserFolder& f : folders())
        ids.insert(f.id);
    return creationClock_.next(
        [&ids](const IsoDateTime& t) { return ids.contains(UserFolder::idFor(t)); });
}

QCoro::Task<UserFolder> FoldersProvider::createFolder(QString name,
                                                      std::optional<QString> parentId) {
    const IsoDateTime now = newCreationTime();
    UserFolder folder;
    // The id, createdAt and updatedAt all come from one time, so the id always matches the
    // creation time.
    folder.id = UserFolder::idFor(now);
    folder.name = ecmaTrim(name);
    folder.parentId = parentId;
    folder.type = QStringLiteral("all");
    folder.createdAt = now;
    folder.updatedAt = now;
    // The folder is appended, so it comes last in list order and last among its parent's
    // subfolders.
    list_.change([&folder](QList<UserFolder>& list) {
        list.append(folder);
        return true;
    });
    // The returned folder is the local copy; the caller gets it only after the persist has
    // finished.
    co_await list_.persist();
    co_return folder;
}

QCoro::Task<void> FoldersProvider::updateFolder(QString id, QString name,
                                                std::optional<QString> parentId) {
    const IsoDateTime now = IsoDateTime::now();
    const QString newName = ecmaTrim(name);
    // changeRecord reports whether a record with that id was found, so an unknown id skips the
    // persist.
    const bool changed = list_.changeRecord(id, [&](UserFolder& f) {
        f = f.copyWith(newName, parentId, now);
        return true;
    });
    if (changed)
        co_await list_.persist();
}

QCoro::Task<void> FoldersProvider::deleteFolder(QString id) {
    // The list always contains id itself, even if no folder has it, so the removal below also
    // works on an unknown id.
    const QStringList collected = getDescendantFolderIds(id);
    const QSet<QString> removed(collected.cbegin(), collected.cend());
    list_.change([&removed](QList<UserFolder>& list) {
        list.removeIf([&removed](const UserFolder& f) { return removed.contains(f.id); });
        return true;
    });
    co_await list_.persist();
}

// ---- queries ----

QStringList FoldersProvider::getDescendantFolderIds(const QString& id) const {
    // Children of each parent id, in list order.
    QHash<QString, QList<qsizetype>> children;
    const QList<UserFolder>& list = folders();
    // The map stores positions rather than copies, so each child's id is read from the list.
    for (qsizetype i = 0; i < list.size(); ++i)
        if (list[i].parentId)
            children[*list[i].parentId].append(i);
    QStringList result{id};
    QSet<QString> seen{id};
    // result grows while this loop reads it, which makes it a breadth-first queue. Example: A has
    // children B and C, and B has child D; the order is A, B, C, D.
    for (qsizetype next = 0; next < result.size(); ++next) {
        const auto it = children.constFind(result[next]);
        if (it == children.cend())
            continue;
        for (qsizetype i : *it) {
            const QString& child = list[i].id;
            // If a child was already queued, it is skipped; if A's parent is D and D's parent is
            // A, A is not added again.
            if (seen.contains(child))
                continue;
            seen.insert(child);
            result.append(child);
        }
    }
    return result;
}

// The optionals are compared as a whole: nullopt matches only nullopt, and an empty string does
// not match nullopt.
QList<UserFolder> FoldersProvider::getSubfolders(const std::optional<QString>& id) const {
    QList<UserFolder> out;
    for (const UserFolder& f : folders())
        if (f.parentId == id)
            out.append(f);
    return out;
}

QList<UserFolder> FoldersProvider::getRootFolders() const {
    QList<UserFolder> out;
    for (const UserFolder& f : folders())
        if (f.isRoot())
            out.append(f);
    return out;
}

std::optional<UserFolder> FoldersProvider::getFolderById(const std::optional<QString>& id) const {
    if (!id || id->isEmpty())
        return std::nullopt;
    for (const UserFolder& f : folders())
        if (f.id == *id)
            return f;
    return std::nullopt;
}

std::optional<QString> FoldersProvider::getFolderName(const std::optional<QString>& id) const {
    const std::optional<UserFolder> f = getFolderById(id);
    if (!f)
        return std::nullopt;
    return f->name;
}

QList<UserFolder> FoldersProvider::getBreadcrumbs(const std::optional<QString>& id) const {
    QList<UserFolder> path;
    std::optional<UserFolder> current = getFolderById(id);
    if (!current)
        return path;
    // With A's parent B and B's parent A, the path for A is B, A, and the walk stops there.
    QSet<QString> onPath{current->id};
    path.append(*current);
    while (current->parentId && !current->parentId->isEmpty()) {
        std::optional<UserFolder> parent = getFolderById(current->parentId);
        // A missing parent ends the path at the folder whose parent could not be found.
        if (!parent || onPath.contains(parent->id))
            break;
        onPath.insert(parent->id);
        path.prepend(*parent);
        current = std::move(parent);
    }
    return path;
}

QVariantList FoldersProvider::foldersForQml() const {
    QVariantList out;
    out.reserve(folders().size());
    for (const UserFolder& f : folders())
        out.append(json_variant::toVariantMap(f.toJson()));
    return out;
}
