#include "screens/home_screen/home_filter.h"

#include "utils/ecma_regex.h"

#include <QSet>
#include <QtConcurrent>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include <algorithm>
#include <numeric>
#include <utility>

namespace home_filter {
namespace {

// The titles, then five places for each node, then the general explanation and the decision
// texts, then the article explanations.
constexpr qsizetype kTitleTexts = 3;
constexpr qsizetype kNodeTexts = 5;
constexpr qsizetype kClosingTexts = 3;

bool contains(const QString& text, const QString& lowerQuery) {
    return text.toLower().contains(lowerQuery);
}

template <typename Visit> void forEachText(const Law& law, bool withBody, Visit&& visit) {
    const qsizetype count = withBody ? textCount(law) : kTitleTexts;
    for (qsizetype place = 0; place < count; ++place)
        if (const Text text = textAt(law, place))
            visit(text.toString());
}

} // namespace

qsizetype textCount(const Law& law) {
    return kTitleTexts + kNodeTexts * law.nodesFlat.size() + kClosingTexts +
           law.penjelasanPasal.size();
}

Text textAt(const Law& law, qsizetype place) {
    switch (place) {
    case 0:
        return {&law.title};
    case 1:
        return {&law.shortTitle};
    case 2:
        return {&law.subTitle};
    default:
        break;
    }
    place -= kTitleTexts;
    if (place < kNodeTexts * law.nodesFlat.size()) {
        const LawNode& n = law.nodesFlat.at(place / kNodeTexts);
        switch (place % kNodeTexts) {
        case 0:
            return {&n.number};
        case 1:
            return {&n.title};
        case 2:
            return {nullptr, &n.content};
        case 3:
            return {nullptr, &n.explanation};
        default:
            return {n.continuationContent ? &*n.continuationContent : nullptr};
        }
    }
    place -= kNodeTexts * law.nodesFlat.size();
    switch (place) {
    case 0:
        return {&law.penjelasanUmum};
    case 1:
        return {&law.memutuskan};
    case 2:
        return {&law.menetapkan};
    default:
        break;
    }
    place -= kClosingTexts;
    Q_ASSERT(place >= 0 && place < law.penjelasanPasal.size());
    return {nullptr, &law.penjelasanPasal.entries()[std::size_t(place)].second};
}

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

} // namespace home_filter

namespace {

// Searches of this many code units in all are spread over the worker pool.
constexpr qsizetype kParallelUnits = 1 << 18;

// A code unit lower-cased as QString::toLower lower-cases it in a text that needs no lower-cased
// copy (below).
inline char16_t lowerUnit(char16_t u) {
    if (u < 0x80)
        return u >= u'A' && u <= u'Z' ? char16_t(u + 0x20) : u;
    return char16_t(QChar::toLower(char32_t(u)));
}

// Whether QString::toLower can make of text something other than each of its code units through
// lowerUnit: where it holds a character beyond the basic plane (lower-cased as a whole pair) or
// the one letter of the basic plane whose lower-cased form is two units, the dotted capital I.
bool needsLoweredCopy(QStringView text) {
    for (const QChar c : text) {
        const char16_t u = c.unicode();
        if (u >= 0x130 && (u == 0x130 || QChar::isSurrogate(u)))
            return true;
    }
    return false;
}

bool isAsciiLetter(char16_t u) {
    return u >= u'a' && u <= u'z';
}

// The first position from i on, before end, where the query's first two units and its last one
// (at offset span) can be found: where each unit read is its letter in either case (or itself)
// or beyond ASCII; every position when one of the three is beyond ASCII itself. Eight positions
// at a time where the processor can. t[end - 1 + span] must be readable.
qsizetype nextCandidate(const char16_t* t, qsizetype i, qsizetype end, const char16_t* q,
                        qsizetype span) {
    const char16_t units[3] = {q[0], q[1], q[span]};
    const qsizetype offsets[3] = {0, 1, span};
    for (const char16_t u : units)
        if (u >= 0x80)
            return i;
    const auto fits = [](char16_t u, char16_t lower) {
        return u >= 0x80 || u == lower || (isAsciiLetter(lower) && u == lower - 0x20);
    };
#if defined(__SSE2__)
    __m128i values[3];
    __m128i cases[3];
    for (int k = 0; k < 3; ++k) {
        values[k] = _mm_set1_epi16(short(units[k]));
        cases[k] = _mm_set1_epi16(isAsciiLetter(units[k]) ? 0x20 : 0);
    }
    const __m128i ascii = _mm_set1_epi16(0x7F);
    const __m128i zero = _mm_setzero_si128();
    const __m128i ones = _mm_set1_epi16(-1);
    for (; i + 8 <= end; i += 8) {
        __m128i all = ones;
        __m128i beyond = zero;
        for (int k = 0; k < 3; ++k) {
            const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(t + i + offsets[k]));
            all = _mm_and_si128(all, _mm_cmpeq_epi16(_mm_or_si128(v, cases[k]), values[k]));
            beyond = _mm_or_si128(beyond, _mm_subs_epu16(v, ascii));
        }
        const __m128i hit =
            _mm_or_si128(all, _mm_andnot_si128(_mm_cmpeq_epi16(beyond, zero), ones));
        if (const int mask = _mm_movemask_epi8(hit))
            return i + qCountTrailingZeroBits(uint(mask)) / 2;
    }
#endif
    for (; i < end; ++i)
        if (fits(t[i], units[0]) && fits(t[i + 1], units[1]) && fits(t[i + span], units[2]))
            return i;
    return end;
}

