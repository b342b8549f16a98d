#pragma once

#include "utils/iso_date_time.h"

#include <QString>

#include <boost/json.hpp>

#include <optional>

// A bookmark of one article-tree node of one regulation, in a folder or at the root. Immutable:
// a change makes a new record with the same id.
struct BookmarkItem {
    QString id;                      // "id"; never recomputed, also when the bookmark moves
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
    // the service never replaces a local bookmark at a merge.
    bool timestampWasAbsent = false;

    // The constructor's named arguments (an empty or absent id is made by ItemIdScheme). Name
    // the value before a co_await that uses it (a braced temporary there is destroyed twice).
    struct Fields {
        std::optional<QString> folderId{};
        QString lawId{};
        QString lawTitle{};
        QString nodeContent{};
        QString nodeId{};
        QString nodeNumber{};
        QString nodeTitle{};
        QString nodeType{};
        IsoDateTime timestamp{};
        std::optional<QString> id{};
    };

    BookmarkItem() = default;
    explicit BookmarkItem(Fields fields);

    // Reads a JSON object: absent (or null) fields take their defaults ("" texts, null folder,
    // the time of reading, an id by ItemIdScheme); "id" of another kind is taken in its text
    // form; a text field of another kind, or a timestamp that is not an ISO-8601 text, throws
    // RecordFormatError.
    static BookmarkItem fromJson(const boost::json::value& json);
    // All ten keys, in the order of the fields above.
    boost::json::object toJson() const;

    const IsoDateTime& mergeTime() const { return timestamp; }
    bool mergeTimeWasAbsent() const { return timestampWasAbsent; }

    bool operator==(const BookmarkItem&) const = default;
};
