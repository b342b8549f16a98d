#include "screens/home_screen/home_filter.h"

#include "utils/ecma_regex.h"

#include <QSet>
#include <QtConcurrent>

#include <numeric>
#include <utility>

namespace home_filter {
namespace {

// U+0000 between the texts: a search without it never matches across two of them.
constexpr QChar kSeparator = QChar(0);

bool contains(const QString& text, const QString& lowerQuery) {
    return text.toLower().contains(lowerQuery);
}

template <typename Visit> void forEachText(const Law& law, bool withBody, Visit&& visit) {
    visit(law.title);
    visit(law.shortTitle);
    visit(law.subTitle);
    if (!withBody)
        return;
    for (const LawNode& n : law.nodesFlat) {
        visit(n.number);
        visit(n.title);
        visit(n.content);
        visit(n.explanation);
        if (n.continuationContent)
            visit(*n.continuationContent);
    }
    visit(law.penjelasanUmum);
    visit(law.memutuskan);
    visit(law.menetapkan);
    for (const auto& entry : law.penjelasanPasal)
        visit(entry.second);
}

} // namespace

bool categoryMatches(const Law& law, const QString& selectedCategory) {
    return selectedCategory == kAllCategory ||
           law.jenisPeraturan.toLower() == selectedCategory.toLower();
}

bool lawMatchesFilter(const Law& law, const QString& searchQuery, const QString& selectedCategory) {
    const QString q = searchQuery.toLower();
    bool found = false;
    forEachText(law, !q.isEmpty(), [&](const QString& text) {
        if (!found && contains(text, q))
            found = true;
    });
    return found && categoryMatches(law, selectedCategory);
}

QStringList chipLabels(const QStringList& cmsCategories, const QList<Law>& laws) {
    QStringList labels{kAllCategory};
    QSet<QString> seen{kAllCategory};
    const auto add = [&](const QString& label) {
        if (!seen.contains(label)) {
            seen.insert(label);
            labels << label;
        }
    };
    for (const QString& c : cmsCategories) {
        const QString trimmed = ecmaTrim(c);
        if (!trimmed.isEmpty())
            add(trimmed);
    }
    for (const Law& law : laws)
        if (!law.jenisPeraturan.isEmpty())
            add(law.jenisPeraturan);
    return labels;
}

QString searchText(const Law& law) {
    qsizetype size = 0;
    forEachText(law, true, [&](const QString& text) { size += text.size() + 1; });
    QString joined;
    joined.reserve(size);
    forEachText(law, true, [&](const QString& text) {
        joined += text;
        joined += kSeparator;
    });
    return std::move(joined).toLower();
}

} // namespace home_filter

namespace {

// Texts this long in all are searched on the worker pool.
constexpr qsizetype kParallelChars = 1 << 18;

qsizetype textSize(const LibrarySearch::Text& t) {
    return t.wide ? t.utf16.size() : t.utf8.size();
}

} // namespace

LibrarySearch::Text LibrarySearch::prepare(const Law& law) {
    QString lower = home_filter::searchText(law);
    if (!QStringView(lower).isValidUtf16())
        return Text{QByteArray(), std::move(lower), true};
    // The conversion reserves room for the longest form; the text is kept for the whole load.
    QByteArray utf8 = lower.toUtf8();
    utf8.squeeze();
    return Text{std::move(utf8), QString(), false};
}

void LibrarySearch::setLawsUnprepared(const QList<Law>& laws) {
    releaseLaws(std::exchange(laws_, laws));
    texts_.clear();
    texts_.shrink_to_fit();
    prepared_ = false;
    categoryLower_.clear();
    categoryLower_.reserve(std::size_t(laws.size()));
    for (const Law& law : laws)
        categoryLower_.push_back(law.jenisPeraturan.toLower());
    chain_.clear();
}

void LibrarySearch::setTexts(std::vector<Text> texts) {
    Q_ASSERT(texts.size() == std::size_t(laws_.size()));
    texts_ = std::move(texts);
    prepared_ = true;
    chain_.clear();
}

void LibrarySearch::setLaws(const QList<Law>& laws) {
    setLawsUnprepared(laws);
    std::vector<Text> texts(std::size_t(laws.size()));
    std::vector<int> rows(std::size_t(laws.size()));
    std::iota(rows.begin(), rows.end(), 0);
    QtConcurrent::blockingMap(&pool_, rows,
                              [&](int i) { texts[std::size_t(i)] = prepare(laws.at(i)); });
    setTexts(std::move(texts));
}

const LibrarySearch::Step& LibrarySearch::stepFor(const QString& lowerQuery) {
    if (chain_.empty())
        chain_.push_back(Step{QString(), std::vector<qsizetype>(std::size_t(laws_.size()), 0)});
    while (chain_.size() > 1 && !lowerQuery.startsWith(chain_.back().query))
        chain_.pop_back();
    const Step& base = chain_.back();
    if (base.query == lowerQuery)
        return base;

    std::vector<qsizetype> hits(base.hits.size(), -1);
    std::vector<int> candidates;
    qsizetype volume = 0;
    for (std::size_t i = 0; i < base.hits.size(); ++i) {
        if (base.hits[i] < 0)
            continue;
        candidates.push_back(int(i));
        volume += textSize(texts_[i]) - base.hits[i];
    }
    // A valid search's UTF-8 form is found in a UTF-8 text exactly where its UTF-16 form is
    // found in the UTF-16 text (UTF-8 sequences never start inside another character).
    const QByteArray utf8Query = lowerQuery.toUtf8();
    const auto search = [&](int i) {
        const std::size_t k = std::size_t(i);
        const Text& t = texts_[k];
        hits[k] = t.wide ? QStringView(t.utf16).indexOf(lowerQuery, base.hits[k])
                         : QByteArrayView(t.utf8).indexOf(utf8Query, base.hits[k]);
    };
    if (volume >= kParallelChars && candidates.size() > 1)
        QtConcurrent::blockingMap(&pool_, candidates, search);
    else
        for (int i : candidates)
            search(i);
    chain_.push_back(Step{lowerQuery, std::move(hits)});
    return chain_.back();
}

std::vector<int> LibrarySearch::filter(const QString& searchQuery,
                                       const QString& selectedCategory) {
    Q_ASSERT(canFilter(searchQuery));
    std::vector<int> rows;
    const QString q = searchQuery.toLower();
    const bool anyCategory = selectedCategory == home_filter::kAllCategory;
    const QString category = selectedCategory.toLower();
    const auto categoryPasses = [&](std::size_t i) {
        return anyCategory || categoryLower_[i] == category;
    };
    if (q.isEmpty()) {
        // An empty search is contained in every text.
        for (std::size_t i = 0; i < categoryLower_.size(); ++i)
            if (categoryPasses(i))
                rows.push_back(int(i));
        return rows;
    }
    // A search holding U+0000 could match across two prepared texts, and one that is not valid
    // UTF-16 has no UTF-8 form: read the records instead.
    if (q.contains(QChar(0)) || !QStringView(q).isValidUtf16()) {
        for (qsizetype i = 0; i < laws_.size(); ++i)
            if (home_filter::lawMatchesFilter(laws_.at(i), searchQuery, selectedCategory))
                rows.push_back(int(i));
        return rows;
    }
    const Step& step = stepFor(q);
    for (std::size_t i = 0; i < step.hits.size(); ++i)
        if (step.hits[i] >= 0 && categoryPasses(i))
            rows.push_back(int(i));
    return rows;
}
