#pragma once

#include "models/saved_item.h"

#include <QString>

#include <boost/json.hpp>

#include <optional>

// A personal note on one article-tree node of one regulation, with an optional web link, filed
// in a folder or at the root. Immutable: a change makes a new record with the same id.
struct AnnotationItem : SavedItem {
    QString note;                // "note"
    std::optional<QString> link; // "link"
    // (SavedItem's "timestamp" is the last addition or note edit, a move keeps it; it is also the
    // list screens' sort key.)

    // The constructor's named arguments (an empty or absent id is made by ItemIdScheme). Name
    // the value before a co_await that uses it (a braced temporary there is destroyed twice).
    // (Each record lists its own: designated initializers cannot reach into a shared base.)
    struct Fields {
        std::optional<QString> folderId{};
        QString lawId{};
        QString lawTitle{};
        std::optional<QString> link{};
        QString nodeContent{};
        QString nodeId{};
        QString nodeNumber{};
        QString nodeTitle{};
        QString nodeType{};
        QString note{};
        IsoDateTime timestamp{};
        std::optional<QString> id{};
    };

    AnnotationItem() = default;
    explicit AnnotationItem(Fields fields);

    // Reads a JSON object: absent (or null) fields take their defaults ("" texts, null link and
    // folder, the time of reading, an id by ItemIdScheme); "id" of another kind is taken in its
    // text form; any other field of the wrong kind, or a timestamp that is not an ISO-8601 text,
    // throws RecordFormatError.
    static AnnotationItem fromJson(const boost::json::value& json);
    // All twelve keys: "id" to "nodeContent", "note", "link", "folderId", "timestamp".
    boost::json::object toJson() const;

    bool operator==(const AnnotationItem&) const = default;
};
