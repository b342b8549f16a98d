#pragma once

#include "models/saved_item.h"

#include <QString>

#include <boost/json.hpp>

#include <optional>

// A bookmark of one article-tree node of one regulation, in a folder or at the root (the fields of
// SavedItem, nothing of its own). Immutable: a change makes a new record with the same id.
struct BookmarkItem : SavedItem {
    // The constructor's named arguments (an empty or absent id is made by ItemIdScheme). Name
    // the value before a co_await that uses it (a braced temporary there is destroyed twice).
    // (Each record lists its own: designated initializers cannot reach into a shared base.)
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
    // All ten keys: "id" to "nodeContent", "folderId", "timestamp".
    boost::json::object toJson() const;

    bool operator==(const BookmarkItem&) const = default;
};
