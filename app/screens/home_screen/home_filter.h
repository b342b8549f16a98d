#pragma once

#include "models/law.h"

#include <QList>
#include <QString>
#include <QStringList>
#include <QThreadPool>

#include <utility>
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

// A text that the filter reads, as the record keeps it: a QString or a compact text. Neither where
// a node has no continuation.
struct Text {
    const QString* string = nullptr;
    const CompactText* compact = nullptr;

    explicit operator bool() const { return string || compact; }
    QString toString() const {
        return string ? *string : compact ? compact->toString() : QString();
    }
};

// The texts that the filter reads, in the filter's order, each at a numbered place: the titles
// (places 0 to 2), then five places for each node of the flat list (number, title, content,
// explanation, continuation; an absent continuation is no text), the general explanation, the
// decision texts and the article explanations. textCount(law) places in all.
qsizetype textCount(const Law& law);
// The text at a place.
Text textAt(const Law& law, qsizetype place);

} // namespace home_filter

// The filter over a whole library: a keystroke only searches, and its results are exactly those of
// home_filter::lawMatchesFilter, in the library's order. The records' own texts are searched,
// each letter lower-cased as it is compared, so the search keeps no copy of the library's text:
// only a text whose lower-cased form is not its letters lower-cased one by one (a dotted capital
// I, a letter beyond the basic plane) is kept lower-cased, prepared once per load. The texts that
// the records keep as UTF-8 (CompactText) are read so, and their matches placed by byte.
//
// A keystroke that extends the previous search (typing letter by letter) searches only the
// regulations that matched before, each from the place of its previous first match onwards: a
// text that contains the longer search contains the shorter one at the same place. Deleting
// letters goes back to the results kept for the shorter search. Large searches are spread over
// the worker pool; the order of the results stays the library's.
//
// The preparation can be done elsewhere (prepare() on a worker thread) and handed over later:
// until then only the empty search can be answered.
class LibrarySearch {
public:
    // What the search of one regulation needs besides its record.
    struct Prepared {
        // The texts kept lower-cased, by their place (home_filter::textAt), places ascending.
        std::vector<std::pair<qsizetype, QString>> lowered;
        // The code units of all its texts: the work of searching it.
        qsizetype units = 0;
    };
    // Pure; safe on any thread.
    static Prepared prepare(const Law& law);

    // The regulations (the library's order), prepared here.
    void setLaws(const QList<Law>& laws);
    // The regulations unprepared: only the empty search can be answered until setPrepared()
    // hands over what prepare() made of each of them, in order.
    void setLawsUnprepared(const QList<Law>& laws);
    void setPrepared(std::vector<Prepared> prepared);
    bool isPrepared() const { return prepared_; }
    const QList<Law>& laws() const { return laws_; }

    // Whether filter() can answer the search now.
    bool canFilter(const QString& searchQuery) const { return prepared_ || searchQuery.isEmpty(); }
    // The positions in laws() of the regulations that pass, in order. Requires canFilter().
    std::vector<int> filter(const QString& searchQuery, const QString& selectedCategory);

private:
    // Where a lower-cased search is first found in a regulation: the place of the text and the
    // position in it (in its lower-cased form where one is kept; the byte of a UTF-8 text). No
    // place: not found.
    struct Hit {
        qsizetype place = -1;
        qsizetype position = 0;
        bool found() const { return place >= 0; }
    };
    // The first match of one lower-cased search in each regulation.
    struct Step {
        QString query;
        std::vector<Hit> hits;
    };
    const Step& stepFor(const QString& lowerQuery);
    // The first match of lowerQuery in the regulation at or after from.
    Hit find(std::size_t law, QStringView lowerQuery, Hit from) const;

    QList<Law> laws_;
    std::vector<Prepared> preparedLaws_;
    std::vector<QString> categoryLower_; // each regulation's type, lower-cased
    bool prepared_ = false;
    // Searches that each extend the one before, the empty search first.
    std::vector<Step> chain_;
    // The threads a search or a small library's preparation shares its work with while the UI
    // thread waits: its own, never behind the long tasks of the common pool (a folder scan).
    QThreadPool pool_;
};
