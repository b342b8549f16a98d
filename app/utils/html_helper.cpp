#include "utils/html_helper.h"

#include "utils/ecma_regex.h"

#include <QList>
#include <QStringList>

#include <algorithm>
#include <charconv>
#include <cstring>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

using namespace Qt::StringLiterals;

namespace {

// ---------------------------------------------------------------------------------------------
// Entity decoding

struct NamedEntity {
    QStringView name; // between "&" and ";"
    QStringView text;
};

// The exact entities of the first step. Each occurrence holds one "&" and the replacements hold
// none, so replacing them all in one left-to-right scan gives what replacing them one entity
// after the other gives.
constexpr NamedEntity kNamedEntities[] = {
    {u"ldquo", u"\u201C"},  {u"rdquo", u"\u201D"}, {u"lsquo", u"\u2018"},  {u"rsquo", u"\u2019"},
    {u"quot", u"\""},       {u"apos", u"'"},       {u"ndash", u"\u2013"},  {u"mdash", u"\u2014"},
    {u"hellip", u"\u2026"}, {u"bull", u"\u2022"},  {u"prime", u"\u2032"},  {u"Prime", u"\u2033"},
    {u"lt", u"<"},          {u"gt", u">"},         {u"nbsp", u" "},        {u"copy", u"\u00A9"},
    {u"reg", u"\u00AE"},    {u"trade", u"\u2122"}, {u"sect", u"\u00A7"},   {u"para", u"\u00B6"},
    {u"deg", u"\u00B0"},    {u"times", u"\u00D7"}, {u"divide", u"\u00F7"}, {u"plusmn", u"\u00B1"},
    {u"le", u"\u2264"},     {u"ge", u"\u2265"},    {u"ne", u"\u2260"},     {u"asymp", u"\u2248"},
    {u"euro", u"\u20AC"},   {u"pound", u"\u00A3"}, {u"yen", u"\u00A5"},    {u"cent", u"\u00A2"},
    {u"rp", u"Rp"},
};
constexpr qsizetype kLongestEntityName = 6;

bool isAsciiLetter(QChar c) {
    return (c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z');
}

QString replaceNamedEntities(const QString& s) {
    qsizetype amp = s.indexOf(u'&');
    if (amp < 0)
        return s;
    QString out;
    qsizetype copied = 0;
    const qsizetype n = s.size();
    while (amp >= 0) {
        qsizetype end = amp + 1;
        while (end < n && end - amp - 1 < kLongestEntityName && isAsciiLetter(s[end]))
            ++end;
        const QStringView name = QStringView(s).sliced(amp + 1, end - amp - 1);
        const NamedEntity* found = nullptr;
        if (end < n && s[end] == u';' && !name.isEmpty()) {
            for (const NamedEntity& e : kNamedEntities) {
                if (e.name == name) {
                    found = &e;
                    break;
                }
            }
        }
        if (found) {
            if (out.isEmpty())
                out.reserve(n);
            out += QStringView(s).sliced(copied, amp - copied);
            out += found->text;
            copied = end + 1;
            amp = s.indexOf(u'&', copied);
        } else {
            amp = s.indexOf(u'&', amp + 1);
        }
    }
    if (copied == 0)
        return s;
    out += QStringView(s).sliced(copied);
    return out;
}

// The entities of step 4, "&(ldquo|rdquo|lsquo|rsquo|quot|apos|nbsp|lt|gt);?" (no name is the
// start of another, so the first that fits is the pattern's match), and of step 5, "&amp;?".
constexpr NamedEntity kLooseEntities[] = {
    {u"ldquo", u"\u201C"}, {u"rdquo", u"\u201D"}, {u"lsquo", u"\u2018"},
    {u"rsquo", u"\u2019"}, {u"quot", u"\""},      {u"apos", u"'"},
    {u"nbsp", u" "},       {u"lt", u"<"},         {u"gt", u">"},
};
constexpr NamedEntity kAmpersand[] = {{u"amp", u"&"}};

// A match found at a position: where it ends (one past it; -1: no match there) and its
// replacement.
struct Found {
    qsizetype end = -1;
    QStringView text;
};

// Every match, left to right, replaced: a match can start only at a `first` character, and
// match(text, position) tells whether one starts there. The text itself when nothing matches.
template <typename Match> QString replaceMatches(const QString& s, QChar first, Match&& match) {
    const QStringView v(s);
    QString out;
    qsizetype copied = 0;
    bool replaced = false;
    for (qsizetype at = v.indexOf(first); at >= 0;) {
        const Found f = match(v, at);
        if (f.end < 0) {
            at = v.indexOf(first, at + 1);
            continue;
        }
        if (!replaced)
            out.reserve(s.size());
        replaced = true;
        out += v.sliced(copied, at - copied);
        out += f.text;
        copied = f.end;
        at = v.indexOf(first, f.end);
    }
    if (!replaced)
        return s;
    out += v.sliced(copied);
    return out;
}

// Every "&" + name, with or without a ";" after it, replaced by its text.
template <std::size_t N>
QString replaceLooseEntities(const QString& s, const NamedEntity (&entities)[N]) {
    return replaceMatches(s, u'&', [&entities](QStringView v, qsizetype amp) {
        const QStringView rest = v.sliced(amp + 1);
        for (const NamedEntity& e : entities) {
            if (rest.startsWith(e.name)) {
                qsizetype end = amp + 1 + e.name.size();
                if (end < v.size() && v[end] == u';')
                    ++end;
                return Found{end, e.text};
            }
        }
        return Found{};
    });
}

// Replaces a numeric reference by its character when it names U+0001..U+10FFFF.
QString numericReference(const QRegularExpressionMatch& m, int group, int base) {
    bool ok = false;
    const qulonglong value = m.capturedView(group).toULongLong(&ok, base);
    if (!ok || value < 1 || value > 0x10FFFF)
        return m.captured(0);
    const char32_t codePoint = char32_t(value);
    if (codePoint > 0xFFFF)
        return QString::fromUcs4(&codePoint, 1);
    return QString(QChar(char16_t(codePoint)));
}

// A reference to a surrogate code point leaves a lone surrogate unless a high and a low one stand
// side by side; the lone ones become U+FFFD, so that the text stays valid UTF-16.
QString repairSurrogates(QString s) {
    if (QStringView(s).isValidUtf16())
        return s;
    QChar* d = s.data();
    const qsizetype n = s.size();
    for (qsizetype k = 0; k < n; ++k) {
        if (d[k].isHighSurrogate() && k + 1 < n && d[k + 1].isLowSurrogate())
            ++k;
        else if (d[k].isSurrogate())
            d[k] = QChar::ReplacementCharacter;
    }
    return s;
}

// ---------------------------------------------------------------------------------------------
// Shared formatting

// Margins in em: the shortest decimal form with at least one digit after the point (8 -> "8.0",
// 2.5 -> "2.5").
QString emText(double value) {
    char buffer[64];
    const auto result = std::to_chars(buffer, buffer + sizeof buffer, value);
    std::string text(buffer, result.ptr);
    if (text.find_first_of(".eEn") == std::string::npos)
        text += ".0";
    return QString::fromLatin1(text.data(), qsizetype(text.size()));
}

const EcmaRegex& whiteSpaceRun() {
    static const EcmaRegex re(u"\\s+");
    return re;
}

// The helpers below scan code units. Every ECMAScript white-space character lies in the basic
// plane, so on valid UTF-16 that is what the patterns' code-point matching does; a text with a
// surrogate goes through the pattern itself, which also keeps how a lone surrogate comes out.
bool hasSurrogate(QStringView s) {
    for (QChar c : s)
        if (c.isSurrogate())
            return true;
    return false;
}

// ECMAScript white space, with the usual characters (below U+00A0) told at once.
inline bool isSpace(char16_t c) {
    if (c < 0xA0)
        return c == u' ' || (c >= 0x09 && c <= 0x0D);
    return isEcmaWhiteSpace(c);
}

// "\s+" replaced by one blank.
QString collapseWhiteSpace(const QString& s) {
    const qsizetype n = s.size();
    const char16_t* d = reinterpret_cast<const char16_t*>(s.constData());
    qsizetype k = 0;
    // Nothing to change while every white space is a lone blank.
    for (; k < n; ++k) {
        const char16_t c = d[k];
        if (c < 0xA0) {
            if (c == u' ' ? k + 1 < n && isSpace(d[k + 1]) : c >= 0x09 && c <= 0x0D)
                break;
        } else if (QChar::isSurrogate(c)) {
            return whiteSpaceRun().replace(s, u" ");
        } else if (isEcmaWhiteSpace(c)) {
            break;
        }
    }
    if (k == n)
        return s;
    // Written in place: the text only gets shorter.
    QString out(n, Qt::Uninitialized);
    char16_t* const begin = reinterpret_cast<char16_t*>(out.data());
    char16_t* w = std::copy(d, d + k, begin);
    while (k < n) {
        const char16_t c = d[k++];
        if (isSpace(c)) {
            *w++ = u' ';
            while (k < n && isSpace(d[k]))
                ++k;
        } else if (QChar::isSurrogate(c)) {
            return whiteSpaceRun().replace(s, u" ");
        } else {
            *w++ = c;
        }
    }
    out.truncate(w - begin);
    return out;
}

bool isEdgeChar(QChar c) {
    return c == u':' || c == u'.' || isEcmaWhiteSpace(c.unicode());
}

// "^[\s:.]+|[\s:.]+$" removed.
QString stripEdges(const QString& s) {
    static const EcmaRegex edges(u"^[\\s:.]+|[\\s:.]+$");
    if (hasSurrogate(s))
        return edges.replace(s, u"");
    qsizetype begin = 0;
    qsizetype end = s.size();
    while (begin < end && isEdgeChar(s[begin]))
        ++begin;
    while (end > begin && isEdgeChar(s[end - 1]))
        --end;
    if (begin == 0 && end == s.size())
        return s;
    return s.sliced(begin, end - begin);
}

bool isAsciiAlnum(QChar c) {
    return (c >= u'0' && c <= u'9') || isAsciiLetter(c);
}

bool isAsciiWordChar(QChar c) {
    return isAsciiAlnum(c) || c == u'_';
}

// Whether the text holds "<(?:table|ol|ul)\b", ignoring case (no letter of these words has a
// non-ASCII case variant).
bool holdsStructure(QStringView s) {
    static constexpr QStringView words[] = {u"table", u"ol", u"ul"};
    for (qsizetype at = s.indexOf(u'<'); at >= 0; at = s.indexOf(u'<', at + 1)) {
        const QStringView rest = s.sliced(at + 1);
        for (QStringView w : words) {
            if (rest.size() >= w.size() &&
                rest.first(w.size()).compare(w, Qt::CaseInsensitive) == 0 &&
                (rest.size() == w.size() || !isAsciiWordChar(rest[w.size()])))
                return true;
        }
    }
    return false;
}

// Whether the text holds a surrogate or a character that a pattern ignoring case might take for
// an ASCII letter (U+0130, U+0131, U+017F, U+212A): such texts go through the patterns
// themselves.
bool mayFoldToAscii(QStringView s) {
    for (QChar c : s) {
        const char16_t u = c.unicode();
        if (c.isSurrogate() || u == 0x0130 || u == 0x0131 || u == 0x017F || u == 0x212A)
            return true;
    }
    return false;
}

bool isLetter(QStringView s, qsizetype at, char16_t lower) {
    return at < s.size() && (s[at] == QChar(lower) || s[at] == QChar(char16_t(lower - 32)));
}

// One past the first ">" from `from` on, or -1: what "[^>]*>" takes.
qsizetype tagEnd(QStringView s, qsizetype from) {
    const qsizetype gt = s.indexOf(u'>', from);
    return gt < 0 ? -1 : gt + 1;
}

// The end of a tag pattern's match that starts at the "<" at `at` (one past it), or -1. Each
// stands for its pattern, ignoring case, on text without what mayFoldToAscii finds.

// "</?div[^>]*>"
qsizetype divTagEnd(QStringView s, qsizetype at) {
    qsizetype j = at + 1;
    if (j < s.size() && s[j] == u'/')
        ++j;
    if (!isLetter(s, j, u'd') || !isLetter(s, j + 1, u'i') || !isLetter(s, j + 2, u'v'))
        return -1;
    return tagEnd(s, j + 3);
}

// "</?p[^>]*>"
qsizetype paragraphTagEnd(QStringView s, qsizetype at) {
    qsizetype j = at + 1;
    if (j < s.size() && s[j] == u'/')
        ++j;
    if (!isLetter(s, j, u'p'))
        return -1;
    return tagEnd(s, j + 1);
}

// "</p>\s*<p[^>]*>"
qsizetype paragraphBreakEnd(QStringView s, qsizetype at) {
    qsizetype j = at + 1;
    if (j >= s.size() || s[j] != u'/' || !isLetter(s, j + 1, u'p') || j + 2 >= s.size() ||
        s[j + 2] != u'>')
        return -1;
    j += 3;
    while (j < s.size() && isEcmaWhiteSpace(s[j].unicode()))
        ++j;
    if (j >= s.size() || s[j] != u'<' || !isLetter(s, j + 1, u'p'))
        return -1;
    return tagEnd(s, j + 2);
}

// "<br\s*/?>"
qsizetype lineBreakEnd(QStringView s, qsizetype at) {
    qsizetype j = at + 1;
    if (!isLetter(s, j, u'b') || !isLetter(s, j + 1, u'r'))
        return -1;
    j += 2;
    while (j < s.size() && isEcmaWhiteSpace(s[j].unicode()))
        ++j;
    if (j < s.size() && s[j] == u'/')
        ++j;
    return j < s.size() && s[j] == u'>' ? j + 1 : -1;
}

// Every match of a tag pattern replaced by replacement.
QString replaceTags(const QString& s, qsizetype (*end)(QStringView, qsizetype),
                    QStringView replacement) {
    return replaceMatches(s, u'<', [&](QStringView v, qsizetype at) {
        return Found{end(v, at), replacement};
    });
}

// The pieces between "\r?\n".
QStringList splitLines(const QString& t) {
    static const EcmaRegex newline(u"\\r?\\n");
    if (hasSurrogate(t))
        return newline.split(t);
    QStringList lines;
    qsizetype start = 0;
    for (qsizetype at = t.indexOf(u'\n'); at >= 0; at = t.indexOf(u'\n', start)) {
        const qsizetype end = at > start && t[at - 1] == u'\r' ? at - 1 : at;
        lines.append(t.sliced(start, end - start));
        start = at + 1;
    }
    lines.append(start == 0 ? t : t.sliced(start));
    return lines;
}

// Whether a case-insensitive label pattern can match at the start of s: each begins with "Pasal",
// "Angka", "Ayat" or "Huruf" (or, with parenthesis, "("). U+017F and U+212A fold to "s" and "k".
bool mayBeginLabel(QStringView s, bool parenthesis) {
    if (parenthesis && s.startsWith(u'('))
        return true;
    const auto folded = [](QChar c) -> char16_t {
        const char16_t u = c.unicode();
        if (u >= u'A' && u <= u'Z')
            return char16_t(u + 32);
        if (u == 0x017F)
            return u's';
        if (u == 0x212A)
            return u'k';
        return u;
    };
    for (const char16_t* word : {u"pasal", u"angka", u"ayat", u"huruf"}) {
        const std::u16string_view w(word);
        if (qsizetype(w.size()) > s.size())
            continue;
        qsizetype i = 0;
        while (i < qsizetype(w.size()) && folded(s[i]) == w[std::size_t(i)])
            ++i;
        if (i == qsizetype(w.size()))
            return true;
    }
    return false;
}

// Whether the subItem pattern, "^([a-z0-9]+[\.\)]|\([a-z0-9]+\))\s+..." ignoring case, can
// match: a run of ASCII letters and digits (or U+017F, U+212A, which fold to "s" and "k") right
// after the start or a "(", and after it "." or ")" (only ")" after a "(").
bool mayStartItem(QStringView s) {
    const auto isItemChar = [](QChar c) {
        return isAsciiAlnum(c) || c == QChar(0x017F) || c == QChar(0x212A);
    };
    const bool parenthesised = !s.isEmpty() && s[0] == u'(';
    qsizetype i = parenthesised ? 1 : 0;
    const qsizetype start = i;
    while (i < s.size() && isItemChar(s[i]))
        ++i;
    if (i == start || i >= s.size())
        return false;
    return s[i] == u')' || (!parenthesised && s[i] == u'.');
}

// ---------------------------------------------------------------------------------------------
// formatRawExplanationPasal

enum class SegmentType { PasalRomawi, Angka, PasalChild, Ayat, Huruf, SubItem, Content };

struct Segment {
    SegmentType type;
    QString text;
    QString marker; // SubItem only
    bool isAlpha = false;
    bool isDigit = false;
};

enum class SubList { None, Alpha, Digit, NestedAlpha, NestedDigit };

// The labels of step B. A label that ends in a letter or a digit must end where no ASCII letter
// or digit follows, so that "Pasal ini" is not read as the Roman numeral "Pasal i" followed by
// "ni", nor "Hurufnya" as "Huruf n"; one that ends in its closing parenthesis already ends there
// ("Ayat (1)Cukup jelas.").
const QString kLabel = u"(Pasal\\s+[IVXLCDM]+(?![a-zA-Z0-9])|Pasal\\s+\\d+[a-zA-Z]?(?![a-zA-Z0-9])|"
                       u"Angka\\s+\\d+(?![a-zA-Z0-9])|Ayat\\s*\\(\\d+\\)|"
                       u"Ayat\\s*\\d+(?![a-zA-Z0-9])|Huruf\\s*[a-zA-Z](?![a-zA-Z0-9])|"
                       u"Huruf\\s*\\([a-zA-Z]\\))"_s;

void cutLine(const QString& line, QStringList& pieces) {
    if (line.isEmpty()) {
        pieces.append(QString());
        return;
    }
    static const EcmaRegex labelWithColon(u"\\b"_s + kLabel + u"\\s*:\\s*"_s,
                                          EcmaRegex::IgnoreCase);
    static const EcmaRegex labelLine(u"^"_s + kLabel + u"\\s*[:.]?\\s*(.*)$"_s,
                                     EcmaRegex::IgnoreCase);

    // The first pattern needs a colon; the second begins with "Pasal", "Angka", "Ayat" or
    // "Huruf".
    const QList<QRegularExpressionMatch> labels =
        line.contains(u':') ? labelWithColon.matchAll(line) : QList<QRegularExpressionMatch>();
    if (labels.size() >= 2) {
        qsizetype previous = 0;
        for (const QRegularExpressionMatch& m : labels) {
            const QString before = ecmaTrim(line.sliced(previous, m.capturedStart(0) - previous));
            if (!before.isEmpty())
                pieces.append(before);
            pieces.append(ecmaTrim(m.captured(1)));
            previous = m.capturedEnd(0);
        }
        const QString rest = ecmaTrim(line.sliced(previous));
        if (!rest.isEmpty())
            pieces.append(rest);
        return;
    }
    if (mayBeginLabel(line, false)) {
        const QRegularExpressionMatch m = labelLine.match(line);
        if (m.hasMatch()) {
            pieces.append(ecmaTrim(m.captured(1)));
            const QString rest = ecmaTrim(m.captured(2));
            if (!rest.isEmpty())
                pieces.append(rest);
            return;
        }
    }
    pieces.append(line);
}

QList<Segment> makeSegments(const QStringList& pieces) {
    static const EcmaRegex romawi(u"^Pasal\\s+([IVXLCDM]+)$", EcmaRegex::IgnoreCase);
    static const EcmaRegex angka(u"^Angka\\s+(\\d+)$", EcmaRegex::IgnoreCase);
    static const EcmaRegex pasalChild(u"^Pasal\\s+(\\d+[a-zA-Z]?)$", EcmaRegex::IgnoreCase);
    static const EcmaRegex ayat(u"^(?:Ayat\\s*(\\(\\d+\\)|\\d+)|\\((\\d+)\\))$",
                                EcmaRegex::IgnoreCase);
    static const EcmaRegex huruf(u"^Huruf\\s*(\\([a-zA-Z]\\)|[a-zA-Z])$", EcmaRegex::IgnoreCase);
    static const EcmaRegex subItem(u"^([a-z0-9]+[\\.\\)]|\\([a-z0-9]+\\))\\s+(.*)$",
                                   EcmaRegex::IgnoreCase);
    static const EcmaRegex startsAlpha(u"^[a-z]", EcmaRegex::IgnoreCase);
    static const EcmaRegex startsDigit(u"^\\d");
    static const EcmaRegex joiningWord(u"^(?:atau|dan)\\b", EcmaRegex::IgnoreCase);
    static const EcmaRegex endsSentence(u"[\\.:;]\\s*$", EcmaRegex::IgnoreCase);

    QList<Segment> segments;
    QStringList buffer;
    const auto flush = [&] {
        if (buffer.isEmpty())
            return;
        const QString text = ecmaTrim(collapseWhiteSpace(buffer.join(u' ')));
        if (!text.isEmpty())
            segments.append(Segment{SegmentType::Content, text, {}});
        buffer.clear();
    };
    const auto heading = [&](SegmentType type, const QString& text) {
        flush();
        segments.append(Segment{type, text, {}});
    };

    for (const QString& piece : pieces) {
        if (piece.isEmpty()) {
            flush();
            continue;
        }
        const QString clean = stripEdges(piece);
        const bool mayBeLabel = mayBeginLabel(clean, true);
        // Made only by a match: an empty match object costs an allocation too.
        std::optional<QRegularExpressionMatch> m;
        const auto matches = [&m](const EcmaRegex& re, const QString& text) {
            m.emplace(re.match(text));
            return m->hasMatch();
        };
        if (mayBeLabel && matches(romawi, clean)) {
            heading(SegmentType::PasalRomawi, u"Pasal "_s + m->captured(1));
        } else if (mayBeLabel && matches(angka, clean)) {
            heading(SegmentType::Angka, u"Angka "_s + m->captured(1));
        } else if (mayBeLabel && matches(pasalChild, clean)) {
            heading(SegmentType::PasalChild, u"Pasal "_s + m->captured(1));
        } else if (mayBeLabel && matches(ayat, clean)) {
            QString number = m->hasCaptured(1) ? m->captured(1) : m->captured(2);
            if (!number.contains(u'(') && !number.contains(u')'))
                number = u'(' + number + u')';
            heading(SegmentType::Ayat, u"Ayat "_s + number);
        } else if (mayBeLabel && matches(huruf, clean)) {
            QString letter = m->captured(1);
            letter.remove(u'(').remove(u')');
            heading(SegmentType::Huruf, u"Huruf "_s + letter);
        } else if (mayStartItem(piece) && matches(subItem, piece)) {
            flush();
            Segment s{SegmentType::SubItem, m->captured(2), m->captured(1)};
            s.isAlpha = startsAlpha.test(s.marker);
            s.isDigit = startsDigit.test(s.marker);
            segments.append(s);
        } else if (!buffer.isEmpty() || segments.isEmpty()) {
            buffer.append(piece);
        } else if (segments.last().type == SegmentType::SubItem &&
                   (joiningWord.test(piece) ||
                    !endsSentence.test(ecmaTrim(segments.last().text)))) {
            // The item goes on on this line.
            segments.last().text += u' ' + piece;
        } else {
            buffer.append(piece);
        }
    }
    flush();
    return segments;
}

struct Layout {
    bool afterAngka = false;
    bool afterPasalChild = false;
    bool afterAyat = false;
    bool afterHuruf = false;
    bool angkaUnderHuruf = false;
    SubList subList = SubList::None;

    // The margin of content and items by what came before, or nothing for the default.
    std::optional<double> blockMargin() const {
        if (angkaUnderHuruf)
            return 8;
        if (afterHuruf && afterAngka && afterPasalChild)
            return 10;
        if (afterHuruf && afterPasalChild)
            return 8;
        if (afterHuruf)
            return afterAyat ? 4 : 2;
        if (afterAyat && afterAngka && afterPasalChild)
            return 8;
        if (afterAyat && afterPasalChild)
            return 6;
        if (afterAyat)
            return 2;
        if (afterAngka && afterPasalChild)
            return 6;
        if (afterAngka || afterPasalChild)
            return 4;
        return std::nullopt;
    }
};

QString headingBlock(QStringView cssClass, double margin, QStringView extraStyle,
                     const QString& text) {
    return u"<div class='"_s + cssClass.toString() + u"' style='margin-left: "_s + emText(margin) +
           u"em; "_s + extraStyle.toString() + u"'>"_s + text + u"</div>"_s;
}

QString renderSegments(const QList<Segment>& segments, std::optional<double> baseMargin) {
    QString out;
    Layout state;
    for (const Segment& s : segments) {
        switch (s.type) {
        case SegmentType::PasalRomawi:
            out += headingBlock(u"explanation-pasal-romawi", 0.0,
                                u"font-weight: bold; font-size: 1.05em; margin-top: 1.2em; "
                                u"margin-bottom: 0.4em;",
                                s.text);
            state = Layout{};
            break;
        case SegmentType::Angka:
            if (state.afterHuruf) {
                out += headingBlock(u"explanation-node-angka", 6.0,
                                    u"font-weight: bold; margin-top: 0.6em; margin-bottom: 0.2em;",
                                    s.text);
                state.angkaUnderHuruf = true;
            } else {
                out += headingBlock(u"explanation-node-angka", 2.0,
                                    u"font-weight: bold; margin-top: 0.8em; margin-bottom: 0.3em;",
                                    s.text);
                state.afterAngka = true;
                state.afterPasalChild = false;
                state.afterAyat = false;
                state.afterHuruf = false;
                state.angkaUnderHuruf = false;
            }
            state.subList = SubList::None;
            break;
        case SegmentType::PasalChild:
            out += headingBlock(u"explanation-node-pasal", state.afterAngka ? 4.0 : 2.0,
                                u"font-weight: bold; margin-top: 0.8em; margin-bottom: 0.3em;",
                                s.text);
            state.afterPasalChild = true;
            state.afterAyat = false;
            state.afterHuruf = false;
            state.angkaUnderHuruf = false;
            state.subList = SubList::None;
            break;
        case SegmentType::Ayat: {
            const double margin = state.afterAngka && state.afterPasalChild ? 6.0
                                  : state.afterPasalChild                   ? 4.0
                                                                            : 0.0;
            out += headingBlock(u"explanation-node-title", margin,
                                u"font-weight: bold; margin-top: 0.8em; margin-bottom: 0.3em;",
                                s.text);
            state.afterAyat = true;
            state.afterHuruf = false;
            state.angkaUnderHuruf = false;
            state.subList = SubList::None;
            break;
        }
        case SegmentType::Huruf: {
            const double margin = state.afterAngka && state.afterPasalChild ? 8.0
                                  : state.afterPasalChild                   ? 6.0
                                  : state.afterAyat                         ? 2.0
                                                                            : 0.0;
            out += headingBlock(u"explanation-node-title", margin,
                                u"font-weight: bold; margin-top: 0.6em; margin-bottom: 0.3em;",
                                s.text);
            state.afterHuruf = true;
            state.angkaUnderHuruf = false;
            state.subList = SubList::None;
            break;
        }
        case SegmentType::Content: {
            const double margin = state.blockMargin().value_or(baseMargin.value_or(0.0));
            out += u"<div class='explanation-node-content' style='margin-left: "_s +
                   emText(margin) +
                   u"em; text-align: justify; line-height: 1.8; margin-bottom: 0.4em;'>"_s +
                   s.text + u"</div>"_s;
            break;
        }
        case SegmentType::SubItem: {
            const double block = state.blockMargin().value_or(baseMargin.value_or(2.0));
            double margin = block;
            if (s.isDigit &&
                (state.subList == SubList::Alpha || state.subList == SubList::NestedDigit)) {
                margin = block + 2;
                state.subList = SubList::NestedDigit;
            } else if (s.isAlpha &&
                       (state.subList == SubList::Digit || state.subList == SubList::NestedAlpha)) {
                margin = block + 2;
                state.subList = SubList::NestedAlpha;
            } else {
                state.subList = s.isAlpha ? SubList::Alpha : SubList::Digit;
            }
            QString marker = s.marker;
            if (!marker.contains(u'.') && !marker.contains(u')'))
                marker += u'.';
            out += u"<div class='explanation-sub-row' style='margin-left: "_s + emText(margin) +
                   u"em; display: flex !important; align-items: flex-start; text-align: justify; "
                   u"line-height: 1.8; margin-bottom: 0.3em;'><span class='sub-marker' "
                   u"style='min-width: 2.0em; flex-shrink: 0; font-weight: normal; "
                   u"vertical-align: top;'>"_s +
                   marker +
                   u"</span><span class='sub-content' style='flex: 1; text-align: justify; "
                   u"vertical-align: top;'>"_s +
                   collapseWhiteSpace(s.text) + u"</span></div>"_s;
            break;
        }
        }
    }
    return out;
}

// ---------------------------------------------------------------------------------------------
// formatExplanationHtml

constexpr auto kHtmlOptions = EcmaRegex::IgnoreCase | EcmaRegex::DotAll;

const EcmaRegex& markerSpan() {
    static const EcmaRegex re(u"<span class=['\"]li-marker['\"][^>]*>.*?</span>", kHtmlOptions);
    return re;
}

const EcmaRegex& itemPattern() {
    static const EcmaRegex re(u"^(?:<strong>|<b>)?\\s*([a-z0-9]+[\\.\\)]|\\([a-z0-9]+\\))"
                              u"(?:\\s|&nbsp;)*(?:</strong>|</b>)?(?:\\s|&nbsp;)*(.*)$",
                              kHtmlOptions);
    return re;
}

QString removeMarkerSpans(const QString& html) {
    return markerSpan().replace(html, u"");
}

// Unwraps content spans until a pass changes nothing.
QString unwrapContentSpans(QString html) {
    static const EcmaRegex contentSpan(u"<span class=['\"]li-content['\"][^>]*>(.*?)</span>",
                                       kHtmlOptions);
    while (html.contains(u"class='li-content'") || html.contains(u"class=\"li-content\"")) {
        QString next = contentSpan.replace(html, u"$1");
        if (next == html)
            break;
        html = std::move(next);
    }
    return html;
}

QString listItem(QStringView cssClass, const QString& marker, const QString& content) {
    return u"<li class='"_s + cssClass.toString() + u"'><span class='li-marker'>"_s + marker +
           u"</span><span class='li-content'>"_s + HtmlHelper::formatExplanationLiContent(content) +
           u"</span></li>"_s;
}

const EcmaRegex& listItemTag() {
    static const EcmaRegex re(u"<li[^>]*>(.*?)</li>", kHtmlOptions);
    return re;
}

QString rewriteOrderedLists(const QString& html) {
    static const EcmaRegex orderedList(u"<ol(?:\\s+[^>]*)?>(.*?)</ol>", kHtmlOptions);
    return orderedList.replace(html, [](const QRegularExpressionMatch& list) {
        const QString whole = list.captured(0).toLower();
        const bool lettered = whole.contains(u"type=\"a\"") || whole.contains(u"type='a'") ||
                              whole.contains(u"explanation-ol-alpha");
        int counter = 1;
        return listItemTag().replace(list.captured(1), [&](const QRegularExpressionMatch& item) {
            QString content = ecmaTrim(item.captured(1));
            content = ecmaTrim(unwrapContentSpans(removeMarkerSpans(content)));
            const QRegularExpressionMatch own = itemPattern().match(content);
            if (own.hasMatch())
                return listItem(u"explanation-li", own.captured(1), ecmaTrim(own.captured(2)));
            const QString marker = HtmlHelper::counterMarker(counter++, lettered);
            return listItem(lettered ? u"explanation-li-alpha" : u"explanation-li", marker,
                            content);
        });
    });
}

QString rewriteBulletLists(const QString& html) {
    static const EcmaRegex bulletList(u"<ul[^>]*>(.*?)</ul>", kHtmlOptions);
    return bulletList.replace(html, [](const QRegularExpressionMatch& list) {
        return listItemTag().replace(list.captured(1), [](const QRegularExpressionMatch& item) {
            return listItem(u"explanation-li", u"\u2022"_s, ecmaTrim(item.captured(1)));
        });
    });
}

// Wraps every run of adjacent items in open ... close. A run is what "(<item>)+" matches: items
// that each start where the previous one (with the white space after it) ends; each item is found
// on its own, which keeps long runs off the matcher's backtracking stack.
QString wrapRuns(const QString& html, const EcmaRegex& item, QStringView open, QStringView close) {
    const QList<QRegularExpressionMatch> items = item.matchAll(html);
    if (items.isEmpty())
        return html;
    QString out;
    out.reserve(html.size() + items.size() * 16);
    qsizetype copied = 0;
    qsizetype runEnd = -1;
    for (const QRegularExpressionMatch& m : items) {
        const qsizetype start = m.capturedStart(0);
        if (start != runEnd) {
            if (runEnd >= 0)
                out += close;
            out += QStringView(html).sliced(copied, start - copied);
            out += open;
        } else {
            out += QStringView(html).sliced(copied, start - copied);
        }
        out += m.capturedView(0);
        copied = m.capturedEnd(0);
        runEnd = copied;
    }
    out += close;
    out += QStringView(html).sliced(copied);
    return out;
}

} // namespace

// -------------------------------------------------------------------------------------------------

QString HtmlHelper::decode(const QString& text) {
    if (text.isEmpty() || !text.contains(u'&'))
        return text;
    QString current = text;
    for (int pass = 0; pass < 3; ++pass) {
        if (!current.contains(u'&'))
            break;
        QString next = singlePassDecode(current);
        if (next == current)
            break;
        current = std::move(next);
    }
    return current;
}

std::optional<QByteArray> HtmlHelper::decodeUtf8(QByteArrayView utf8) {
    // The table's entities as bytes, in its order: a name compares as a length and a few bytes.
    struct Utf8Entity {
        std::string name;
        QByteArray text;
    };
    static const std::vector<Utf8Entity> entities = [] {
        std::vector<Utf8Entity> out;
        for (const NamedEntity& e : kNamedEntities)
            out.push_back({e.name.toLatin1().toStdString(), e.text.toUtf8()});
        return out;
    }();
    // How much longer an entity's text can be than the entity itself ("&", name, ";"): none for
    // the table as it is, so the decoded text fits in the length of the text.
    static const qsizetype growth = [] {
        qsizetype most = 0;
        for (const Utf8Entity& e : entities)
            most = std::max(most, e.text.size() - qsizetype(e.name.size() + 2));
        return most;
    }();
    const qsizetype n = utf8.size();
    qsizetype amp = utf8.indexOf('&');
    if (amp < 0)
        return utf8.toByteArray();
    // Written through a pointer into room made once: appending piece by piece costs more than
    // the copying itself on texts of many entities.
    QByteArray out(n + (growth > 0 ? growth * utf8.count('&') : 0), Qt::Uninitialized);
    char* written = out.data();
    const auto put = [&written](QByteArrayView piece) {
        if (!piece.isEmpty())
            std::memcpy(written, piece.data(), std::size_t(piece.size()));
        written += piece.size();
    };
    qsizetype copied = 0;
    while (amp >= 0) {
        // The first step's reading of a name: up to its longest in letters, then ";".
        qsizetype end = amp + 1;
        while (end < n && end - amp - 1 < kLongestEntityName &&
               isAsciiLetter(QLatin1Char(utf8[end])))
            ++end;
        if (end == amp + 1 || end >= n || utf8[end] != ';')
            return std::nullopt;
        const std::string_view name(utf8.data() + amp + 1, std::size_t(end - amp - 1));
        QByteArrayView text;
        if (name == "amp") {
            // The last step leaves an "&", which a further pass reads with what follows.
            if (end + 1 < n && (isAsciiLetter(QLatin1Char(utf8[end + 1])) || utf8[end + 1] == '#'))
                return std::nullopt;
            text = "&";
        } else {
            for (const Utf8Entity& e : entities)
                if (e.name == name) {
                    text = e.text;
                    break;
                }
            if (text.isNull())
                return std::nullopt;
        }
        put(utf8.sliced(copied, amp - copied));
        put(text);
        copied = end + 1;
        amp = utf8.indexOf('&', copied);
    }
    put(utf8.sliced(copied));
    out.truncate(written - out.constData());
    return out;
}

QString HtmlHelper::counterMarker(int counter, bool lettered) {
    if (!lettered)
        return QString::number(counter) + u'.';
    const int letter = (counter - 1) % 26;
    const int times = (counter - 1) / 26 + 1;
    return QString(times, QChar(u'a' + letter)) + u'.';
}

QString HtmlHelper::singlePassDecode(const QString& text) {
    // 1. Exact named entities.
    QString s = replaceNamedEntities(text);
    if (!s.contains(u'&'))
        return s;
    // 2. and 3. Decimal and hexadecimal references, the semicolon optional, read in one pass so
    // that a pair of surrogates written as one decimal and one hexadecimal reference joins; the
    // lone ones are mended after.
    if (s.contains(u"&#")) {
        static const EcmaRegex reference(u"&#(?:(\\d+)|x([0-9a-fA-F]+));?");
        s = repairSurrogates(reference.replace(s, [](const QRegularExpressionMatch& m) {
            return m.hasCaptured(1) ? numericReference(m, 1, 10) : numericReference(m, 2, 16);
        }));
    }
    // 4. Nine entities without their semicolon, then 5. the ampersand itself, last, so an entity
    // behind it waits for the next pass. Neither replacement brings an "&" back, so each is one
    // left-to-right scan. A text with a surrogate goes through the patterns, which keep how a
    // lone surrogate comes out.
    if (hasSurrogate(s)) {
        static const EcmaRegex loose(u"&(ldquo|rdquo|lsquo|rsquo|quot|apos|nbsp|lt|gt);?");
        s = loose.replace(s, [](const QRegularExpressionMatch& m) {
            const QStringView name = m.capturedView(1);
            for (const NamedEntity& e : kNamedEntities) {
                if (e.name == name)
                    return e.text.toString();
            }
            return m.captured(0);
        });
        static const EcmaRegex ampersand(u"&amp;?");
        return ampersand.replace(s, u"&");
    }
    s = replaceLooseEntities(s, kLooseEntities);
    return replaceLooseEntities(s, kAmpersand);
}

QString HtmlHelper::formatRawExplanationPasal(const QString& text,
                                              std::optional<double> baseMargin) {
    if (text.isEmpty())
        return QString();
    if (holdsStructure(text))
        return text;

    // A. Normalise: blocks and line breaks become lines.
    QString t = text;
    if (t.contains(u'<')) {
        static const EcmaRegex divTag(u"</?div[^>]*>", EcmaRegex::IgnoreCase);
        static const EcmaRegex paragraphBreak(u"</p>\\s*<p[^>]*>", EcmaRegex::IgnoreCase);
        static const EcmaRegex paragraphTag(u"</?p[^>]*>", EcmaRegex::IgnoreCase);
        static const EcmaRegex lineBreak(u"<br\\s*/?>", EcmaRegex::IgnoreCase);
        if (mayFoldToAscii(t)) {
            t = divTag.replace(t, u"\n\n");
            t = paragraphBreak.replace(t, u"\n\n");
            t = paragraphTag.replace(t, u"\n\n");
            t = lineBreak.replace(t, u"\n");
        } else {
            t = replaceTags(t, &divTagEnd, u"\n\n");
            t = replaceTags(t, &paragraphBreakEnd, u"\n\n");
            t = replaceTags(t, &paragraphTagEnd, u"\n\n");
            t = replaceTags(t, &lineBreakEnd, u"\n");
        }
    }
    t = ecmaTrim(t);
    static const EcmaRegex pointWithArticle(
        u"Angka\\s+(\\d+)\\s*\\(\\s*Pasal\\s+(\\d+[a-zA-Z]?)\\s*\\)\\s*:?", EcmaRegex::IgnoreCase);
    // The pattern needs a "(".
    if (t.contains(u'('))
        t = pointWithArticle.replace(t, u"Angka $1:\nPasal $2:\n");
    const QStringList lines = splitLines(t);

    // B. Cut the lines into pieces.
    QStringList pieces;
    for (const QString& line : lines)
        cutLine(ecmaTrim(line), pieces);

    // C. and D.
    const QList<Segment> segments = makeSegments(pieces);
    if (segments.isEmpty())
        return QString();
    return renderSegments(segments, baseMargin);
}

QString HtmlHelper::formatExplanationHtml(const QString& html) {
    if (html.isEmpty())
        return QString();
    QString t = removeMarkerSpans(html);
    t = unwrapContentSpans(std::move(t));
    t = rewriteOrderedLists(t);
    t = rewriteBulletLists(t);

    static const EcmaRegex doubleBreak(u"<br\\s*/?>\\s*<br\\s*/?>", EcmaRegex::IgnoreCase);
    t = doubleBreak.replace(t, u"</p><p>");

    static const EcmaRegex paragraph(u"<p>(.*?)</p>", kHtmlOptions);
    static const EcmaRegex startsWithMarker(
        u"^\\s*(?:<strong>|<b>)?\\s*(?:[a-z0-9]+[\\.\\)]|\\([a-z0-9]+\\))", EcmaRegex::IgnoreCase);
    static const EcmaRegex breakBeforeMarker(
        u"<br\\s*/?>\\s*(?:<strong>|<b>)?\\s*(?:[a-z0-9]+[\\.\\)]|\\([a-z0-9]+\\))",
        EcmaRegex::IgnoreCase);
    t = paragraph.replace(t, [](const QRegularExpressionMatch& m) {
        const QString content = m.captured(1);
        if (!startsWithMarker.test(ecmaTrim(content)) && breakBeforeMarker.test(content))
            return u"<p>"_s + HtmlHelper::formatExplanationLiContent(content) + u"</p>"_s;
        return m.captured(0);
    });

    static const EcmaRegex heading(
        u"<p>\\s*((?:<strong>|<b>)?\\s*(?:BUKU|BAB|BAGIAN|PARAGRAF)\\b.*?)</p>", kHtmlOptions);
    t = heading.replace(t, u"<p class='explanation-heading'>$1</p>");

    static const EcmaRegex numberedParagraph(
        u"<p>\\s*(?:<strong>|<b>)?\\s*(\\d+[\\.\\)]|\\(\\d+\\))(?:\\s|&nbsp;)*(?:</strong>|</b>)?"
        u"(?:\\s|&nbsp;)*(.*?)</p>",
        kHtmlOptions);
    t = numberedParagraph.replace(t, [](const QRegularExpressionMatch& m) {
        return listItem(u"explanation-li", m.captured(1), m.captured(2));
    });

    static const EcmaRegex numberedItem(u"<li class='explanation-li'.*?</li>\\s*", kHtmlOptions);
    t = wrapRuns(t, numberedItem, u"<ol class='explanation-ol'>", u"</ol>");

    static const EcmaRegex letteredParagraph(
        u"<p>\\s*(?:<strong>|<b>)?\\s*([a-z][\\.\\)]|\\([a-z]\\))(?:\\s|&nbsp;)*"
        u"(?:<\\/strong>|<\\/b>)?(?:\\s|&nbsp;)*(.*?)</p>",
        kHtmlOptions);
    t = letteredParagraph.replace(t, [](const QRegularExpressionMatch& m) {
        return listItem(u"explanation-li-alpha", m.captured(1), m.captured(2));
    });

    static const EcmaRegex letteredItem(u"<li class='explanation-li-alpha'.*?</li>\\s*",
                                        kHtmlOptions);
    return wrapRuns(t, letteredItem, u"<ol class='explanation-ol-alpha' type='a'>", u"</ol>");
}

QString HtmlHelper::formatExplanationLiContent(const QString& content) {
    if (content.isEmpty())
        return QString();
    static const EcmaRegex lineBreak(u"<br\\s*/?>", EcmaRegex::IgnoreCase);
    const QStringList pieces = lineBreak.split(content);
    QString out;
    for (const QString& piece : pieces) {
        if (isEcmaBlank(piece))
            continue;
        const QRegularExpressionMatch m = itemPattern().match(ecmaTrim(piece));
        if (m.hasMatch()) {
            QString marker = m.captured(1);
            if (!marker.contains(u'.') && !marker.contains(u')'))
                marker += u'.';
            out += u"<div class='li-sub-row'><span class='li-sub-marker'>"_s + marker +
                   u"</span><span class='li-sub-content'>"_s + m.captured(2) + u"</span></div>"_s;
        } else if (out.isEmpty()) {
            out += piece;
        } else {
            out += u"<div class='li-paragraph'>"_s + piece + u"</div>"_s;
        }
    }
    return out;
}
