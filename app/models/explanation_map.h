#pragma once

#include "utils/compact_text.h"

#include <QHash>
#include <QList>
#include <QString>
#include <QStringList>

#include <boost/json/object.hpp>

#include <utility>
#include <vector>

struct LawNode;

// An ordered map from text to text: entries stay in the order in which their keys were first
// set, and setting a key again replaces its value in place. `Law.penjelasanPasal` is one (article
// label -> explanation HTML). The values are kept compact (mostly markup, they are as large as the
// rest of a regulation's text) and read with CompactText::toString().
class ExplanationMap {
public:
    using Entry = std::pair<QString, CompactText>;
    using const_iterator = std::vector<Entry>::const_iterator;

    // Sets the value of key; a key that is present keeps its position.
    void set(const QString& key, const QString& value);
    // The same with the value already packed.
    void set(const QString& key, CompactText value);

    bool contains(const QString& key) const { return index_.contains(key); }
    // The value of key, or nullptr when it has none.
    const CompactText* find(const QString& key) const;
    // The value of key, or defaultValue when it has none.
    QString value(const QString& key, const QString& defaultValue = {}) const;

    qsizetype size() const { return qsizetype(entries_.size()); }
    bool isEmpty() const { return entries_.empty(); }
    // Keys and values in order.
    const std::vector<Entry>& entries() const { return entries_; }
    QStringList keys() const;
    const_iterator begin() const { return entries_.begin(); }
    const_iterator end() const { return entries_.end(); }

    // Equal entries in equal order.
    bool operator==(const ExplanationMap& other) const { return entries_ == other.entries_; }

private:
    std::vector<Entry> entries_;
    QHash<QString, qsizetype> index_;
};

// The per-article explanation map of a regulation: one entry per article ("PASAL") met in the
// tree (depth first, children in order), keyed by the article's label ("Pasal 12"). An article's
// HTML comes from the explanations of its own subtree (renderExplanationNode); an article without
// any takes the raw text that rawMap holds under its label, formatted; an article without either
// gets no entry. rawMap is the "penjelasan_pasal" object of the regulation as received; its entries
// that match no article are not taken over. Pure; safe to call from several threads at once.
ExplanationMap buildDynamicPenjelasanPasal(const QList<LawNode>& tree,
                                           const boost::json::object& rawMap);

// The explanation HTML of one node and its subtree: a heading for paragraphs ("Ayat (1)"), items
// ("Huruf a", "Angka 3") and articles inside items, each node's own explanation formatted at
// depth x 2 em, and its children one level deeper. Empty when nothing in the subtree (as far as it
// is shown) has an explanation. Walks the subtree without recursion.
QString renderExplanationNode(const LawNode& node, int depth, bool isTopLevel,
                              const QString& parentType = QString());

// Whether the node, or a node below it that renderExplanationNode would show, has a non-blank
// explanation. A node that is not top level and whose type its parent's type does not admit (a
// container under an article's paragraph, an article under a paragraph) has none.
bool hasExplanationOrDescendants(const LawNode& node, bool isTopLevel,
                                 const QString& parentType = QString());
