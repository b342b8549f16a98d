#pragma once

#include "utils/iso_date_time.h"

#include <QString>

#include <optional>

// The id of a bookmark or a note made without one: "<nodeId>_<folderId>_<milliseconds>", where
// folderId is "root" for a record without a folder (an empty folder id stays empty) and
// milliseconds is the record's time in whole milliseconds since 1970-01-01 UTC, rounded down.
// An id, once made, is never recomputed, even when the record moves to another folder.
struct ItemIdScheme {
    static QString make(const QString& nodeId, const std::optional<QString>& folderId,
                        const IsoDateTime& timestamp);
};
