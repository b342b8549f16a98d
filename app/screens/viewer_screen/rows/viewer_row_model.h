#pragma once

#include "screens/viewer_screen/rows/viewer_rows.h"

#include <QAbstractListModel>
#include <QHash>
#include <QList>
#include <QVariantList>

#include <vector>

// What the row views read besides the row itself; the screen's state answers.
class ViewerRowContext {
public:
    virtual ~ViewerRowContext() = default;
    // The regulation the rows were built from.
    virtual const Law& law() const = 0;
    virtual double fontSize() const = 0;
    virtual bool isExplanationExpanded(const QString& nodeId) const = 0;
    virtual bool isBookmarked(const QString& nodeId) const = 0;
    virtual bool hasNote(const QString& nodeId) const = 0;
    // The HTML an explanation row draws (explanationUmum, explanationPasalItem), formatted.
    virtual QString explanationHtml(const ViewerRowItem& row) const = 0;
};

// The rows of the viewer as a list model for the row list (one delegate per row, made only near
// the visible area). setRows() compares the new rows with the current ones and reports only what
// changed, so a settings or bookmark change keeps every delegate and the scroll position.
class ViewerRowModel : public QAbstractListModel {
    Q_OBJECT
    Q_PROPERTY(int count READ count NOTIFY countChanged)
public:
    enum Role {
        TypeRole = Qt::UserRole + 1, // ViewerRowType as an integer
        TypeNameRole,                // "title", "node", ... (viewerRowTypeValueName)
        KeyRole,
        IndentRole,
        LabelRepeatedRole,
        IsFirstRole,
        IsLastRole,
        NodeIdRole, // node rows and the focus banner: the node's fields
        NodeTypeRole,
        NodeIsContainerRole, // the node's type is a container's (isContainer)
        NodeNumberRole,
        NodeTitleRole,
        NodeContentRole,
        NodeExplanationRole,
        ContinuationContentRole,
        HasContinuationRole, // the node gets a continuation row (its text is not empty)
        LabelWidthRole,      // "AYAT" and "SUB": the label box width; else 0
        NumberBadgesRole,    // badges by placement: lists of {symbol, index, list}
        TitleBadgesRole,
        ContentBadgesRole,
        ContinuationBadgesRole,
        // Inline boxes after a paragraph: lists of {id, kind ("actions", "toggle", "badge"),
        // width, height, gap, symbol, index, list}.
        BodyTrailingRole,         // a body paragraph
        ContainerTrailingRole,    // a container's content
        ContinuationTrailingRole, // a continuation row
        ExplanationExpandedRole,
        BookmarkedRole,
        HasNoteRole,
        ExplanationKeyRole, // explanationPasalItem: the article label
        ExplanationHtmlRole,
    };
    Q_ENUM(Role)

    explicit ViewerRowModel(const ViewerRowContext* context, QObject* parent = nullptr);

    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    QHash<int, QByteArray> roleNames() const override;

    const ViewerRowContext& context() const { return *context_; }
    int count() const { return int(rows_.size()); }
    const QList<ViewerRowItem>& rows() const { return rows_; }
    // The position of the first row with the key, -1 when none has it.
    Q_INVOKABLE int indexOfKey(const QString& key) const;

    // Replaces the rows: rows kept at both ends (same type and key) stay, changed ones report a
    // data change, the rows between are removed and inserted.
    void setRows(QList<ViewerRowItem> rows);
    // Reports a change of the given roles on every row (an empty list: all roles).
    void refreshAll(const QList<int>& roles = {});
    // Reports a change of the given roles on the rows of one node.
    void refreshNode(const QString& nodeId, const QList<int>& roles);
    // After a change of the marks: reports a change of the mark roles (bookmarked, has a note)
    // on the rows that showed a mark that is no longer so, and only on those.
    void refreshMarks();

signals:
    void countChanged();

private:
    // What a row's view was last given of its marks: whether each was read and its value.
    enum ShownMark : quint8 { BookmarkShown = 1, Bookmarked = 2, NoteShown = 4, Noted = 8 };
    // Records the mark given out for the row and returns it.
    bool shownMark(int row, bool mark, quint8 shownBit, quint8 valueBit) const;

    QVariantList badges(const LawNode& node, QStringView placement) const;
    QVariantList trailing(const ViewerRowItem& row, int role) const;

    const ViewerRowContext* context_;
    QList<ViewerRowItem> rows_;
    // The marks given out so far, one entry (ShownMark bits) per row: what the rows on screen
    // show. A row put in has none until its view reads it.
    mutable std::vector<quint8> shownMarks_;
};
