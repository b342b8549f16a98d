/*
 * Serves the viewer's rows to QML. data() answers row-level roles for every row and gives typed
 * defaults for rows without a node. For other roles it reads the node's fields or asks the
 * ViewerRowContext for font size, expansion, marks and explanation HTML. Badge and inline-box
 * lists are built on each call as QVariantMaps. shownMarks_ runs parallel to rows_, one byte per
 * row, recording the marks each delegate was handed so refreshMarks can signal only stale rows.
 * setRows diffs the new list by common prefix and suffix and keeps both vectors the same length.
 */
#include "screens/viewer_screen/rows/viewer_row_model.h"

#include "screens/viewer_screen/text/viewer_text_style.h"

#include <QVariantMap>

namespace {

// An empty placement counts as content, so an amendment without a placement is drawn with the
// content paragraph.
bool isContentPlacement(const QString& placement) {
    return placement.isEmpty() || placement == u"content";
}

// index is the amendment's position in its source list, not among the filtered badges, and list
// names that list ("linked" or "continuation"); together they identify the amendment.
QVariantMap badgeEntry(const LinkedAmendment& amendment, int index, const QString& list) {
    QVariantMap badge;
    badge.insert(QStringLiteral("symbol"), amendment.symbol);
    badge.insert(QStringLiteral("index"), index);
    badge.insert(QStringLiteral("list"), list);
    return badge;
}

// One inline box of a trailing list: its id, kind, measured size and the gap before it.
QVariantMap box(int id, const QString& kind, QSizeF size, double gap) {
    QVariantMap entry;
    entry.insert(QStringLiteral("id"), id);
    entry.insert(QStringLiteral("kind"), kind);
    entry.insert(QStringLiteral("width"), size.width());
    entry.insert(QStringLiteral("height"), size.height());
    entry.insert(QStringLiteral("gap"), gap);
    return entry;
}

// An engaged but empty continuation counts as none, the same test the builder uses before adding a
// continuation row.
bool hasContinuationText(const LawNode& node) {
    return node.continuationContent && !node.continuationContent->isEmpty();
}

} // namespace

ViewerRowModel::ViewerRowModel(const ViewerRowContext* context, QObject* parent)
    : QAbstractListModel(parent)
    , context_(context) {}

int ViewerRowModel::rowCount(const QModelIndex& parent) const {
    // A flat list: only the invisible root has children.
    return parent.isValid() ? 0 : int(rows_.size());
}

QHash<int, QByteArray> ViewerRowModel::roleNames() const {
    return {
        {TypeRole, "rowType"},
        {TypeNameRole, "typeName"},
        {KeyRole, "rowKey"},
        {IndentRole, "indent"},
        {LabelRepeatedRole, "labelRepeated"},
        {IsFirstRole, "isFirst"},
        {IsLastRole, "isLast"},
        {NodeIdRole, "nodeId"},
        {NodeTypeRole, "nodeType"},
        {NodeIsContainerRole, "nodeIsContainer"},
        {NodeNumberRole, "nodeNumber"},
        {NodeTitleRole, "nodeTitle"},
        {NodeContentRole, "nodeContent"},
        {NodeExplanationRole, "nodeExplanation"},
        {ContinuationContentRole, "continuationContent"},
        {HasContinuationRole, "hasContinuation"},
        {LabelWidthRole, "labelWidth"},
        {NumberBadgesRole, "numberBadges"},
        {TitleBadgesRole, "titleBadges"},
        {ContentBadgesRole, "contentBadges"},
        {ContinuationBadgesRole, "continuationBadges"},
        {BodyTrailingRole, "bodyTrailing"},
        {ContainerTrailingRole, "containerTrailing"},
        {ContinuationTrailingRole, "continuationTrailing"},
        {ExplanationExpandedRole, "explanationExpanded"},
        {BookmarkedRole, "bookmarked"},
        {HasNoteRole, "hasNote"},
        {ExplanationKeyRole, "explanationKey"},
        {ExplanationHtmlRole, "explanationHtml"},
    };
}

