/*
 * Builds, reads and writes annotation records: SavedItem's helpers handle the shared fields, and
 * note and link sit between its leading and trailing keys.
 */
#include "models/annotation_item.h"

AnnotationItem::AnnotationItem(Fields f)
    : SavedItem(f)
    , note(std::move(f.note))
    , link(std::move(f.link)) {}

AnnotationItem AnnotationItem::fromJson(const boost::json::value& json) {
    const boost::json::object& o = record_json::object(json);
    Fields f;
    const bool timeAbsent = readShared(o, f);
    f.link = record_json::nullableText(o, "link");
    f.note = record_json::text(o, "note");
    AnnotationItem a(std::move(f));
    // Set after construction from readShared's answer, since Fields carries no such flag.
    a.timestampWasAbsent = timeAbsent;
    return a;
}

boost::json::object AnnotationItem::toJson() const {
    boost::json::object o;
    writeLeadingKeys(o);
    o["note"] = record_json::textValue(note);
    o["link"] = record_json::nullableTextValue(link);
    writeTrailingKeys(o);
    return o;
}
