/*
 * Builds, reads and writes bookmark records, which hold only SavedItem's shared fields.
 */
#include "models/bookmark_item.h"

BookmarkItem::BookmarkItem(Fields f)
    : SavedItem(f) {}

BookmarkItem BookmarkItem::fromJson(const boost::json::value& json) {
    const boost::json::object& o = record_json::object(json);
    Fields f;
    const bool timeAbsent = readShared(o, f);
    BookmarkItem b(std::move(f));
    b.timestampWasAbsent = timeAbsent;
    return b;
}

boost::json::object BookmarkItem::toJson() const {
    boost::json::object o;
    // Nothing of its own goes between the shared leading and trailing keys.
    writeLeadingKeys(o);
    writeTrailingKeys(o);
    return o;
}