// For "content" the match also takes empty placements; any other placement must match exactly.
// E.g. placements "", "title", "content" asked for u"content" give two badges with index 0 and 2.
QVariantList ViewerRowModel::badges(const LawNode& node, QStringView placement) const {
    QVariantList out;
    for (int i = 0; i < node.linkedAmendments.size(); ++i) {
        const LinkedAmendment& a = node.linkedAmendments[i];
        const bool match =
            placement == u"content" ? isContentPlacement(a.placement) : a.placement == placement;
        if (match)
            out.append(badgeEntry(a, i, QStringLiteral("linked")));
    }
    return out;
}

// Order of boxes: a continuation row gets the actions box and then its continuation badges. A body
// paragraph gets the actions box only when no continuation row follows, because the actions then
// sit on the continuation. It then gets a toggle when there is an explanation, then the content
// badges. Each id is the box's position in the list.
QVariantList ViewerRowModel::trailing(const ViewerRowItem& row, int role) const {
    const LawNode* node = row.node();
    if (!node)
        return {};
    const double fontSize = context_->fontSize();
    QVariantList out;
    // The badge's symbol sets its size; insert() then merges symbol, index and list into the box
    // map.
    auto appendBadge = [&](const QVariantMap& badge) {
        QVariantMap entry =
            box(int(out.size()), QStringLiteral("badge"),
                viewer_style::badgeSize(badge.value("symbol").toString()), viewer_style::badgeGap);
        entry.insert(badge);
        out.append(entry);
    };
    if (role == ContinuationTrailingRole) {
        out.append(box(0, QStringLiteral("actions"), viewer_style::inlineActionsSize(fontSize),
                       viewer_style::inlineActionsGap));
        if (node->continuationAmendments) {
            for (int i = 0; i < node->continuationAmendments->size(); ++i)
                appendBadge(badgeEntry(node->continuationAmendments->at(i), i,
                                       QStringLiteral("continuation")));
        }
        return out;
    }
    if (role == BodyTrailingRole) {
        if (!hasContinuationText(*node))
            out.append(box(0, QStringLiteral("actions"), viewer_style::inlineActionsSize(fontSize),
                           viewer_style::inlineActionsGap));
        if (!node->explanation.isEmpty())
            out.append(box(int(out.size()), QStringLiteral("toggle"),
                           viewer_style::inlineToggleSize(), viewer_style::inlineToggleGap));
    }
    // ContainerTrailingRole reaches only this loop, so a container's content gets content badges
    // and no actions or toggle.
    for (const QVariant& badge : badges(*node, u"content"))
        appendBadge(badge.toMap());
    return out;
}

