/*
 * Writes the keys that bookmarks and notes share, in two parts, so that each record's own keys
 * fall between them.
 */
#include "models/saved_item.h"

void SavedItem::writeLeadingKeys(boost::json::object& o) const {
    o["id"] = record_json::textValue(id);
    o["lawId"] = record_json::textValue(lawId);
    o["lawTitle"] = record_json::textValue(lawTitle);
    o["nodeId"] = record_json::textValue(nodeId);
    o["nodeType"] = record_json::textValue(nodeType);
    o["nodeNumber"] = record_json::textValue(nodeNumber);
    o["nodeTitle"] = record_json::textValue(nodeTitle);
    o["nodeContent"] = record_json::textValue(nodeContent);
}

void SavedItem::writeTrailingKeys(boost::json::object& o) const {
    // A root item's folder is written as null.
    o["folderId"] = record_json::nullableTextValue(folderId);
    o["timestamp"] = record_json::textValue(timestamp.toIsoString());
}