// Where lowerQuery (not empty, lower-cased) is found at or after from in text with each code unit
// lower-cased by lowerUnit; -1 when it is not.
qsizetype indexOfLowered(QStringView text, QStringView lowerQuery, qsizetype from) {
    const char16_t* t = text.utf16();
    const char16_t* q = lowerQuery.utf16();
    const qsizetype m = lowerQuery.size();
    const qsizetype last = text.size() - m;
    const char16_t first = q[0];
    for (qsizetype i = from; i <= last; ++i) {
        if (m > 1) {
            i = nextCandidate(t, i, last + 1, q, m - 1);
            if (i > last)
                break;
        }
        if (lowerUnit(t[i]) != first)
            continue;
        qsizetype j = 1;
        while (j < m && lowerUnit(t[i + j]) == q[j])
            ++j;
        if (j == m)
            return i;
    }
    return -1;
}

// The texts kept compact (a node's content and explanation, the article explanations) as UTF-8,
// or packed and written out as UTF-8 to be searched: made of a text without surrogates, so well
// formed, each character of one to three bytes.

// Whether a UTF-8 text lower-cases otherwise than character by character: it holds the dotted
// capital I.
bool needsLoweredCopy(QByteArrayView utf8) {
    return utf8.contains(QByteArrayView("\xC4\xB0"));
}

bool isContinuationByte(uchar b) {
    return (b & 0xC0) == 0x80;
}

// The character that starts at i, before end; i moves past it. A sequence cut short by end reads
// as U+FFFF, which nothing matches.
char16_t decodeUtf8(const uchar* t, qsizetype end, qsizetype& i) {
    const uchar b = t[i];
    const qsizetype length = b < 0x80 ? 1 : b < 0xE0 ? 2 : 3;
    if (i + length > end) {
        i = end;
        return 0xFFFF;
    }
    i += length;
    switch (length) {
    case 1:
        return b;
    case 2:
        return char16_t(((b & 0x1F) << 6) | (t[i - 1] & 0x3F));
    default:
        return char16_t(((b & 0x0F) << 12) | ((t[i - 2] & 0x3F) << 6) | (t[i - 1] & 0x3F));
    }
}

