#pragma once

#include "models/law.h"

#include <QList>

// Builders of the article tree. Both are pure: they make new nodes and never change the nodes
// they are given (but the ones given to move from); both walk trees of any depth without recursion
// and are safe to call from several threads at once.

// Builds the nested tree from the flat node list, linked by LawNode::parentId, and returns its
// roots. A node whose parent id is null or names no node is a root. When an id comes twice the
// later node takes the earlier one's place. Siblings are sorted by LawNode::order (stable: equal
// orders keep the list's order). Nodes whose parent chain never reaches a root (a node that is
// its own parent, a cycle of parents) are not part of the tree. Children that the given nodes
// already carry are dropped.
QList<LawNode> buildTreeFromFlat(const QList<LawNode>& nodes);

// Moves lettered items ("a.", "b", "(c)") under the numbered item ("1.", "2") that precedes them
// among their siblings, as the definition article of a regulation needs, at every level of the
// tree. A sibling that is neither lettered nor numbered ends the run. Returns new nodes.
QList<LawNode> nestDefinitionSubNodes(const QList<LawNode>& nodes);
// The same, taking the nodes' fields instead of copying them where the lists are held alone.
QList<LawNode> nestDefinitionSubNodes(QList<LawNode>&& nodes);
