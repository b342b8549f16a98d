#pragma once

#include "models/item_id_scheme.h"
#include "models/record_json.h"
#include "utils/iso_date_time.h"

#include <QString>

#include <boost/json.hpp>

#include <optional>
#include <utility>

// What a bookmark and a note share: the node of the regulation they mark, their folder and their
// time. The records themselves (BookmarkItem, AnnotationItem) add their own fields.
struct SavedItem {
    QString id;                      // "id"; never recomputed, also when the record moves
    QString lawId;                   // "lawId"
    QString lawTitle;                // "lawTitle"
    QString nodeId;                  // "nodeId"
    QString nodeType;                // "nodeType"
    QString nodeNumber;              // "nodeNumber"
    QString nodeTitle;               // "nodeTitle"
    QString nodeContent;             // "nodeContent" (HTML)
    std::optional<QString> folderId; // "folderId": null for the root
    IsoDateTime timestamp;           // "timestamp", the merge time
    // Read from JSON without "timestamp" (it then holds the time of reading): such a copy from
    // the service never replaces a local record at a merge.
    bool timestampWasAbsent = false;

    const IsoDateTime& mergeTime() const { return timestamp; }
    bool mergeTimeWasAbsent() const { return timestampWasAbsent; }

    bool operator==(const SavedItem&) const = default;

protected:
    SavedItem() = default;
    // From a record's named arguments (an empty or absent id is made by ItemIdScheme).
    template <typename Fields>
    explicit SavedItem(Fields& f)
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

    // Reads the shared keys of a record's JSON object into its named arguments (absent or null
    // fields take their defaults; a field of another kind throws RecordFormatError). Returns
    // whether "timestamp" was absent.
    template <typename Fields> static bool readShared(const boost::json::object& o, Fields& f) {
        std::optional<IsoDateTime> readingTime;
        const record_json::Time time = record_json::time(o, "timestamp", readingTime);
        f.folderId = record_json::nullableText(o, "folderId");
        f.lawId = record_json::text(o, "lawId");
        f.lawTitle = record_json::text(o, "lawTitle");
        f.nodeContent = record_json::text(o, "nodeContent");
        f.nodeId = record_json::text(o, "nodeId");
        f.nodeNumber = record_json::text(o, "nodeNumber");
        f.nodeTitle = record_json::text(o, "nodeTitle");
        f.nodeType = record_json::text(o, "nodeType");
        f.timestamp = time.value;
        f.id = record_json::idTextForm(o);
        return time.absent;
    }

    // The shared keys that come before a record's own ("id" to "nodeContent"), and after them
    // ("folderId", "timestamp").
    void writeLeadingKeys(boost::json::object& o) const;
    void writeTrailingKeys(boost::json::object& o) const;
};
