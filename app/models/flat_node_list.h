#pragma once

#include <QList>

#include <cstddef>
#include <initializer_list>
#include <iterator>
#include <memory>
#include <vector>

struct LawNode;

// A regulation's flat list of nodes ("nodes_flat"), in the order received. The service sends
// every node twice, here and in the tree: a node of this list that agrees with its twin in the
// tree in every field but the children is not kept a second time, the list reads the twin.
//
// So a node read here (at(), [] const, iteration) may carry children: its twin's in the tree. The
// node of the list itself, children as the list holds them, is node(). Values are cheap to copy
// (shared) and safe to read from several threads at once; a mutable [] makes the list keep copies
// of its own from then on.
class FlatNodeList {
public:
    class const_iterator {
    public:
        using iterator_category = std::forward_iterator_tag;
        using value_type = LawNode;
        using difference_type = std::ptrdiff_t;
        using pointer = const LawNode*;
        using reference = const LawNode&;

        const_iterator() = default;
        const LawNode& operator*() const { return **at_; }
        const LawNode* operator->() const { return *at_; }
        const_iterator& operator++() {
            ++at_;
            return *this;
        }
        const_iterator operator++(int) {
            const_iterator before = *this;
            ++at_;
            return before;
        }
        bool operator==(const const_iterator& other) const { return at_ == other.at_; }
        bool operator!=(const const_iterator& other) const { return at_ != other.at_; }

    private:
        friend class FlatNodeList;
        explicit const_iterator(const LawNode* const* at)
            : at_(at) {}
        const LawNode* const* at_ = nullptr;
    };

    FlatNodeList() = default;
    FlatNodeList(QList<LawNode> nodes);                 // NOLINT(google-explicit-constructor)
    FlatNodeList(std::initializer_list<LawNode> nodes); // NOLINT(google-explicit-constructor)

    // The list of nodes, each read from its twin in tree (the node of the same id, at any depth)
    // where the two agree in every field but the children and the node has none of its own.
    static FlatNodeList sharingTree(QList<LawNode> nodes, const QList<LawNode>& tree);

    qsizetype size() const { return data_ ? qsizetype(data_->entries.size()) : 0; }
    bool isEmpty() const { return size() == 0; }
    const LawNode& at(qsizetype i) const { return *data_->entries[std::size_t(i)]; }
    const LawNode& operator[](qsizetype i) const { return at(i); }
    const LawNode& first() const { return at(0); }
    // The node as the list holds it: a node read from the tree without the tree's children.
    LawNode node(qsizetype i) const;
    // Whether node i is read from the tree.
    bool readsTree(qsizetype i) const;
    // The nodes as the list holds them (node() of each).
    QList<LawNode> toList() const;

    const_iterator begin() const { return const_iterator(data_ ? data_->entries.data() : nullptr); }
    const_iterator end() const {
        return const_iterator(data_ ? data_->entries.data() + data_->entries.size() : nullptr);
    }

    // Node i to change; the list keeps copies of its own from then on.
    LawNode& operator[](qsizetype i);
    void clear() { data_.reset(); }

    // The same nodes as the lists hold them.
    bool operator==(const FlatNodeList& other) const;

private:
    struct Data {
        QList<LawNode> tree; // keeps the twins alive
        QList<LawNode> own;  // the nodes not read from the tree, in order; never resized
        std::vector<const LawNode*> entries; // into tree or own
        std::size_t fromTree = 0;            // how many entries read the tree
    };
    static std::shared_ptr<Data> owning(QList<LawNode> nodes);
    // Never changed once shared, but by the mutable [] on a list of its own.
    std::shared_ptr<Data> data_;
};
