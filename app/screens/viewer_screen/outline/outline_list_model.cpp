/*
 * Presents the displayed entries of an OutlineTree as flat list rows, each caching its tree entry
 * index with its arrow and expanded flags. data() reads labels and styles straight from the tree,
 * so only the cached flags can fall behind it. sync() compares the rows with the tree's displayed
 * entries and removes and inserts whole runs. It then emits dataChanged for runs whose flags
 * changed. Focus and theme changes emit dataChanged only for the rows and roles they affect. The
 * tree is read through a raw pointer, so it must outlive the model.
 */
#include "screens/viewer_screen/outline/outline_list_model.h"

OutlineListModel::OutlineListModel(const OutlineTree* tree, QObject* parent)
    : QAbstractListModel(parent)
    , tree_(tree) {
    // The first rows are taken as displayed now, without model signals, since no view can be
    // attached yet.
    for (int entry : tree_->displayedEntries())
        rows_.push_back(rowFor(entry));
}

int OutlineListModel::rowCount(const QModelIndex& parent) const {
    // A flat list: only the invisible root has children.
    return parent.isValid() ? 0 : int(rows_.size());
}

QVariant OutlineListModel::data(const QModelIndex& index, int role) const {
    if (!index.isValid() || index.row() < 0 || index.row() >= int(rows_.size()))
        return {};
    const Row& row = rows_[std::size_t(index.row())];
    const OutlineTreeNode& entry = tree_->entry(row.entry);
    const auto style = [&] {
        // The style is computed only when one of the three style roles is asked for.
        return outlineLabelStyle(entry.nodeType, entry.nodeId == focusNodeId_, dark_, textColor_);
    };
    switch (role) {
    case Qt::DisplayRole:
    case LabelRole:
        return entry.label;
    case NodeIdRole:
        return entry.nodeId;
    case NodeTypeRole:
        return entry.nodeType;
    case DepthRole:
        return entry.depth;
    case IndentRole:
        // Example: depth 2 gives 2 × 12 + 16 = 40.
        return entry.depth * 12 + 16;
    case HasArrowRole:
        return row.hasArrow;
    case ExpandedRole:
        return row.expanded;
    case ArrowIconRole:
        return row.expanded ? QStringLiteral("expand_more") : QStringLiteral("chevron_right");
    case LabelPixelSizeRole:
        return style().pixelSize;
    case LabelBoldRole:
        return style().bold;
    case LabelColorRole:
        return style().color;
    case FocusedRole:
        return entry.nodeId == focusNodeId_;
    default:
        return {};
    }
}

QHash<int, QByteArray> OutlineListModel::roleNames() const {
    return {
        {NodeIdRole, "nodeId"},
        {NodeTypeRole, "nodeType"},
        {LabelRole, "label"},
        {DepthRole, "depth"},
        {IndentRole, "indent"},
        {HasArrowRole, "hasArrow"},
        {ExpandedRole, "expanded"},
        {ArrowIconRole, "arrowIcon"},
        {LabelPixelSizeRole, "labelPixelSize"},
        {LabelBoldRole, "labelBold"},
        {LabelColorRole, "labelColor"},
        {FocusedRole, "focused"},
    };
}

int OutlineListModel::entryAt(int row) const {
    if (row < 0 || row >= int(rows_.size()))
        return -1;
    return rows_[std::size_t(row)].entry;
}

QStringList OutlineListModel::nodeIds() const {
    QStringList ids;
    ids.reserve(qsizetype(rows_.size()));
    for (const Row& row : rows_)
        ids << tree_->entry(row.entry).nodeId;
    return ids;
}

OutlineListModel::Row OutlineListModel::rowFor(int entry) const {
    return Row{entry, tree_->hasArrow(entry), tree_->entry(entry).expanded};
}

