/*
 * Folder records: an id made from the creation time, reading from and writing to JSON through
 * record_json, and copies with a changed name, parent and change time.
 */
#include "models/user_folder.h"

#include "models/record_json.h"

QString UserFolder::idFor(const IsoDateTime& createdAt) {
    // For example 1700000000123 milliseconds and microsecond part 456 give
    // "folder_1700000000123_456".
    return QStringLiteral("folder_%1_%2")
        .arg(createdAt.millisecondsSinceEpoch())
        .arg(createdAt.microsecond());
}

UserFolder UserFolder::fromJson(const boost::json::value& json) {
    const boost::json::object& o = record_json::object(json);
    // Shared by both dates, so absent dates in one object get the same time of reading.
    std::optional<IsoDateTime> readingTime;
    UserFolder f;
    f.id = record_json::text(o, "id");
    f.name = record_json::text(o, "name");
    f.parentId = record_json::nullableText(o, "parentId");
    f.type = record_json::text(o, "type", QStringLiteral("all"));
    // Only the absence of updatedAt is kept, because only the merge time needs it.
    f.createdAt = record_json::time(o, "createdAt", readingTime).value;
    const record_json::Time updated = record_json::time(o, "updatedAt", readingTime);
    f.updatedAt = updated.value;
    f.updatedAtWasAbsent = updated.absent;
    return f;
}

boost::json::object UserFolder::toJson() const {
    boost::json::object o;
    o["id"] = record_json::textValue(id);
    o["name"] = record_json::textValue(name);
    o["parentId"] = record_json::nullableTextValue(parentId);
    o["type"] = record_json::textValue(type);
    o["createdAt"] = record_json::textValue(createdAt.toIsoString());
    o["updatedAt"] = record_json::textValue(updatedAt.toIsoString());
    return o;
}

UserFolder UserFolder::copyWith(QString newName, std::optional<QString> newParentId,
                                IsoDateTime newUpdatedAt) const {
    UserFolder f = *this;
    f.name = std::move(newName);
    // nullopt keeps the current parent, so passing nullopt cannot make a folder a root; an empty
    // text does, since isRoot takes an empty parent id as a root.
    if (newParentId)
        f.parentId = std::move(newParentId);
    f.updatedAt = newUpdatedAt;
    // The copy carries a real change time, so it can win a merge again.
    f.updatedAtWasAbsent = false;
    return f;
}
