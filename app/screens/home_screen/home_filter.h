#pragma once

#include "models/law.h"

#include <QList>
#include <QString>
#include <QStringList>

#include <vector>

// The home library's search and category filter, and its chips.
namespace home_filter {

// The category of "All" chips: no category filter.
inline const QString kAllCategory = QStringLiteral("All");

// The filter of one regulation, read straight from the record: the lower-cased search text is
// contained in one of its lower-cased texts (the titles; for a non-empty search also every node's
// number, title, content, explanation and continuation, the general explanation, the decision
// texts and the article explanations), and its type equals the selected category without regard
// to case ("All": any type). Texts are searched as stored (entity-decoded HTML, tags included).
bool lawMatchesFilter(const Law& law, const QString& searchQuery, const QString& selectedCategory);
bool categoryMatches(const Law& law, const QString& selectedCategory);

// The chip labels: "All", the service's categories trimmed (empty ones left out), then the types
// of the stored regulations as stored; each label once (exact comparison), in that order.
QStringList chipLabels(const QStringList& cmsCategories, const QList<Law>& laws);

// The texts that the filter reads, lower-cased, one after another with U+0000 between them.
QString searchText(const Law& law);

} // namespace home_filter

// The filter over a whole library, with each regulation's search text prepared once per load
// (lower-cased, every text the filter reads), so a keystroke only searches. Its results are
// exactly those of home_filter::lawMatchesFilter, in the library's order.
//
// A keystroke that extends the previous search (typing letter by letter) searches only the
// regulations that matched before, each from the place of its previous first match onwards: a
// text that contains the longer search contains the shorter one at the same place. Deleting
// letters goes back to the results kept for the shorter search. Large searches are spread over
// the worker pool; the order of the results stays the library's.
class LibrarySearch {
public:
    // Prepares the search texts of the regulations (the library's order).
    void setLaws(const QList<Law>& laws);
    const QList<Law>& laws() const { return laws_; }

    // The positions in laws() of the regulations that pass, in order.
    std::vector<int> filter(const QString& searchQuery, const QString& selectedCategory);

private:
    struct Prepared {
        QString text;          // home_filter::searchText
        QString categoryLower; // the type, lower-cased
    };
    // The first match of one lower-cased search in each regulation's text (-1: none).
    struct Step {
        QString query;
        std::vector<qsizetype> hits;
    };
    const Step& stepFor(const QString& lowerQuery);

    QList<Law> laws_;
    std::vector<Prepared> prepared_;
    // Searches that each extend the one before, the empty search first.
    std::vector<Step> chain_;
};
