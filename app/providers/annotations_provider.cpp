/*
 * Holds the user's notes in a SyncedList and forwards its load, save, upload and merge. Each edit
 * runs inside list_.change or list_.changeRecord, tells notedNodes_ what happened to the list, and
 * then awaits list_.persist. The listener given to list_ at construction refreshes notedNodes_ and
 * emits annotationsChanged. New notes take their times from creationClock_, checked against the
 * ids already in the list.
 */
#include "providers/annotations_provider.h"

#include "models/item_id_scheme.h"
#include "models/record_json.h"
#include "platform/secure_store.h"
#include "utils/analytics_helper.h"
#include "utils/async.h"
#include "utils/json_variant.h"

#include <QSet>

namespace {

const QString kStoreKey = QStringLiteral("annotations");

} // namespace

// ---- AnnotationsProvider ----

AnnotationsProvider::AnnotationsProvider(SecureStore* store, service::ServiceClient* client,
                                         QObject* parent)
    : QObject(parent)
    , list_({QStringLiteral("annotations"), kStoreKey}, store, client, [this] {
        // notedNodes_ is handed the current items before the signal goes out, so code reacting to
        // annotationsChanged queries a node set that has already seen them.
        notedNodes_.notified(list_.items());
        emit annotationsChanged();
    }) {
    // Lets QML follow loadFailed, which reports whether the stored list could be read.
    list_.setUnreadListener([this] { emit loadFailedChanged(); });
    // The load is not awaited here; callers that need the list await waitUntilLoaded, and a
    // failure is only logged with this prefix.
    async::startDetached(loadAnnotations(), QStringLiteral("Error loading annotations: "));
}

AnnotationsProvider::~AnnotationsProvider() = default;

QCoro::Task<void> AnnotationsProvider::loadAnnotations() {
    co_await list_.load({QStringLiteral("Error loading annotations: "),
                         QStringLiteral("Error parsing annotations: ")});
}

QCoro::Task<void> AnnotationsProvider::waitUntilLoaded() {
    co_await list_.waitUntilLoaded();
}

QCoro::Task<void> AnnotationsProvider::waitUntilIdle() {
    co_await list_.waitUntilIdle();
}

QCoro::Task<void> AnnotationsProvider::saveAnnotations() {
    co_await list_.save();
}

QCoro::Task<void> AnnotationsProvider::syncAnnotationsToServer() {
    co_await list_.upload();
}

QCoro::Task<void> AnnotationsProvider::fetchAndMergeAnnotations() {
    co_await list_.fetchAndMerge();
}

// ---- changes ----

IsoDateTime AnnotationsProvider::newCreationTime(const QString& nodeId,
                                                 const std::optional<QString>& folderId) {
    // Collected once, so the clock's check of each candidate time is a set lookup.
    QSet<QString> ids;
    for (const AnnotationItem& a : annotations())
        ids.insert(a.id);
    // The check is true when a time would give an id that a note already has. So two notes on one
    // node and folder added within the same millisecond still get different ids.
    return creationClock_.next([&](const IsoDateTime& t) {
        return ids.contains(ItemIdScheme::make(nodeId, folderId, t));
    });
}

QCoro::Task<void> AnnotationsProvider::addAnnotation(NewAnnotation args) {
    const AnnotationItem item({
        .folderId = args.folderId,
        .lawId = args.lawId,
        .lawTitle = args.lawTitle,
        .link = args.link,
        .nodeContent = args.node.content,
        .nodeId = args.node.id,
        .nodeNumber = args.node.number,
        .nodeTitle = args.node.title,
        .nodeType = args.node.type,
        .note = args.note,
        .timestamp = newCreationTime(args.node.id, args.folderId),
        .id = std::nullopt,
    });
    // Returning true reports a change; notedNodes_.added updates the node set for just the one new
    // item.
    list_.change([&](QList<AnnotationItem>& list) {
        notedNodes_.added(item);
        list.append(item);
        return true;
    });
    // Not awaited, so the analytics call never delays the save.
    async::startDetached(AnalyticsHelper::logEvent());
    co_await list_.persist();
}

QCoro::Task<void> AnnotationsProvider::updateAnnotationById(AnnotationEdit args) {
    const IsoDateTime now = IsoDateTime::now();
    const bool changed = list_.changeRecord(args.id, [&](AnnotationItem& a) {
        a = AnnotationItem({
            .folderId = args.folderId,
            .lawId = a.lawId,
            .lawTitle = a.lawTitle,
            .link = args.link,
            .nodeContent = a.nodeContent,
            .nodeId = a.nodeId,
            .nodeNumber = a.nodeNumber,
            .nodeTitle = a.nodeTitle,
            .nodeType = a.nodeType,
            .note = args.note,
            .timestamp = now,
            .id = a.id,
        });
        // Law and node fields are copied over unchanged, so the set of noted nodes stays as it
        // was.
        notedNodes_.nodesKept();
        return true;
    });
    // changeRecord gives false when no note has that id, and then nothing is saved or uploaded.
    if (changed)
        co_await list_.persist();
}

QCoro::Task<void> AnnotationsProvider::deleteAnnotationById(QString id) {
    list_.change([&](QList<AnnotationItem>& list) {
        // Returns true even when no id matched, so the unchanged list is still persisted.
        notedNodes_.removeFrom(list, [&](const AnnotationItem& a) { return a.id == id; });
        return true;
    });
    async::startDetached(AnalyticsHelper::logEvent());
    co_await list_.persist();
}

QCoro::Task<void> AnnotationsProvider::moveToFolderById(QString id,
                                                        std::optional<QString> folderId) {
    const bool changed = list_.changeRecord(id, [&](AnnotationItem& a) {
        AnnotationItem moved = a;
        moved.folderId = folderId;
        a = std::move(moved);
        notedNodes_.nodesKept();
        return true;
    });
    if (changed)
        co_await list_.persist();
}

// ---- queries ----

QList<AnnotationItem> AnnotationsProvider::getAnnotationsForNode(const QString& nodeId) const {
    // Matches by node id only, across every regulation, in list order.
    QList<AnnotationItem> out;
    for (const AnnotationItem& a : annotations())
        if (a.nodeId == nodeId)
            out.append(a);
    return out;
}

bool AnnotationsProvider::hasAnnotation(const QString& nodeId) const {
    return notedNodes_.containsNode(annotations(), nodeId);
}

bool AnnotationsProvider::hasAnnotation(const QString& lawId, const QString& nodeId) const {
    return notedNodes_.contains(annotations(), lawId, nodeId);
}

QVariantList AnnotationsProvider::annotationsForQml() const {
    QVariantList out;
    out.reserve(annotations().size());
    for (const AnnotationItem& a : annotations())
        out.append(json_variant::toVariantMap(a.toJson()));
    return out;
}