QVariant ViewerRowModel::data(const QModelIndex& index, int role) const {
    if (!index.isValid() || index.row() < 0 || index.row() >= rows_.size())
        return {};
    const ViewerRowItem& row = rows_[index.row()];
    const LawNode* node = row.node();
    switch (role) {
    case TypeRole:
        return int(row.type);
    case TypeNameRole:
        return viewerRowTypeValueName(row.type);
    case KeyRole:
        return row.key();
    case IndentRole:
        return row.indent;
    case LabelRepeatedRole:
        return row.labelRepeated;
    case IsFirstRole:
        // IsFirst and IsLast come from the position, not the record, so setRows must signal the
        // rows around a change.
        return index.row() == 0;
    case IsLastRole:
        return index.row() == rows_.size() - 1;
    case ExplanationKeyRole:
        if (const ExplanationEntry* e = row.explanationEntry())
            return e->key();
        return QString();
    // Passed the whole row, so explanation rows without a node get their HTML too.
    case ExplanationHtmlRole:
        return context_->explanationHtml(row);
    default:
        break;
    }
    // Fixed and explanation rows have no node: lists come back empty, flags false, width 0 and
    // every other role an empty string, so the view's bindings keep their types.
    if (!node) {
        switch (role) {
        case NumberBadgesRole:
        case TitleBadgesRole:
        case ContentBadgesRole:
        case ContinuationBadgesRole:
        case BodyTrailingRole:
        case ContainerTrailingRole:
        case ContinuationTrailingRole:
            return QVariantList();
        case NodeIsContainerRole:
        case HasContinuationRole:
        case ExplanationExpandedRole:
        case BookmarkedRole:
        case HasNoteRole:
            return false;
        case LabelWidthRole:
            return 0.0;
        default:
            return QString();
        }
    }
    switch (role) {
    case NodeIdRole:
        return node->id;
    case NodeTypeRole:
        return node->type;
    case NodeIsContainerRole:
        return isContainer(node->type);
    case NodeNumberRole:
        return node->number;
    case NodeTitleRole:
        return node->title;
    case NodeContentRole:
        return node->content.toString();
    case NodeExplanationRole:
        return node->explanation.toString();
    case ContinuationContentRole:
        return node->continuationContent.value_or(QString());
    case HasContinuationRole:
        return hasContinuationText(*node);
    case LabelWidthRole:
        // E.g. number "(1)" at font size 16: 3 × 16 × 0.65 = 31.2, inside the 24 to 100 range.
        if (node->type == u"AYAT" || node->type == u"SUB")
            return viewerLabelBoxWidth(node->number, context_->fontSize());
        return 0.0;
    case NumberBadgesRole:
        return badges(*node, u"number");
    case TitleBadgesRole:
        return badges(*node, u"title");
    case ContentBadgesRole:
        return badges(*node, u"content");
    case ContinuationBadgesRole: {
        QVariantList out;
        if (node->continuationAmendments)
            for (int i = 0; i < node->continuationAmendments->size(); ++i)
                out.append(badgeEntry(node->continuationAmendments->at(i), i,
                                      QStringLiteral("continuation")));
        return out;
    }
    case BodyTrailingRole:
    case ContainerTrailingRole:
    case ContinuationTrailingRole:
        return trailing(row, role);
    case ExplanationExpandedRole:
        return context_->isExplanationExpanded(node->id);
    case BookmarkedRole:
        // Reading a mark also records it, so refreshMarks later knows this row's view shows it.
        return shownMark(index.row(), context_->isBookmarked(node->id), BookmarkShown, Bookmarked);
    case HasNoteRole:
        return shownMark(index.row(), context_->hasNote(node->id), NoteShown, Noted);
    default:
        return {};
    }
}

// Writes from a const data() call through the mutable vector; row must index shownMarks_, which
// has one entry per row. E.g. 7 (both shown, bookmarked) with a bookmark now false: (7 & ~2) | 1 |
// 0 = 5.
bool ViewerRowModel::shownMark(int row, bool mark, quint8 shownBit, quint8 valueBit) const {
    quint8& shown = shownMarks_[std::size_t(row)];
    shown = quint8((shown & ~valueBit) | shownBit | (mark ? valueBit : 0));
    return mark;
}

void ViewerRowModel::refreshMarks() {
    // Only the rows whose views read a mark can show one that is no longer so.
    for (std::size_t i = 0; i < shownMarks_.size(); ++i) {
        const quint8 shown = shownMarks_[i];
        // A row whose view never read a mark cannot show a stale one.
        if (shown == 0)
            continue;
        const LawNode* node = rows_[qsizetype(i)].node();
        if (!node)
            continue;
        QList<int> roles;
        // A role is reported only when it was read and its recorded value differs from the
        // context's current one.
        if ((shown & BookmarkShown) && bool(shown & Bookmarked) != context_->isBookmarked(node->id))
            roles << BookmarkedRole;
        if ((shown & NoteShown) && bool(shown & Noted) != context_->hasNote(node->id))
            roles << HasNoteRole;
        if (!roles.isEmpty())
            emit dataChanged(index(int(i)), index(int(i)), roles);
    }
}

// hasKey tests each row without building its key string.
int ViewerRowModel::indexOfKey(const QString& key) const {
    for (qsizetype i = 0; i < rows_.size(); ++i)
        if (rows_[i].hasKey(key))
            return int(i);
    return -1;
}

