#pragma once

#include "models/law.h"

#include <QList>
#include <QString>
#include <QStringList>
#include <QThreadPool>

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
// (every text the filter reads, lower-cased, kept as UTF-8: about one byte a character), so a
// keystroke only searches. Its results are exactly those of home_filter::lawMatchesFilter, in
// the library's order.
//
// A keystroke that extends the previous search (typing letter by letter) searches only the
// regulations that matched before, each from the place of its previous first match onwards: a
// text that contains the longer search contains the shorter one at the same place. Deleting
// letters goes back to the results kept for the shorter search. Large searches are spread over
// the worker pool; the order of the results stays the library's.
//
// The texts can be prepared elsewhere (prepare() on a worker thread) and handed over later: until
// then only the empty search can be answered.
class LibrarySearch {
public:
    // The search text of one regulation: home_filter::searchText as UTF-8, or as UTF-16 when the
    // regulation's texts are not valid UTF-16 (a lone surrogate has no UTF-8 form).
    struct Text {
        QByteArray utf8;
        QString utf16;
        bool wide = false;
    };
    // Pure; safe on any thread.
    static Text prepare(const Law& law);

    // The regulations (the library's order) with their search texts, prepared here.
    void setLaws(const QList<Law>& laws);
    // The regulations without their search texts: only the empty search can be answered until
    // setTexts() hands over the texts of these regulations (prepare() of each, in order).
    void setLawsUnprepared(const QList<Law>& laws);
    void setTexts(std::vector<Text> texts);
    bool isPrepared() const { return prepared_; }
    const QList<Law>& laws() const { return laws_; }

    // Whether filter() can answer the search now.
    bool canFilter(const QString& searchQuery) const { return prepared_ || searchQuery.isEmpty(); }
    // The positions in laws() of the regulations that pass, in order. Requires canFilter().
    std::vector<int> filter(const QString& searchQuery, const QString& selectedCategory);

private:
    // The first match of one lower-cased search in each regulation's text (-1: none); positions
    // count UTF-8 bytes, or UTF-16 units in a wide text.
    struct Step {
        QString query;
        std::vector<qsizetype> hits;
    };
    const Step& stepFor(const QString& lowerQuery);

    QList<Law> laws_;
    std::vector<Text> texts_;
    std::vector<QString> categoryLower_; // each regulation's type, lower-cased
    bool prepared_ = false;
    // Searches that each extend the one before, the empty search first.
    std::vector<Step> chain_;
    // The threads a search or a small library's preparation shares its work with while the UI
    // thread waits: its own, never behind the long tasks of the common pool (a folder scan).
    QThreadPool pool_;
};
