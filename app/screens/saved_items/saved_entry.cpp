/*
 * Converts bookmark and annotation records into one SavedEntry shape and gives the list screens
 * stateless helpers over it: folder and text filtering, newest-first sorting, markup stripping and
 * splitting a time into calendar fields. entriesOf numbers each entry by its store position.
 * filterAndSort copies entries whole, so that index survives filtering and a shown row still leads
 * back to its record.
 */
#include "screens/saved_items/saved_entry.h"

#include "models/node_plain_text.h"
#include "utils/ecma_regex.h"

#include <algorithm>

namespace saved_items {

namespace {

// The fields both kinds of saved item carry.
template <typename Item> SavedEntry sharedFieldsOf(const Item& item, qsizetype index) {
    SavedEntry e;
    e.id = item.id;
    e.lawId = item.lawId;
    e.lawTitle = item.lawTitle;
    e.nodeId = item.nodeId;
    e.nodeType = item.nodeType;
    e.nodeNumber = item.nodeNumber;
    e.nodeTitle = item.nodeTitle;
    e.nodeContent = item.nodeContent;
    e.folderId = item.folderId;
    e.timestamp = item.timestamp;
    e.sourceIndex = index;
    return e;
}

} // namespace

SavedEntry entryOf(const BookmarkItem& item, qsizetype index) {
    return sharedFieldsOf(item, index);
}

SavedEntry entryOf(const AnnotationItem& item, qsizetype index) {
    // Only annotations have a note and a link; bookmark entries leave both nullopt, which
    // matchesNeedle treats as no match.
    SavedEntry e = sharedFieldsOf(item, index);
    e.note = item.note;
    e.link = item.link;
    return e;
}

bool matchesNeedle(const SavedEntry& entry, const QString& needle) {
    const auto has = [&needle](const QString& field) {
        // Only the field is lower-cased here; the caller must pass a needle already lower-cased,
        // as filterAndSort does.
        return field.toLower().contains(needle);
    };
    if (has(entry.lawTitle) || has(entry.nodeType) || has(entry.nodeNumber) ||
        has(entry.nodeTitle) || has(entry.nodeContent))
        return true;
    if (entry.note && has(*entry.note))
        return true;
    return entry.link && has(*entry.link);
}

QList<SavedEntry> filterAndSort(const QList<SavedEntry>& entries, const QString& folderFilter,
                                const QSet<QString>& folderIds, const QString& query) {
    // Whether to search is decided on the trimmed query, but the needle keeps its blanks, so a
    // query with a leading space matches only text that has that space.
    const bool searching = !isEcmaBlank(query);
    const QString needle = query.toLower();
    QList<SavedEntry> out;
    for (const SavedEntry& e : entries) {
        // Any filter other than the two fixed values is treated as a folder, matched against the
        // ids the caller put in folderIds.
        if (folderFilter == kUnorganizedFilter) {
            if (!isUnorganized(e.folderId))
                continue;
        } else if (folderFilter != kAllFilter) {
            if (!inFolders(e, folderIds))
                continue;
        }
        if (searching && !matchesNeedle(e, needle))
            continue;
        out.append(e);
    }
    // A stable sort keeps entries with equal timestamps in their store order.
    std::stable_sort(out.begin(), out.end(), [](const SavedEntry& a, const SavedEntry& b) {
        return a.timestamp > b.timestamp;
    });
    return out;
}

QString cleanContent(const QString& html) {
    return node_text::plain(html);
}

WallClock wallClockOf(const IsoDateTime& time) {
    // The written form carries the fields as the time holds them: "[sign]YYYY-MM-DDTHH:MM...".
    const QString text = time.toLocalTime().toIsoString();
    WallClock w;
    const qsizetype t = text.indexOf(QLatin1Char('T'));
    // Without a 'T' every field keeps its WallClock default.
    if (t < 0)
        return w;
    const QStringView date = QStringView(text).left(t);
    // The dashes are searched from the right, so a leading minus sign stays with the year and the
    // year comes out negative.
    const qsizetype dayDash = date.lastIndexOf(QLatin1Char('-'));
    const qsizetype monthDash = dayDash > 0 ? date.left(dayDash).lastIndexOf(QLatin1Char('-')) : -1;
    // A month dash at position 0 would leave an empty year, so that case also returns the
    // defaults.
    if (monthDash <= 0)
        return w;
    w.year = date.left(monthDash).toInt();
    w.month = date.mid(monthDash + 1, dayDash - monthDash - 1).toInt();
    w.day = date.mid(dayDash + 1).toInt();
    const QStringView clock = QStringView(text).mid(t + 1);
    // Hour and minute are read at fixed offsets after the 'T', assuming "HH:MM"; seconds and any
    // zone suffix are ignored.
    w.hour = clock.left(2).toInt();
    w.minute = clock.mid(3, 2).toInt();
    return w;
}

} // namespace saved_items
