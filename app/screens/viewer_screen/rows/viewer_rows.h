#pragma once

#include "models/law.h"

#include <QList>
#include <QSet>
#include <QString>

#include <memory>
#include <optional>
#include <variant>

// The viewer's flat row list: one record per row of the reading screen, in display order, built
// from a regulation without laying out any text. Node rows point at the nodes of the regulation
// they were built from (copying every node made the build's cost grow with the size of the
// text, not with the number of rows): the rows are valid while that regulation lives unchanged.
// Pure; safe to call from several threads at once.

// The kind of a row, which decides the view that draws it. The order (0 to 14) is fixed.
enum class ViewerRowType {
    title,
    metadata,
    preambleMenimbang,
    preambleMengingat,
    memutuskan,
    menetapkan,
    node,
    nodeContinuation,
    closing,
    explanationHeader,
    explanationUmum,
    explanationPasalTitle,
    explanationPasalItem,
    explanationFooter,
    focusHeader,
};

// The value's name alone ("title", "nodeContinuation").
QString viewerRowTypeValueName(ViewerRowType type);
// The text form: "ViewerRowType." followed by the value's name.
QString viewerRowTypeName(ViewerRowType type);

// One entry of Law::penjelasanPasal: the article label and its explanation HTML as stored. It
// points into the regulation, which outlives its rows as it does for the node rows: copying the
// texts would touch every entry's text once more while the rows are built.
struct ExplanationEntry {
    const ExplanationMap::Entry* entry = nullptr;

    const QString& key() const { return entry->first; }
    const CompactText& html() const { return entry->second; }
    bool operator==(const ExplanationEntry& other) const {
        return entry == other.entry || *entry == *other.entry;
    }
};

// One row.
struct ViewerRowItem {
    ViewerRowType type = ViewerRowType::title;
    // node and nodeContinuation: the node of the regulation; focusHeader: the focused node of the
    // regulation (none when the focus id matched nothing) or, in the explanation focus, the
    // banner's own node; explanationPasalItem: the entry; none for the other rows.
    std::variant<std::monostate, const LawNode*, std::shared_ptr<const LawNode>, ExplanationEntry>
        data;
    double indent = 0; // left indent of node and continuation rows, logical pixels
    // The key of every row but node, continuation and article explanation rows, whose keys come
    // from their nodes and entries.
    QString fixedKey;
    bool labelRepeated = false; // node rows: the label repeats the one before and is not printed

    // Identifies the row for scrolling: a node row's node id, a continuation row's node id with
    // "_continuation" after it, an article explanation row's entry key after "explanation_", any
    // other row's fixed key. These rows make theirs when asked, so that building the rows neither
    // touches every node's id nor makes a text for every article explanation.
    QString key() const;
    // Whether the row's key is key, or other's (without making either).
    bool hasKey(QStringView key) const;
    bool sameKey(const ViewerRowItem& other) const;

    const LawNode* node() const {
        if (const auto* inLaw = std::get_if<const LawNode*>(&data))
            return *inLaw;
        if (const auto* own = std::get_if<std::shared_ptr<const LawNode>>(&data))
            return own->get();
        return nullptr;
    }
    const ExplanationEntry* explanationEntry() const {
        return std::get_if<ExplanationEntry>(&data);
    }

    // Same type, key, indent, label flag and data. Nodes are compared by their own fields, not
    // by their subtrees (a row shows its node alone).
    bool sameAs(const ViewerRowItem& other) const;
};

// The synthetic node of the explanation focus banner.
LawNode explanationFocusNode(const Law& law);

// The focus id of the explanation focus.
inline constexpr QStringView kExplanationFocusId = u"explanation_header";
// The focus id that opens the whole document scrolled to the closing section.
inline constexpr QStringView kClosingSectionId = u"closing_section";

// Width of the label box of an "AYAT" or "SUB" row: the number's length times the font size times
// 0.65, held between 24 and 100.
double viewerLabelBoxWidth(const QString& number, double fontSize);

// Whether a text counts as empty for the row conditions (length zero).
inline bool isEmptyText(const QString& text) {
    return text.isEmpty();
}

// Builds the rows of the mode that focusNodeId names: none = the whole document;
// "explanation_header" = the explanation part under its banner; any other text = node focus on
// the first node in reading order with that id, with its ancestors and its subtree. Trees of any
// depth are walked without recursion.
QList<ViewerRowItem> buildFlatItems(const Law& law, const std::optional<QString>& focusNodeId,
                                    double fontSize);

// The walks that buildFlatItems is made of, for tests and for the screen.
class ViewerRowBuilder {
public:
    ViewerRowBuilder(const Law& law, double fontSize);

    // Depth first, parents before children: whether a node with the target id lies in nodes.
    // On success the path's ids, the node's id and the ids of its whole subtree are added to the
    // collected set and the node is remembered as the focused node. path holds the ids of the
    // nodes above the list and is left as it was given.
    bool findPath(const QList<LawNode>& nodes, const QString& targetId, QStringList& path);

    // Appends node rows (and continuation rows) for nodes and everything below them. In node
    // focus (nodeFocus true) nodes outside the collected set are skipped with their subtrees.
    void flattenNodes(const QList<LawNode>& nodes, double indent, double labelWidth,
                      const QString& parentType);

    void setNodeFocus(bool on) { nodeFocus_ = on; }
    void resetTrackers();
    const QSet<QString>& collected() const { return collected_; }
    const LawNode* focusedNode() const { return focusedNode_; }
    QList<ViewerRowItem>& rows() { return rows_; }

private:
    // The label flag of one node; updates the trackers.
    bool labelRepeatedFor(const LawNode& node);

    const Law& law_;
    double fontSize_;
    bool nodeFocus_ = false;
    QSet<QString> collected_;
    const LawNode* focusedNode_ = nullptr;
    QList<ViewerRowItem> rows_;
    // The trackers point at the texts of the regulation's nodes (which outlive the build): a
    // copy would touch every node's text once more, which on a long regulation costs more than
    // the comparison.
    const QString* lastPasalNumber_ = nullptr;
    // Parent trackers: none is an absent parent id (as the initial value is), so two absent
    // parent ids count as equal; the number trackers start as none (null), which no number
    // equals.
    static const std::optional<QString> kNoParent;
    const std::optional<QString>* lastAyatParentId_ = &kNoParent;
    const QString* lastAyatNumber_ = nullptr;
    const std::optional<QString>* lastSubParentId_ = &kNoParent;
    const QString* lastSubNumber_ = nullptr;
};
