#pragma once

#include "models/law.h"

#include <QColor>
#include <QList>
#include <QString>
#include <QStringView>

#include <vector>

// The outline of a regulation: the tree of its structural levels (BUKU, BAB, BAGIAN, PARAGRAF,
// PASAL) that the viewer's outline drawer lists, with the filter and the expansion flags. Pure
// C++: built from Law::nodesTree, changed only through filter(), expandAll() and setExpanded().

// One outline entry. Entries live in one array in reading order (a parent before its children,
// siblings in order), so that an entry's subtree is the index range [index, subtreeEnd).
struct OutlineTreeNode {
    QString nodeId;            // LawNode::id
    QString nodeType;          // LawNode::type: "BUKU", "BAB", "BAGIAN", "PARAGRAF" or "PASAL"
    QString label;             // the number, plus " - " and the title when the title is not empty
    std::vector<int> children; // indices of the child entries, in order
    int parent = -1;           // index of the parent entry; -1 for a root
    int depth = 0;             // 0 for a root
    int subtreeEnd = 0;        // one past the index of the last entry of the subtree
    bool expanded = false;     // its children are shown
    bool visible = true;       // the entry passes the filter
};

// The searchable text of a node: its number, title, content and explanation, each followed by
// " ", then its continuation text and " " when it has one, then for every child (of any type, in
// order) the child's searchable text and " ". Markup stays in. A reference form: the outline
// keeps the same texts without building each one (OutlineTree::searchTextLower).
QString getSearchableContent(const LawNode& node);

// The regulation has a closing and signature section: any of jabatan1, nama1, jabatan2, nama2,
// pengumuman, nomorPengumuman, tahunPengumuman, penutup1 is not empty, or there are additional
// signatories.
bool hasClosingSection(const Law& law);

// The regulation has an explanation part: penjelasanUmum is not empty or penjelasanPasal has an
// entry.
bool hasExplanation(const Law& law);

// Whether the closing section matches the outline filter: true for an empty query; otherwise
// whether the lower-cased query is contained in the lower-cased text of a closing field or of the
// "nama" or "jabatan" of an additional signatory that is a JSON object.
bool closingSectionMatchesQuery(const Law& law, const QString& query);

// The closing texts that the filter reads, lower-cased once, for a filter that runs per
// keystroke. matches() gives the same answer as closingSectionMatchesQuery.
class OutlineClosingTexts {
public:
    OutlineClosingTexts() = default;
    explicit OutlineClosingTexts(const Law& law);
    bool matches(const QString& query) const;

private:
    QList<QString> lowered_;
};

class OutlineTree {
public:
    OutlineTree() = default;
    // The outline of an article tree (Law::nodesTree). A node whose type is not structural gives
    // no entry and its subtree is not visited; a PASAL whose number equals the number of the
    // PASAL met last (anywhere before it in reading order) gives no entry, so a split article is
    // listed once. Every entry starts folded and visible.
    explicit OutlineTree(const QList<LawNode>& nodesTree);

    int size() const { return int(entries_.size()); }
    bool isEmpty() const { return entries_.empty(); }
    const OutlineTreeNode& entry(int index) const { return entries_[std::size_t(index)]; }
    const std::vector<OutlineTreeNode>& entries() const { return entries_; }
    const std::vector<int>& roots() const { return roots_; }

    // The entry's label and searchable text (getSearchableContent of its node), lower-cased with
    // QString::toLower. The texts are views into one lower-cased text of the whole document, in
    // which each node's searchable text is one range.
    QStringView labelLower(int index) const { return labelsLower_[std::size_t(index)]; }
    QStringView searchTextLower(int index) const;

    // The entry has an arrow: at least one of its children is visible.
    bool hasArrow(int index) const;

    // Sets visible and expanded by the filter. Empty query: every entry becomes visible and the
    // expansion stays. Otherwise an entry matches by itself when its lower-cased label or
    // searchable text contains the lower-cased query; it is visible when it or an entry of its
    // subtree matches, and an entry with a visible child is expanded (never folded here).
    void filter(const QString& query);
    // Sets expanded of every entry.
    void expandAll(bool value);
    void setExpanded(int index, bool value);

    // The entries the drawer shows, in display order: every visible root and, below an expanded
    // entry, its visible children, depth first.
    std::vector<int> displayedEntries() const;

private:
    std::vector<OutlineTreeNode> entries_;
    std::vector<int> roots_;
    std::vector<QString> labelsLower_;
    // [begin, end) of each entry's searchable text in documentLower_.
    std::vector<qsizetype> textBegin_;
    std::vector<qsizetype> textEnd_;
    QString documentLower_;
};

// How an entry's label is drawn.
struct OutlineLabelStyle {
    int pixelSize = 11;
    bool bold = false;
    QColor color;
};

// The colours of the outline drawer.
namespace outline_colors {
inline QColor focused() {
    return QColor(0xFF448AFF); // blue accent
}
// A PASAL label: black at 54 % (white at 70 % in the dark theme).
inline QColor pasal(bool dark) {
    return dark ? QColor(255, 255, 255, 179) : QColor(0, 0, 0, 138);
}
// The expansion arrow: black at 45 % (white at 54 % in the dark theme).
inline QColor arrow(bool dark) {
    return dark ? QColor(255, 255, 255, 138) : QColor(0, 0, 0, 115);
}
} // namespace outline_colors

// The label of an entry: size 12 and bold for "BUKU" and "BAB", 11 otherwise; bold also for the
// focused entry; coloured blue accent when focused, else the PASAL colour for "PASAL", else the
// theme's text colour.
OutlineLabelStyle outlineLabelStyle(const QString& nodeType, bool focused, bool dark,
                                    const QColor& textColor);