// E.g. old A B C D and new A X D: prefix 1 (A), suffix 1 (D), so B and C are removed and X is
// inserted at 1.
void ViewerRowModel::setRows(QList<ViewerRowItem> rows) {
    const qsizetype oldCount = rows_.size();
    const qsizetype newCount = rows.size();
    auto sameRow = [](const ViewerRowItem& a, const ViewerRowItem& b) {
        return a.type == b.type && a.sameKey(b);
    };
    qsizetype prefix = 0;
    while (prefix < oldCount && prefix < newCount && sameRow(rows_[prefix], rows[prefix]))
        ++prefix;
    qsizetype suffix = 0;
    // The suffix stops before the prefix in either list, so no row counts in both ends.
    while (suffix < oldCount - prefix && suffix < newCount - prefix &&
           sameRow(rows_[oldCount - 1 - suffix], rows[newCount - 1 - suffix]))
        ++suffix;

    // Rows kept at both ends whose content changed (indent, label flag, node).
    std::vector<qsizetype> changed;
    // Prefix positions are the same in both lists; suffix ones are stored at their new position,
    // which is valid after the removal and insertion.
    for (qsizetype i = 0; i < prefix; ++i)
        if (!rows_[i].sameAs(rows[i]))
            changed.push_back(i);
    for (qsizetype k = 0; k < suffix; ++k)
        if (!rows_[oldCount - 1 - k].sameAs(rows[newCount - 1 - k]))
            changed.push_back(newCount - 1 - k);

    const qsizetype removed = oldCount - prefix - suffix;
    const qsizetype inserted = newCount - prefix - suffix;
    // Removal runs before insertion, so each begin/end pair is reported against the list as it
    // stands then.
    if (removed > 0) {
        beginRemoveRows({}, int(prefix), int(prefix + removed - 1));
        rows_.remove(prefix, removed);
        shownMarks_.erase(shownMarks_.begin() + std::ptrdiff_t(prefix),
                          shownMarks_.begin() + std::ptrdiff_t(prefix + removed));
        endRemoveRows();
    }
    if (inserted > 0) {
        beginInsertRows({}, int(prefix), int(prefix + inserted - 1));
        // The old rows were all removed (prefix and suffix 0), so the new list is taken whole and
        // rows is left empty.
        if (rows_.isEmpty()) {
            rows_ = std::move(rows);
        } else {
            // The kept rows of both ends around the new middle, moved, not copied.
            QList<ViewerRowItem> merged;
            merged.reserve(newCount);
            for (qsizetype i = 0; i < prefix; ++i)
                merged.append(std::move(rows_[i]));
            for (qsizetype i = prefix; i < prefix + inserted; ++i)
                merged.append(std::move(rows[i]));
            // After the removal rows_ holds the prefix and then the suffix; this loop moves the
            // suffix after the new middle.
            for (qsizetype i = prefix; i < rows_.size(); ++i)
                merged.append(std::move(rows_[i]));
            rows_ = std::move(merged);
        }
        // Inserted rows start with no marks shown.
        shownMarks_.insert(shownMarks_.begin() + std::ptrdiff_t(prefix), std::size_t(inserted),
                           quint8(0));
        endInsertRows();
    }
    // The kept rows take the new records (rows_ holds them already when it took the whole list).
    if (!rows.isEmpty()) {
        for (qsizetype i = 0; i < prefix; ++i)
            rows_[i] = std::move(rows[i]);
        for (qsizetype k = 0; k < suffix; ++k)
            rows_[newCount - 1 - k] = std::move(rows[newCount - 1 - k]);
    }

    for (qsizetype i : changed)
        emit dataChanged(index(int(i)), index(int(i)));
    if (removed > 0 || inserted > 0) {
        // The first and last rows carry the page frame's top and bottom room: the rows beside
        // the change may have become or stopped being first or last.
        for (qsizetype i : {qsizetype(0), prefix - 1, prefix + inserted, rows_.size() - 1}) {
            if (i >= 0 && i < rows_.size())
                emit dataChanged(index(int(i)), index(int(i)), {IsFirstRole, IsLastRole});
        }
        // A change with as many rows inserted as removed leaves the count alone.
        if (oldCount != newCount)
            emit countChanged();
    }
}

// An empty roles list means every role, as dataChanged reads it.
void ViewerRowModel::refreshAll(const QList<int>& roles) {
    if (rows_.isEmpty())
        return;
    emit dataChanged(index(0), index(int(rows_.size() - 1)), roles);
}

// Every row is scanned because one node can have several rows, such as its node row and its
// continuation row.
void ViewerRowModel::refreshNode(const QString& nodeId, const QList<int>& roles) {
    for (qsizetype i = 0; i < rows_.size(); ++i) {
        const LawNode* node = rows_[i].node();
        if (node && node->id == nodeId)
            emit dataChanged(index(int(i)), index(int(i)), roles);
    }
}
