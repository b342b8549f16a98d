#pragma once

#include "screens/viewer_screen/outline/outline_tree.h"

#include <QAbstractListModel>
#include <QColor>
#include <QQmlEngine>
#include <QString>

#include <vector>

// The outline entries that the drawer shows, one row each, in display order (the visible roots
// and, below every expanded entry, its visible children). A virtualised list view draws it. The
// model reads an OutlineTree that its owner changes; sync() brings the rows in line afterwards
// with the fewest row removals and insertions (runs of rows), so a view keeps its place and the
// rows it has built.
class OutlineListModel : public QAbstractListModel {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("The outline's rows come from an OutlineState.")
    Q_PROPERTY(int count READ count NOTIFY countChanged)
public:
    enum Role {
        NodeIdRole = Qt::UserRole + 1,
        NodeTypeRole,
        LabelRole,
        DepthRole,
        IndentRole,   // the left padding: depth x 12 + 16
        HasArrowRole, // at least one visible child
        ExpandedRole,
        ArrowIconRole,      // "expand_more" when expanded, else "chevron_right"
        LabelPixelSizeRole, // see outlineLabelStyle
        LabelBoldRole,
        LabelColorRole,
        FocusedRole, // the entry's node is the focused node
    };

    explicit OutlineListModel(const OutlineTree* tree, QObject* parent = nullptr);

    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    QHash<int, QByteArray> roleNames() const override;

    int count() const { return int(rows_.size()); }
    // The tree entry shown in a row; -1 for a row that does not exist.
    int entryAt(int row) const;
    // The node ids of the rows, in order (for tests and logs).
    QStringList nodeIds() const;

    // Brings the rows in line with the tree after its flags changed.
    void sync();

    // The node drawn as focused.
    QString focusNodeId() const { return focusNodeId_; }
    void setFocusNodeId(const QString& nodeId);
    // The theme the label colours follow.
    void setTheme(bool dark, const QColor& textColor);

signals:
    void countChanged();

private:
    struct Row {
        int entry;
        bool hasArrow;
        bool expanded;
    };
    Row rowFor(int entry) const;
    void emitChanged(int first, int last, const QList<int>& roles);

    const OutlineTree* tree_;
    std::vector<Row> rows_;
    QString focusNodeId_;
    bool dark_ = false;
    QColor textColor_ = QColor(Qt::black);
};