// The first start of a character from i on (i is one), before end, where the query can begin:
// its first byte is the query's first letter in either case (or itself), or starts a character
// beyond ASCII, and so does the byte after it for the second letter. Every start when the first
// letter is beyond ASCII. Sixteen bytes at a time where the processor can. t[end] must be
// readable when the query has two letters or more.
qsizetype nextCandidateUtf8(const uchar* t, qsizetype i, qsizetype end, const char16_t* q,
                            qsizetype m) {
    if (q[0] >= 0x80)
        return i;
    const bool second = m > 1 && q[1] < 0x80;
    const auto fits = [](uchar b, char16_t lower) {
        return b == lower || (isAsciiLetter(lower) && b == lower - 0x20);
    };
#if defined(__SSE2__)
    const __m128i value0 = _mm_set1_epi8(char(q[0]));
    const __m128i case0 = _mm_set1_epi8(isAsciiLetter(q[0]) ? 0x20 : 0);
    const __m128i value1 = _mm_set1_epi8(char(second ? q[1] : 0));
    const __m128i case1 = _mm_set1_epi8(second && isAsciiLetter(q[1]) ? 0x20 : 0);
    const __m128i lead = _mm_set1_epi8(char(0xC0));
    const __m128i zero = _mm_setzero_si128();
    for (; i + 16 <= end; i += 16) {
        const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(t + i));
        __m128i hit = _mm_or_si128(_mm_cmpeq_epi8(_mm_or_si128(v, case0), value0),
                                   _mm_cmpeq_epi8(_mm_and_si128(v, lead), lead));
        if (second) {
            const __m128i w = _mm_loadu_si128(reinterpret_cast<const __m128i*>(t + i + 1));
            hit = _mm_and_si128(hit, _mm_or_si128(_mm_cmpeq_epi8(_mm_or_si128(w, case1), value1),
                                                  _mm_cmplt_epi8(w, zero)));
        }
        if (const int mask = _mm_movemask_epi8(hit))
            return i + qCountTrailingZeroBits(uint(mask));
    }
#endif
    for (; i < end; ++i) {
        const uchar b = t[i];
        if (!fits(b, q[0]) && b < 0xC0)
            continue;
        if (second && !fits(t[i + 1], q[1]) && t[i + 1] < 0x80)
            continue;
        return i;
    }
    return end;
}

// Where lowerQuery (not empty, lower-cased) is found at or after the byte from (a character's
// start) in UTF-8 text with each character lower-cased by lowerUnit: the byte where the match
// starts, or -1.
qsizetype indexOfLoweredUtf8(QByteArrayView text, QStringView lowerQuery, qsizetype from) {
    const uchar* t = reinterpret_cast<const uchar*>(text.data());
    const qsizetype n = text.size();
    const char16_t* q = lowerQuery.utf16();
    const qsizetype m = lowerQuery.size();
    // Each character is a byte at least.
    const qsizetype last = n - m;
    for (qsizetype i = from; i <= last;) {
        i = nextCandidateUtf8(t, i, last + 1, q, m);
        if (i > last)
            break;
        qsizetype at = i;
        qsizetype j = 0;
        while (j < m && at < n && lowerUnit(decodeUtf8(t, n, at)) == q[j])
            ++j;
        if (j == m)
            return i;
        do
            ++i;
        while (i <= last && isContinuationByte(t[i]));
    }
    return -1;
}

} // namespace

LibrarySearch::Prepared LibrarySearch::prepare(const Law& law) {
    Prepared prepared;
    QByteArray scratch;
    const qsizetype count = home_filter::textCount(law);
    for (qsizetype place = 0; place < count; ++place) {
        const home_filter::Text text = home_filter::textAt(law, place);
        if (text.compact && (text.compact->isUtf8() || text.compact->isPacked())) {
            const QByteArrayView utf8 = text.compact->unpackedUtf8(scratch);
            prepared.units += utf8.size();
            if (needsLoweredCopy(utf8))
                prepared.lowered.emplace_back(place, text.compact->toString().toLower());
            continue;
        }
        if (!text)
            continue;
        const QStringView utf16 = text.string ? QStringView(*text.string) : text.compact->utf16();
        prepared.units += utf16.size();
        if (needsLoweredCopy(utf16))
            prepared.lowered.emplace_back(place, utf16.toString().toLower());
    }
    return prepared;
}

