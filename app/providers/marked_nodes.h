#pragma once

#include <QHash>
#include <QList>
#include <QString>

#include <optional>

// The nodes that a list of saved items (bookmarks, notes: records with lawId and nodeId) marks,
// as counted sets for lookups in constant time, kept in step with the list:
// - the holder's own edits report, inside their change, each record they add or remove (added(),
//   removed(), or removeFrom() that removes and reports) or that they leave every record's node
//   as it was (nodesKept()); the sets follow them in constant time;
// - notified() at every notified change of the list: after a change reported that way the sets
//   stay; after any other (a load, a merge, a clearing) they are made again when next asked.
// A set is also made again whenever the list is not the one it follows (a load hands over a new
// list before its holder notifies).
template <typename R> class MarkedNodes {
public:
    // An item names the node of that regulation (node ids repeat between regulations).
    bool contains(const QList<R>& list, const QString& lawId, const QString& nodeId) const {
        return current(byLaw_, list, &lawKey).contains(lawKey(lawId, nodeId));
    }
    // An item names a node with that id, in any regulation.
    bool containsNode(const QList<R>& list, const QString& nodeId) const {
        return current(anyLaw_, list, &nodeKey).contains(nodeId);
    }

    void added(const R& r) { follow(r, +1); }
    void removed(const R& r) { follow(r, -1); }
    void nodesKept() { reported_ = true; }
    // Removes the items of list that match, reporting each.
    template <typename Matches> void removeFrom(QList<R>& list, Matches matches) {
        nodesKept();
        list.removeIf([&](const R& r) {
            if (!matches(r))
                return false;
            removed(r);
            return true;
        });
    }

    void notified(const QList<R>& list) {
        for (std::optional<Made>* made : {&byLaw_, &anyLaw_}) {
            if (reported_ && *made)
                (*made)->followsList(list);
            else
                made->reset();
        }
        reported_ = false;
    }

private:
    using KeyOf = QString (*)(const QString& lawId, const QString& nodeId);
    static QString lawKey(const QString& lawId, const QString& nodeId) {
        return lawId + QChar(0x1f) + nodeId;
    }
    static QString nodeKey(const QString&, const QString& nodeId) { return nodeId; }

    struct Made {
        KeyOf keyOf;
        QHash<QString, int> counts; // key -> how many items name it (never 0)
        qsizetype size = 0;         // of the list it follows
        const R* data = nullptr;    // the list's storage then

        void followsList(const QList<R>& list) {
            size = list.size();
            data = list.constData();
        }
        bool contains(const QString& key) const { return counts.contains(key); }
        void add(const R& r, int delta) {
            const QString key = keyOf(r.lawId, r.nodeId);
            auto it = counts.find(key);
            if (it == counts.end()) {
                if (delta > 0)
                    counts.insert(key, delta);
            } else if ((*it += delta) <= 0) {
                counts.erase(it);
            }
        }
    };

    void follow(const R& r, int delta) {
        reported_ = true;
        for (std::optional<Made>* made : {&byLaw_, &anyLaw_})
            if (*made)
                (*made)->add(r, delta);
    }

    static const Made& current(std::optional<Made>& made, const QList<R>& list, KeyOf keyOf) {
        if (!made || made->size != list.size() || made->data != list.constData()) {
            Made next{keyOf, {}, 0, nullptr};
            next.counts.reserve(list.size());
            for (const R& r : list)
                next.add(r, +1);
            next.followsList(list);
            made = std::move(next);
        }
        return *made;
    }

    mutable std::optional<Made> byLaw_;
    mutable std::optional<Made> anyLaw_;
    bool reported_ = false;
};
