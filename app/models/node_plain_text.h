#pragma once

#include "models/law.h"

#include <QList>
#include <QString>

#include <boost/json/object.hpp>

#include <optional>

// The plain-text form of a provision that copy and share hand on, and the node details of the
// activity entries written for actions on a provision. Pure functions.
namespace node_text {

// Depth first over the tree (a node before its children, children in order): the first node with
// that id, or nullptr. Trees of any depth are walked without recursion.
const LawNode* findNode(const QList<LawNode>& nodes, const QString& id);

// Markup without its tags (nothing in their place), then entity-decoded.
QString plain(const QString& html);

// The regulation title, the headings of the node's ancestors (BUKU, BAB, BAGIAN, PARAGRAF,
// PASAL; an article with its own text after its heading), an empty line, the node's block and the
// footer that points to the store page.
QString nodeTextRepresentation(const Law& law, const LawNode& node, const QString& storePageUrl);

// "contentSample": the text without tags, "&nbsp;" as a blank, "&quot;" as '"', trimmed, cut to
// 150 UTF-16 units; a cut that would split a surrogate pair ends one unit earlier.
QString contentSample(const QString& text);
inline constexpr qsizetype kContentSampleLength = 150;

// The node details of an activity entry: "regulationId", "regulationTitle", "nodeId", "nodeType",
// "nodeNumber", "nodeTitle" and, with extra text, "contentSample".
boost::json::object nodeActivityDetails(const Law& law, const LawNode& node,
                                        const std::optional<QString>& extraText = std::nullopt);

} // namespace node_text