void LibrarySearch::setLawsUnprepared(const QList<Law>& laws) {
    releaseLaws(std::exchange(laws_, laws));
    preparedLaws_.clear();
    preparedLaws_.shrink_to_fit();
    prepared_ = false;
    categoryLower_.clear();
    categoryLower_.reserve(std::size_t(laws.size()));
    for (const Law& law : laws)
        categoryLower_.push_back(law.jenisPeraturan.toLower());
    chain_.clear();
}

void LibrarySearch::setPrepared(std::vector<Prepared> prepared) {
    Q_ASSERT(prepared.size() == std::size_t(laws_.size()));
    preparedLaws_ = std::move(prepared);
    prepared_ = true;
    chain_.clear();
}

void LibrarySearch::setLaws(const QList<Law>& laws) {
    setLawsUnprepared(laws);
    std::vector<Prepared> prepared(std::size_t(laws.size()));
    std::vector<int> rows(std::size_t(laws.size()));
    std::iota(rows.begin(), rows.end(), 0);
    QtConcurrent::blockingMap(&pool_, rows,
                              [&](int i) { prepared[std::size_t(i)] = prepare(laws.at(i)); });
    setPrepared(std::move(prepared));
}

LibrarySearch::Hit LibrarySearch::find(std::size_t law, QStringView lowerQuery, Hit from) const {
    const Law& record = laws_.at(qsizetype(law));
    const auto& lowered = preparedLaws_[law].lowered;
    auto next =
        std::lower_bound(lowered.begin(), lowered.end(), from.place,
                         [](const auto& entry, qsizetype place) { return entry.first < place; });
    const qsizetype count = home_filter::textCount(record);
    // A packed text (an article explanation) is searched written out.
    QByteArray scratch;
    for (qsizetype place = from.place; place < count; ++place) {
        const qsizetype start = place == from.place ? from.position : 0;
        qsizetype at = -1;
        if (next != lowered.end() && next->first == place) {
            at = QStringView(next->second).indexOf(lowerQuery, start);
            ++next;
        } else if (const home_filter::Text text = home_filter::textAt(record, place)) {
            if (text.string)
                at = indexOfLowered(*text.string, lowerQuery, start);
            else if (text.compact->isUtf8())
                at = indexOfLoweredUtf8(text.compact->utf8(), lowerQuery, start);
            else if (text.compact->isPacked())
                at = indexOfLoweredUtf8(text.compact->unpackedUtf8(scratch), lowerQuery, start);
            else
                at = indexOfLowered(text.compact->utf16(), lowerQuery, start);
        }
        if (at >= 0)
            return Hit{place, at};
    }
    return Hit{};
}

const LibrarySearch::Step& LibrarySearch::stepFor(const QString& lowerQuery) {
    if (chain_.empty())
        chain_.push_back(Step{QString(), std::vector<Hit>(std::size_t(laws_.size()), Hit{0, 0})});
    while (chain_.size() > 1 && !lowerQuery.startsWith(chain_.back().query))
        chain_.pop_back();
    const Step& base = chain_.back();
    if (base.query == lowerQuery)
        return base;

    std::vector<Hit> hits(base.hits.size());
    std::vector<int> candidates;
    qsizetype volume = 0;
    for (std::size_t i = 0; i < base.hits.size(); ++i) {
        if (!base.hits[i].found())
            continue;
        candidates.push_back(int(i));
        volume += preparedLaws_[i].units;
    }
    const auto search = [&](int i) {
        const std::size_t k = std::size_t(i);
        hits[k] = find(k, lowerQuery, base.hits[k]);
    };
    if (volume >= kParallelUnits && candidates.size() > 1)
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
    const Step& step = stepFor(q);
    for (std::size_t i = 0; i < step.hits.size(); ++i)
        if (step.hits[i].found() && categoryPasses(i))
            rows.push_back(int(i));
    return rows;
}
