#pragma once

#include "utils/iso_date_time.h"

#include <QString>

#include <boost/json.hpp>

#include <optional>

// A personal note on one article-tree node of one regulation, with an optional web link, filed
// in a folder or at the root. Immutable: a change makes a new record with the same id.
struct AnnotationItem {
    QString id;                      // "id"
    QString lawId;                   // "lawId"
    QString lawTitle;                // "lawTitle"
    QString nodeId;                  // "nodeId"
    QString nodeType;                // "nodeType"
    QString nodeNumber;              // "nodeNumber"
    QString nodeTitle;               // "nodeTitle"
    QString nodeContent;             // "nodeContent" (HTML)
    QString note;                    // "note"
    std::optional<QString> link;     // "link"
    std::optional<QString> folderId; // "folderId": null for the root
    // "timestamp": the last addition or note edit (a move keeps it); the merge time and the list
    // screens' sort key.
    IsoDateTime timestamp;
    // Read from JSON without "timestamp" (it then holds the time of reading): such a copy from
    // the service never replaces a local note at a merge.
    bool timestampWasAbsent = false;

    // The constructor's named arguments (an empty or absent id is made by ItemIdScheme). Name
    // the value before a co_await that uses it (a braced temporary there is destroyed twice).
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
    // All twelve keys, in the order of the fields above.
    boost::json::object toJson() const;

    const IsoDateTime& mergeTime() const { return timestamp; }
    bool mergeTimeWasAbsent() const { return timestampWasAbsent; }

    bool operator==(const AnnotationItem&) const = default;
};
