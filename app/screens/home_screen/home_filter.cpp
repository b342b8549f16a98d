#include "screens/home_screen/home_filter.h"

#include "utils/ecma_regex.h"

#include <QSet>
#include <QtConcurrent>

#include <numeric>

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
    return joined.toLower();
}

} // namespace home_filter

namespace {

// Texts this long in all are searched on the worker pool.
constexpr qsizetype kParallelChars = 1 << 18;

} // namespace

void LibrarySearch::setLaws(const QList<Law>& laws) {
    laws_ = laws;
    prepared_.assign(std::size_t(laws.size()), Prepared());
    std::vector<int> rows(std::size_t(laws.size()));
    std::iota(rows.begin(), rows.end(), 0);
    QtConcurrent::blockingMap(rows, [this](int i) {
        const Law& law = laws_.at(i);
        prepared_[std::size_t(i)] =
            Prepared{home_filter::searchText(law), law.jenisPeraturan.toLower()};
    });
    chain_.clear();
}

const LibrarySearch::Step& LibrarySearch::stepFor(const QString& lowerQuery) {
    if (chain_.empty())
        chain_.push_back(Step{QString(), std::vector<qsizetype>(prepared_.size(), 0)});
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
        volume += prepared_[i].text.size() - base.hits[i];
    }
    const auto search = [&](int i) {
        const std::size_t k = std::size_t(i);
        hits[k] = QStringView(prepared_[k].text).indexOf(lowerQuery, base.hits[k]);
    };
    if (volume >= kParallelChars && candidates.size() > 1)
        QtConcurrent::blockingMap(candidates, search);
    else
        for (int i : candidates)
            search(i);
    chain_.push_back(Step{lowerQuery, std::move(hits)});
    return chain_.back();
}

std::vector<int> LibrarySearch::filter(const QString& searchQuery,
                                       const QString& selectedCategory) {
    std::vector<int> rows;
    const QString q = searchQuery.toLower();
    const bool anyCategory = selectedCategory == home_filter::kAllCategory;
    const QString category = selectedCategory.toLower();
    const auto categoryPasses = [&](std::size_t i) {
        return anyCategory || prepared_[i].categoryLower == category;
    };
    // A search holding U+0000 could match across two prepared texts: read the records instead.
    if (q.contains(QChar(0))) {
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
