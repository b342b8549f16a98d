#include "providers/annotations_provider.h"

#include "models/item_id_scheme.h"
#include "models/record_json.h"
#include "platform/secure_store.h"
#include "utils/analytics_helper.h"
#include "utils/async.h"
#include "utils/json_variant.h"

namespace {

const QString kStoreKey = QStringLiteral("annotations");

} // namespace

// ---- AnnotationItem ----

AnnotationItem::AnnotationItem(Fields f)
    : lawId(std::move(f.lawId))
    , lawTitle(std::move(f.lawTitle))
    , nodeId(std::move(f.nodeId))
    , nodeType(std::move(f.nodeType))
    , nodeNumber(std::move(f.nodeNumber))
    , nodeTitle(std::move(f.nodeTitle))
    , nodeContent(std::move(f.nodeContent))
    , note(std::move(f.note))
    , link(std::move(f.link))
    , folderId(std::move(f.folderId))
    , timestamp(f.timestamp) {
    id = f.id && !f.id->isEmpty() ? *f.id : ItemIdScheme::make(nodeId, folderId, timestamp);
}

AnnotationItem AnnotationItem::fromJson(const boost::json::value& json) {
    const boost::json::object& o = record_json::object(json);
    std::optional<IsoDateTime> readingTime;
    const record_json::Time time = record_json::time(o, "timestamp", readingTime);
    AnnotationItem a({
        .folderId = record_json::nullableText(o, "folderId"),
        .lawId = record_json::text(o, "lawId"),
        .lawTitle = record_json::text(o, "lawTitle"),
        .link = record_json::nullableText(o, "link"),
        .nodeContent = record_json::text(o, "nodeContent"),
        .nodeId = record_json::text(o, "nodeId"),
        .nodeNumber = record_json::text(o, "nodeNumber"),
        .nodeTitle = record_json::text(o, "nodeTitle"),
        .nodeType = record_json::text(o, "nodeType"),
        .note = record_json::text(o, "note"),
        .timestamp = time.value,
        .id = record_json::idTextForm(o),
    });
    a.timestampWasAbsent = time.absent;
    return a;
}

boost::json::object AnnotationItem::toJson() const {
    boost::json::object o;
    o["id"] = record_json::textValue(id);
    o["lawId"] = record_json::textValue(lawId);
    o["lawTitle"] = record_json::textValue(lawTitle);
    o["nodeId"] = record_json::textValue(nodeId);
    o["nodeType"] = record_json::textValue(nodeType);
    o["nodeNumber"] = record_json::textValue(nodeNumber);
    o["nodeTitle"] = record_json::textValue(nodeTitle);
    o["nodeContent"] = record_json::textValue(nodeContent);
    o["note"] = record_json::textValue(note);
    o["link"] = record_json::nullableTextValue(link);
    o["folderId"] = record_json::nullableTextValue(folderId);
    o["timestamp"] = record_json::textValue(timestamp.toIsoString());
    return o;
}

// ---- AnnotationsProvider ----

AnnotationsProvider::AnnotationsProvider()
    : AnnotationsProvider(nullptr) {}

AnnotationsProvider::AnnotationsProvider(SecureStore* store, service::ServiceClient* client,
                                         QObject* parent)
    : QObject(parent)
    , list_({QStringLiteral("annotations"), kStoreKey}, store ? store : &SecureStore::instance(),
            client ? client : &service::ServiceClient::instance(), [this] { emit changed(); }) {
    async::startDetached(loadAnnotations(), QStringLiteral("Error loading annotations: "));
}

AnnotationsProvider::~AnnotationsProvider() = default;

QCoro::Task<void> AnnotationsProvider::loadAnnotations() {
    const SyncedListBase::Lifetime life = list_.lifetime();
    auto busy = list_.activity();
    std::optional<QString> text;
    QString error;
    try {
        text = co_await list_.storage()->read(kStoreKey);
    } catch (const std::exception& e) {
        error = QString::fromUtf8(e.what());
    }
    if (!*life)
        co_return;
    if (!error.isEmpty()) {
        debug_log::line(QStringLiteral("Error loading annotations: ") + error);
        list_.finishLoad({});
        co_return;
    }
    QList<AnnotationItem> stored;
    if (text) {
        try {
            stored = SyncedList<AnnotationItem>::decodeStored(*text);
        } catch (const std::exception& e) {
            debug_log::line(QStringLiteral("Error parsing annotations: ") +
                            QString::fromUtf8(e.what()));
            stored.clear();
        }
    }
    list_.finishLoad(std::move(stored));
    emit changed();
    async::startDetached(list_.fetchAndMerge(),
                         QStringLiteral("Error fetching/merging annotations: "));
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
        .timestamp = IsoDateTime::now(),
        .id = std::nullopt,
    });
    list_.change([&item](QList<AnnotationItem>& list) {
        list.append(item);
        return true;
    });
    async::startDetached(AnalyticsHelper::logEvent());
    co_await list_.persist();
}

QCoro::Task<void> AnnotationsProvider::updateAnnotationById(AnnotationEdit args) {
    const IsoDateTime now = IsoDateTime::now();
    const bool changed = list_.change([&](QList<AnnotationItem>& list) {
        for (AnnotationItem& a : list) {
            if (a.id != args.id)
                continue;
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
            return true;
        }
        return false;
    });
    if (changed)
        co_await list_.persist();
}

QCoro::Task<void> AnnotationsProvider::deleteAnnotationById(QString id) {
    list_.change([&id](QList<AnnotationItem>& list) {
        list.removeIf([&id](const AnnotationItem& a) { return a.id == id; });
        return true;
    });
    async::startDetached(AnalyticsHelper::logEvent());
    co_await list_.persist();
}

QCoro::Task<void> AnnotationsProvider::moveToFolderById(QString id,
                                                        std::optional<QString> folderId) {
    const bool changed = list_.change([&](QList<AnnotationItem>& list) {
        for (AnnotationItem& a : list) {
            if (a.id == id) {
                AnnotationItem moved = a;
                moved.folderId = folderId;
                a = std::move(moved);
                return true;
            }
        }
        return false;
    });
    if (changed)
        co_await list_.persist();
}

// ---- queries ----

QList<AnnotationItem> AnnotationsProvider::getAnnotationsForNode(const QString& nodeId) const {
    QList<AnnotationItem> out;
    for (const AnnotationItem& a : annotations())
        if (a.nodeId == nodeId)
            out.append(a);
    return out;
}

bool AnnotationsProvider::hasAnnotation(const QString& nodeId) const {
    for (const AnnotationItem& a : annotations())
        if (a.nodeId == nodeId)
            return true;
    return false;
}

QVariantList AnnotationsProvider::annotationsForQml() const {
    QVariantList out;
    out.reserve(annotations().size());
    for (const AnnotationItem& a : annotations())
        out.append(json_variant::toVariantMap(a.toJson()));
    return out;
}