void OutlineListModel::sync() {
    // The old and the new rows both list tree entries in ascending index order, so one merge walk
    // finds the runs of rows to remove and to insert.
    const std::vector<int> next = tree_->displayedEntries();
    // The old count decides at the end whether countChanged is sent.
    const int oldCount = count();
    std::size_t j = 0;
    std::size_t pos = 0;
    while (pos < rows_.size() || j < next.size()) {
        // The same entry on both sides: the row stays.
        if (pos < rows_.size() && j < next.size() && rows_[pos].entry == next[j]) {
            ++pos;
            ++j;
        } else if (j == next.size() || (pos < rows_.size() && rows_[pos].entry < next[j])) {
            std::size_t end = pos;
            while (end < rows_.size() && (j == next.size() || rows_[end].entry < next[j]))
                ++end;
            // Example: rows [1,2,5] and next [1,3,5]. At pos 1, entry 2 < 3, so row 1 alone is
            // removed. Then 5 > 3 inserts entry 3 at row 1, and 5 matches.
            beginRemoveRows(QModelIndex(), int(pos), int(end) - 1);
            rows_.erase(rows_.begin() + std::ptrdiff_t(pos), rows_.begin() + std::ptrdiff_t(end));
            endRemoveRows();
        } else {
            // Otherwise the new entry is not among the rows yet; collect the run of new entries
            // below the current row's entry.
            std::size_t end = j;
            while (end < next.size() && (pos == rows_.size() || next[end] < rows_[pos].entry))
                ++end;
            std::vector<Row> added;
            added.reserve(end - j);
            for (std::size_t k = j; k < end; ++k)
                added.push_back(rowFor(next[k]));
            beginInsertRows(QModelIndex(), int(pos), int(pos + added.size()) - 1);
            rows_.insert(rows_.begin() + std::ptrdiff_t(pos), added.begin(), added.end());
            endInsertRows();
            // Steps past the inserted rows so the walk resumes at the old row that ended the run.
            pos += added.size();
            j = end;
        }
    }

    // Rows that stayed may have gained or lost their arrow or been folded or opened.
    const QList<int> roles{HasArrowRole, ExpandedRole, ArrowIconRole};
    int first = -1;
    // Consecutive changed rows are reported as one dataChanged per run.
    for (std::size_t r = 0; r < rows_.size(); ++r) {
        const Row now = rowFor(rows_[r].entry);
        const bool changed = now.hasArrow != rows_[r].hasArrow || now.expanded != rows_[r].expanded;
        if (changed) {
            rows_[r] = now;
            if (first < 0)
                first = int(r);
        } else if (first >= 0) {
            // The run ended at the row before this unchanged one.
            emitChanged(first, int(r) - 1, roles);
            first = -1;
        }
    }
    // A run that reaches the last row is closed here.
    if (first >= 0)
        emitChanged(first, count() - 1, roles);
    if (count() != oldCount)
        emit countChanged();
}

void OutlineListModel::setFocusNodeId(const QString& nodeId) {
    if (nodeId == focusNodeId_)
        return;
    // The old and the new focused rows both need redrawing, so the old id is kept.
    const QString old = focusNodeId_;
    focusNodeId_ = nodeId;
    const QList<int> roles{LabelBoldRole, LabelColorRole, FocusedRole};
    for (std::size_t r = 0; r < rows_.size(); ++r) {
        const QString& id = tree_->entry(rows_[r].entry).nodeId;
        // Each row showing either node gets its bold, colour and focus roles refreshed.
        if (id == old || id == nodeId)
            emitChanged(int(r), int(r), roles);
    }
}

void OutlineListModel::setTheme(bool dark, const QColor& textColor) {
    if (dark == dark_ && textColor == textColor_)
        return;
    dark_ = dark;
    textColor_ = textColor;
    // Only the colour depends on the theme; an empty model has no range to report.
    if (!rows_.empty())
        emitChanged(0, count() - 1, {LabelColorRole});
}

void OutlineListModel::emitChanged(int first, int last, const QList<int>& roles) {
    emit dataChanged(index(first), index(last), roles);
}
