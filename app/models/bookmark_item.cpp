#include "models/bookmark_item.h"

#include "models/item_id_scheme.h"
#include "models/record_json.h"

BookmarkItem::BookmarkItem(Fields f)
    : lawId(std::move(f.lawId))
    , lawTitle(std::move(f.lawTitle))
    , nodeId(std::move(f.nodeId))
    , nodeType(std::move(f.nodeType))
    , nodeNumber(std::move(f.nodeNumber))
    , nodeTitle(std::move(f.nodeTitle))
    , nodeContent(std::move(f.nodeContent))
    , folderId(std::move(f.folderId))
    , timestamp(f.timestamp) {
    id = f.id && !f.id->isEmpty() ? *f.id : ItemIdScheme::make(nodeId, folderId, timestamp);
}

BookmarkItem BookmarkItem::fromJson(const boost::json::value& json) {
    const boost::json::object& o = record_json::object(json);
    std::optional<IsoDateTime> readingTime;
    const record_json::Time time = record_json::time(o, "timestamp", readingTime);
    BookmarkItem b({
        .folderId = record_json::nullableText(o, "folderId"),
        .lawId = record_json::text(o, "lawId"),
        .lawTitle = record_json::text(o, "lawTitle"),
        .nodeContent = record_json::text(o, "nodeContent"),
        .nodeId = record_json::text(o, "nodeId"),
        .nodeNumber = record_json::text(o, "nodeNumber"),
        .nodeTitle = record_json::text(o, "nodeTitle"),
        .nodeType = record_json::text(o, "nodeType"),
        .timestamp = time.value,
        .id = record_json::idTextForm(o),
    });
    b.timestampWasAbsent = time.absent;
    return b;
}

boost::json::object BookmarkItem::toJson() const {
    boost::json::object o;
    o["id"] = record_json::textValue(id);
    o["lawId"] = record_json::textValue(lawId);
    o["lawTitle"] = record_json::textValue(lawTitle);
    o["nodeId"] = record_json::textValue(nodeId);
    o["nodeType"] = record_json::textValue(nodeType);
    o["nodeNumber"] = record_json::textValue(nodeNumber);
    o["nodeTitle"] = record_json::textValue(nodeTitle);
    o["nodeContent"] = record_json::textValue(nodeContent);
    o["folderId"] = record_json::nullableTextValue(folderId);
    o["timestamp"] = record_json::textValue(timestamp.toIsoString());
    return o;
}
