#pragma once

#include "models/annotation_item.h"
#include "models/bookmark_item.h"
#include "utils/iso_date_time.h"

#include <QList>
#include <QSet>
#include <QString>

#include <optional>

// What the saved-item lists (bookmarks and notes) read of one item: the shared fields, and the
// note and link that only notes have. sourceIndex is the item's position in the store list the
// entry was taken from, so the screen reaches the store's own record.
struct SavedEntry {
    QString id;
    QString lawId;
    QString lawTitle;
    QString nodeId;
    QString nodeType;
    QString nodeNumber;
    QString nodeTitle;
    QString nodeContent;
    std::optional<QString> note; // notes only
    std::optional<QString> link; // notes only, and only when present
    std::optional<QString> folderId;
    IsoDateTime timestamp;
    qsizetype sourceIndex = -1;
};

namespace saved_items {

// The folder filter's fixed values.
inline const QString kAllFilter = QStringLiteral("ALL");
inline const QString kUnorganizedFilter = QStringLiteral("UNORGANIZED");

SavedEntry entryOf(const BookmarkItem& item, qsizetype index);
SavedEntry entryOf(const AnnotationItem& item, qsizetype index);

template <typename Item> QList<SavedEntry> entriesOf(const QList<Item>& items) {
    QList<SavedEntry> out;
    out.reserve(items.size());
    for (qsizetype i = 0; i < items.size(); ++i)
        out.append(entryOf(items[i], i));
    return out;
}

// No folder: none or the empty text.
inline bool isUnorganized(const std::optional<QString>& folderId) {
    return !folderId || folderId->isEmpty();
}

// Whether the item lies in one of the folders (its folder id present and in the set).
inline bool inFolders(const SavedEntry& entry, const QSet<QString>& folderIds) {
    return entry.folderId && folderIds.contains(*entry.folderId);
}

// Whether the item passes the search needle (the query lower-cased, not trimmed): one of
// lawTitle, nodeType, nodeNumber, nodeTitle, nodeContent (markup included), then the note and the
// link when the item has them, lower-cased, contains it.
bool matchesNeedle(const SavedEntry& entry, const QString& needle);

// The items that pass the folder filter ("ALL", "UNORGANIZED", or a folder whose id and
// descendants' ids are folderIds) and the search query, newest first. A query that is blank after
// trimming filters nothing.
QList<SavedEntry> filterAndSort(const QList<SavedEntry>& entries, const QString& folderFilter,
                                const QSet<QString>& folderIds, const QString& query);

// The markup text without its tags (every run from "<" to the next ">"), entity-decoded.
QString cleanContent(const QString& html);

// The calendar and clock fields of a time in this device's local time: a UTC time is converted,
// a zone-less (local) time is taken as it carries them.
struct WallClock {
    int year = 1970;
    int month = 1;
    int day = 1;
    int hour = 0;
    int minute = 0;
};
WallClock wallClockOf(const IsoDateTime& time);

} // namespace saved_items
