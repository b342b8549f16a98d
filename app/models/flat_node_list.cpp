/*
 * Holds a flat list of nodes as pointers into shared Data. Each entry points either at a node the
 * list owns or at a tree node. A tree node is used when sharingTree finds a childless node whose
 * id buffer and fields match it, and a shared copy of the tree keeps that node alive. Such entries
 * read back without children. Writing through operator[] first makes the data the list's own
 * alone.
 */
#include "models/flat_node_list.h"

#include "models/law.h"

#include <QHash>
#include <QStringView>

#include <algorithm>
#include <functional>
#include <utility>

std::shared_ptr<FlatNodeList::Data> FlatNodeList::owning(QList<LawNode> nodes) {
    // Entries point into own's buffer, which is read without detaching and never changed later, so
    // they stay valid while the Data lives.
    auto data = std::make_shared<Data>();
    data->own = std::move(nodes);
    data->entries.reserve(std::size_t(data->own.size()));
    for (const LawNode& n : std::as_const(data->own))
        data->entries.push_back(&n);
    return data;
}

FlatNodeList::FlatNodeList(QList<LawNode> nodes) {
    if (!nodes.isEmpty())
        data_ = owning(std::move(nodes));
}

FlatNodeList::FlatNodeList(std::initializer_list<LawNode> nodes)
    : FlatNodeList(QList<LawNode>(nodes)) {}

FlatNodeList FlatNodeList::sharingTree(QList<LawNode> nodes, const QList<LawNode>& tree) {
    FlatNodeList list;
    if (nodes.isEmpty())
        return list;
    // The tree's nodes by their id's text in memory, the first where several share it: a tree
    // node read beside its twin holds the twin's id itself (a node whose id is an equal copy is
    // only not found, and kept).
    QHash<const QChar*, const LawNode*> byId;
    byId.reserve(nodes.size());
    std::vector<const LawNode*> stack;
    for (const LawNode& root : tree)
        stack.push_back(&root);
    std::reverse(stack.begin(), stack.end());
    // The walk is preorder: roots are reversed and children pushed last to first, so the first
    // tree node with a given id buffer is kept.
    while (!stack.empty()) {
        const LawNode* n = stack.back();
        stack.pop_back();
        const QChar* id = n->id.constData();
        if (!byId.contains(id))
            byId.insert(id, n);
        for (qsizetype i = n->children.size(); i-- > 0;)
            stack.push_back(&n->children[i]);
    }

    std::vector<const LawNode*> twins(std::size_t(nodes.size()), nullptr);
    qsizetype own = 0;
    for (qsizetype i = 0; i < nodes.size(); ++i) {
        const LawNode& n = nodes.at(i);
        // Only childless nodes can share, because a tree node read back loses its children.
        const LawNode* twin = n.children.isEmpty() ? byId.value(n.id.constData()) : nullptr;
        if (twin && twin->sameFields(n))
            twins[std::size_t(i)] = twin;
        else
            ++own;
    }

    auto data = std::make_shared<Data>();
    // This copy of the tree keeps the twins' memory alive as long as the data.
    data->tree = tree;
    data->own.reserve(own);
    for (qsizetype i = 0; i < nodes.size(); ++i)
        if (!twins[std::size_t(i)])
            data->own.append(std::move(nodes[i]));
    nodes = QList<LawNode>();
    data->entries.reserve(twins.size());
    // Owned nodes were appended in index order, so twins [t, null, null] give entries t, own[0],
    // own[1].
    const LawNode* next = data->own.constData();
    for (const LawNode* twin : twins) {
        data->entries.push_back(twin ? twin : next++);
        if (twin)
            ++data->fromTree;
    }
    list.data_ = std::move(data);
    return list;
}

LawNode FlatNodeList::node(qsizetype i) const {
    if (!readsTree(i))
        return at(i);
    LawNode copy = at(i);
    copy.children = QList<LawNode>();
    return copy;
}

bool FlatNodeList::readsTree(qsizetype i) const {
    if (!data_ || data_->fromTree == 0)
        return false;
    const LawNode* n = data_->entries[std::size_t(i)];
    const LawNode* own = data_->own.constData();
    const std::less<const LawNode*> before;
    // An entry outside own's buffer is a tree node; std::less orders pointers into unrelated
    // arrays.
    return before(n, own) || !before(n, own + data_->own.size());
}

QList<LawNode> FlatNodeList::toList() const {
    if (!data_)
        return {};
    if (data_->fromTree == 0)
        return data_->own;
    QList<LawNode> nodes;
    nodes.reserve(size());
    for (qsizetype i = 0; i < size(); ++i)
        nodes.append(node(i));
    return nodes;
}

LawNode& FlatNodeList::operator[](qsizetype i) {
    // Data shared with another list, holding tree nodes, or whose own buffer another QList shares
    // (as toList hands out) is rebuilt from a detached copy first.
    if (!data_ || data_.use_count() != 1 || data_->fromTree != 0 || !data_->own.isDetached()) {
        QList<LawNode> nodes = toList();
        nodes.detach();
        data_ = owning(std::move(nodes));
    }
    // The list's own nodes, held by this list alone: changing one in place is safe.
    return const_cast<LawNode&>(*data_->entries[std::size_t(i)]);
}

bool FlatNodeList::operator==(const FlatNodeList& other) const {
    if (size() != other.size())
        return false;
    if (data_ == other.data_)
        return true;
    for (qsizetype i = 0; i < size(); ++i) {
        const LawNode& a = at(i);
        const LawNode& b = other.at(i);
        if (!a.sameFields(b))
            return false;
        const bool aTree = readsTree(i);
        const bool bTree = other.readsTree(i);
        if (aTree || bTree) {
            // A node read from the tree has no children of its own in the list.
            if ((!aTree && !a.children.isEmpty()) || (!bTree && !b.children.isEmpty()))
                return false;
        } else if (!(a == b)) {
            return false;
        }
    }
    return true;
}
