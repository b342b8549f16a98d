#pragma once

#include "utils/iso_date_time.h"

#include <QString>

#include <boost/json.hpp>

#include <optional>

// One folder of the user's folder tree. Folders form a tree through their parent ids; they hold
// no items (bookmarks and notes name their folder by id). A folder is immutable: a change makes
// a new record with the same id (copyWith).
struct UserFolder {
    QString id;                           // "id"
    QString name;                         // "name"
    std::optional<QString> parentId;      // "parentId": null or empty for a root folder
    QString type = QStringLiteral("all"); // "type": always "all" here, without behaviour
    IsoDateTime createdAt;                // "createdAt"
    IsoDateTime updatedAt;                // "updatedAt", the merge time of the synchronisation
    // Read from JSON without "updatedAt" (it then holds the time of reading): such a copy from
    // the service never replaces a local folder at a merge.
    bool updatedAtWasAbsent = false;

    // "folder_<milliseconds since 1970 UTC>_<microsecond part, 0 to 999>" of the creation time.
    static QString idFor(const IsoDateTime& createdAt);

    // Reads a JSON object. Absent (or null) fields take their defaults ("" for id and name, null
    // parent, "all", the time of reading); a field of another kind, or a date that is not an
    // ISO-8601 text, throws RecordFormatError.
    static UserFolder fromJson(const boost::json::value& json);
    // "id", "name", "parentId", "type", "createdAt", "updatedAt", in this order.
    boost::json::object toJson() const;

    // The same id, type and creation time with the given name and change time, and the given
    // parent id (the current one when parentId is null).
    UserFolder copyWith(QString name, std::optional<QString> parentId, IsoDateTime updatedAt) const;

    // A root folder: no parent id, or an empty one.
    bool isRoot() const { return !parentId || parentId->isEmpty(); }

    // For the synchronisation of the list.
    const IsoDateTime& mergeTime() const { return updatedAt; }
    bool mergeTimeWasAbsent() const { return updatedAtWasAbsent; }

    bool operator==(const UserFolder&) const = default;
};
