#include "models/law_tree.h"

#include "utils/ecma_regex.h"
#include "utils/spread_work.h"

#include <QHash>

#include <algorithm>
#include <type_traits>
#include <utility>
#include <vector>

namespace {

// A node copy: every field of the node but its children, which are given.
LawNode copyWithChildren(const LawNode& node, QList<LawNode> children) {
    LawNode copy = node;
    copy.children = std::move(children);
    return copy;
}

bool isAsciiLetter(QChar c) {
    return (c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z');
}

bool isAsciiDigit(QChar c) {
    return c >= u'0' && c <= u'9';
}

// A lettered item's label: "a", "a." or "(a)", of an ASCII letter.
bool isLetterLabel(const QString& label) {
    switch (label.size()) {
    case 1:
        return isAsciiLetter(label[0]);
    case 2:
        return isAsciiLetter(label[0]) && label[1] == u'.';
    case 3:
        return label[0] == u'(' && isAsciiLetter(label[1]) && label[2] == u')';
    default:
        return false;
    }
}

// A numbered item's label: ASCII digits, with or without a dot after them ("12", "12.").
bool isDigitLabel(const QString& label) {
    qsizetype end = label.size();
    if (end > 0 && label[end - 1] == u'.')
        --end;
    if (end == 0)
        return false;
    for (qsizetype i = 0; i < end; ++i)
        if (!isAsciiDigit(label[i]))
            return false;
    return true;
}

} // namespace

QList<LawNode> buildTreeFromFlat(const QList<LawNode>& nodes) {
    // 1. Copies without children, one per id, in first-seen order; a repeated id replaces the
    // earlier copy in its place.
    std::vector<LawNode> copies;
    copies.reserve(std::size_t(nodes.size()));
    QHash<QString, qsizetype> byId;
    byId.reserve(nodes.size());
    for (const LawNode& node : nodes) {
        LawNode copy = copyWithChildren(node, {});
        const auto it = byId.constFind(node.id);
        if (it != byId.constEnd()) {
            copies[std::size_t(*it)] = std::move(copy);
        } else {
            byId.insert(node.id, qsizetype(copies.size()));
            copies.push_back(std::move(copy));
        }
    }

    // 2. Roots and children lists, as indices into copies.
    std::vector<qsizetype> roots;
    std::vector<std::vector<qsizetype>> kids(copies.size());
    for (qsizetype i = 0; i < qsizetype(copies.size()); ++i) {
        const std::optional<QString>& parent = copies[std::size_t(i)].parentId;
        const auto it = parent ? byId.constFind(*parent) : byId.constEnd();
        if (it == byId.constEnd())
            roots.push_back(i);
        else
            kids[std::size_t(*it)].push_back(i);
    }

    // 3. Every list sorted by order, stable.
    const auto byOrder = [&](qsizetype a, qsizetype b) {
        return copies[std::size_t(a)].order < copies[std::size_t(b)].order;
    };
    std::stable_sort(roots.begin(), roots.end(), byOrder);
    for (std::vector<qsizetype>& list : kids) {
        if (list.size() > 1)
            std::stable_sort(list.begin(), list.end(), byOrder);
    }

    // 4. Assemble what the roots reach, children before their parent, with an explicit stack.
    // Each copy has one parent entry, so it is moved into the tree at most once; copies caught in
    // a cycle are never reached.
    QList<LawNode> result;
    result.reserve(qsizetype(roots.size()));
    struct Frame {
        qsizetype index;
        std::size_t next;
    };
    std::vector<Frame> stack;
    for (const qsizetype root : roots) {
        stack.push_back({root, 0});
        while (!stack.empty()) {
            Frame& top = stack.back();
            const std::vector<qsizetype>& children = kids[std::size_t(top.index)];
            if (top.next < children.size()) {
                const qsizetype child = children[top.next++];
                if (top.next == 1)
                    copies[std::size_t(top.index)].children.reserve(qsizetype(children.size()));
                stack.push_back({child, 0});
                continue;
            }
            LawNode done = std::move(copies[std::size_t(top.index)]);
            stack.pop_back();
            if (stack.empty())
                result.append(std::move(done));
            else
                copies[std::size_t(stack.back().index)].children.append(std::move(done));
        }
    }
    return result;
}

namespace {

// Puts the copy of node (moved from when it is given as one to move), with its children already
// nested, among the nested siblings: under the numbered item it follows when it is a lettered
// one, else after them (remembered: the position in result of the last numbered item, or -1).
template <typename Node>
void placeSibling(QList<LawNode>& result, qsizetype& remembered, Node&& node,
                  QList<LawNode> children) {
    const QString label = ecmaTrim(node.number);
    const bool letter = isLetterLabel(label);
    LawNode copy = std::forward<Node>(node);
    copy.children = std::move(children);
    if (letter && remembered >= 0) {
        // The entry's copy gets this item after its own children; the entry is our own new
        // node, so it is extended in place.
        result[remembered].children.append(std::move(copy));
    } else {
        result.append(std::move(copy));
        remembered = isDigitLabel(label) ? result.size() - 1 : -1;
    }
}

// Nodes is a QList<LawNode> to read, or one to move from (Nodes without const).
template <typename Nodes> QList<LawNode> nestInOrder(Nodes& nodes) {
    constexpr bool kMove = !std::is_const_v<Nodes>;
    // One level per list of siblings being nested; a node with children opens a level for them
    // and is finished when that level returns its result.
    struct Level {
        Nodes* input;
        qsizetype next = 0;
        QList<LawNode> result;
        qsizetype remembered = -1; // position in result of the last numbered item
        bool childrenDone = false; // the children of input[next] have been nested
        QList<LawNode> nestedChildren;
    };
    std::vector<Level> stack;
    stack.push_back(Level{&nodes, 0, {}, -1, false, {}});
    stack.back().result.reserve(nodes.size());

    while (true) {
        Level& level = stack.back();
        if (level.next < level.input->size()) {
            auto& node = (*level.input)[level.next];
            if (!node.children.isEmpty() && !level.childrenDone) {
                level.childrenDone = true;
                stack.push_back(Level{&node.children, 0, {}, -1, false, {}});
                stack.back().result.reserve(node.children.size());
                continue; // `level` may dangle now
            }
            QList<LawNode> children = std::move(level.nestedChildren);
            level.nestedChildren = {};
            level.childrenDone = false;
            if constexpr (kMove)
                placeSibling(level.result, level.remembered, std::move(node), std::move(children));
            else
                placeSibling(level.result, level.remembered, node, std::move(children));
            ++level.next;
            continue;
        }
        QList<LawNode> done = std::move(level.result);
        stack.pop_back();
        if (stack.empty())
            return done;
        stack.back().nestedChildren = std::move(done);
    }
}

// The nodes of a subtree, the node itself included.
qsizetype subtreeSize(const LawNode& node) {
    qsizetype count = 0;
    std::vector<const LawNode*> open{&node};
    while (!open.empty()) {
        const LawNode* n = open.back();
        open.pop_back();
        ++count;
        for (const LawNode& child : n->children)
            open.push_back(&child);
    }
    return count;
}

template <typename Nodes> QList<LawNode> nestSubNodes(Nodes& nodes) {
    constexpr bool kMove = !std::is_const_v<Nodes>;
    // A large tree (a regulation of thousands of articles) has the subtrees of its top-level
    // nodes nested in parts on the threads that are free, a part holding a run of them; the
    // top-level nodes are then placed in order.
    constexpr qsizetype kPartNodes = 1024;
    if (nodes.size() < 2 || !spread_work::allowed())
        return nestInOrder(nodes);
    std::vector<qsizetype> partStarts{0};
    qsizetype inPart = 0;
    qsizetype total = 0;
    for (qsizetype i = 0; i < nodes.size(); ++i) {
        const qsizetype size = subtreeSize(nodes[i]);
        total += size;
        inPart += size;
        if (inPart >= kPartNodes && i + 1 < nodes.size()) {
            partStarts.push_back(i + 1);
            inPart = 0;
        }
    }
    if (total < 2 * kPartNodes || partStarts.size() < 2)
        return nestInOrder(nodes);
    partStarts.push_back(nodes.size());

    std::vector<QList<LawNode>> children(std::size_t(nodes.size()));
    // The parts' threads take their nodes from here: a list to move from is made this list's
    // own first, not by each thread.
    const auto base = [&nodes] {
        if constexpr (kMove)
            return nodes.data();
        else
            return nodes.constData();
    }();
    spread_work::run(int(partStarts.size()) - 1, [&](int part) {
        for (qsizetype i = partStarts[std::size_t(part)]; i < partStarts[std::size_t(part) + 1];
             ++i)
            if (!base[i].children.isEmpty())
                children[std::size_t(i)] = nestInOrder(base[i].children);
    });
    QList<LawNode> result;
    result.reserve(nodes.size());
    qsizetype remembered = -1;
    for (qsizetype i = 0; i < nodes.size(); ++i) {
        if constexpr (kMove)
            placeSibling(result, remembered, std::move(base[i]),
                         std::move(children[std::size_t(i)]));
        else
            placeSibling(result, remembered, base[i], std::move(children[std::size_t(i)]));
    }
    return result;
}

} // namespace

namespace {

// Whether nesting moves any node: a lettered item that follows a numbered one among its siblings,
// with only lettered items between them. Most regulations have none, and keep their tree as it is.
bool movesAnyNode(const QList<LawNode>& nodes) {
    std::vector<const QList<LawNode>*> open{&nodes};
    while (!open.empty()) {
        const QList<LawNode>* siblings = open.back();
        open.pop_back();
        bool afterNumber = false;
        for (const LawNode& node : *siblings) {
            const QString label = ecmaTrim(node.number);
            if (isLetterLabel(label)) {
                if (afterNumber)
                    return true;
            } else {
                afterNumber = isDigitLabel(label);
            }
            if (!node.children.isEmpty())
                open.push_back(&node.children);
        }
    }
    return false;
}

} // namespace

QList<LawNode> nestDefinitionSubNodes(const QList<LawNode>& nodes) {
    if (!movesAnyNode(nodes))
        return nodes;
    return nestSubNodes(nodes);
}

QList<LawNode> nestDefinitionSubNodes(QList<LawNode>&& nodes) {
    QList<LawNode> taken = std::move(nodes);
    if (!movesAnyNode(taken))
        return taken;
    return nestSubNodes(taken);
}
