/*
 * Translates ECMAScript regular expressions into PCRE2 syntax for QRegularExpression and runs them
 * with ECMAScript's rules for matching, counting, replacing and splitting. The constructor
 * translates the pattern once through translate, which hands each escape to translateEscape and
 * each bracket class to translateClass, and compiles the result into regex_. Matching runs on a
 * per-thread copy from local(), kept in a fixed array of atomic slots that clearSlots empties on
 * assignment and destruction. Subjects first pass through validSubject, so lone surrogates become
 * U+FFFD and PCRE2's UTF-16 check can be skipped. The trimming helpers strip characters for which
 * isEcmaWhiteSpace holds from both ends.
 */
#include "utils/ecma_regex.h"

#include <algorithm>

using namespace Qt::StringLiterals;

namespace {

// The ECMAScript white-space set as the body of a PCRE2 character class.
const QString kSpaceClassBody =
    u"\\t\\n\\x{0B}\\f\\r \\x{A0}\\x{1680}\\x{2000}-\\x{200A}\\x{2028}\\x{2029}\\x{202F}"
    u"\\x{205F}\\x{3000}\\x{FEFF}"_s;
// What ECMAScript's "." matches without the dotAll flag.
constexpr QStringView kDotClass = u"[^\\n\\r\\x{2028}\\x{2029}]";

bool isAsciiLetter(QChar c) {
    return (c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z');
}
bool isAsciiDigit(QChar c) {
    return c >= u'0' && c <= u'9';
}
bool isHexDigit(QChar c) {
    return isAsciiDigit(c) || (c >= u'a' && c <= u'f') || (c >= u'A' && c <= u'F');
}

// False when the run of count characters from at would pass the end, so callers can test without
// checking the length themselves.
bool hexDigitsAt(QStringView p, qsizetype at, qsizetype count) {
    if (at + count > p.size())
        return false;
    for (qsizetype k = 0; k < count; ++k) {
        if (!isHexDigit(p[at + k]))
            return false;
    }
    return true;
}

// Lower-case hex in PCRE2's braced form: 0x1F600 gives "\x{1f600}".
QString codePointEscape(char32_t cp) {
    return u"\\x{"_s + QString::number(cp, 16) + u'}';
}

// One escape of an ECMAScript pattern, translated.
struct Escape {
    QString text;             // PCRE2 text
    qsizetype length = 2;     // pattern characters consumed, backslash included
    bool classEscape = false; // \d \D \w \W \s \S: a set, which cannot end a range
    bool notSpace = false;    // \S inside a class, handled by the class itself
};

// Translates the escape at p[i] == '\\'.
Escape translateEscape(QStringView p, qsizetype i, bool inClass) {
    // Each case sets text and, when it reads more than the backslash and one character, length,
    // which the callers use to step over the escape.
    Escape e;
    if (i + 1 >= p.size()) {
        e.text = u"\\"_s; // a trailing backslash: invalid in both dialects
        e.length = 1;
        return e;
    }
    const QChar c = p[i + 1];
    switch (c.unicode()) {
    case u's':
        e.text = inClass ? kSpaceClassBody : u'[' + kSpaceClassBody + u']';
        e.classEscape = true;
        return e;
    case u'S':
        // Inside a class the text stays empty; translateClass sees notSpace and rebuilds the whole
        // class, since a negated set cannot sit among other items.
        if (inClass)
            e.notSpace = true;
        else
            e.text = u"[^"_s + kSpaceClassBody + u']';
        e.classEscape = true;
        return e;
    case u'd':
    case u'D':
    case u'w':
    case u'W':
        e.text = QString(u'\\') + c;
        e.classEscape = true;
        return e;
    case u'b':
        // Inside a class "\b" is the backspace character.
        e.text = inClass ? u"\\x{08}"_s : u"\\b"_s;
        return e;
    case u'B':
        e.text = inClass ? u"B"_s : u"\\B"_s;
        return e;
    case u't':
    case u'n':
    case u'r':
    case u'f':
        e.text = QString(u'\\') + c;
        return e;
    case u'v':
        e.text = u"\\x{0B}"_s;
        return e;
    case u'c':
        // Without a following letter ECMAScript reads "\c" as a literal backslash and "c", so the
        // escape consumes only two characters.
        if (i + 2 < p.size() && isAsciiLetter(p[i + 2])) {
            e.text = u"\\c"_s + p[i + 2];
            e.length = 3;
        } else {
            e.text = u"\\\\c"_s; // a literal backslash followed by "c"
        }
        return e;
    case u'x':
        // Without two hex digits the escape is the letter alone: "\xg" gives "x" and the "g" is
        // translated next.
        if (hexDigitsAt(p, i + 2, 2)) {
            e.text = u"\\x{"_s + p.mid(i + 2, 2).toString() + u'}';
            e.length = 4;
        } else {
            e.text = u"x"_s;
        }
        return e;
    case u'u':
        if (hexDigitsAt(p, i + 2, 4)) {
            const char16_t unit = char16_t(p.mid(i + 2, 4).toUInt(nullptr, 16));
            e.length = 6;
            if (QChar::isHighSurrogate(unit) && i + 7 < p.size() && p[i + 6] == u'\\' &&
                p[i + 7] == u'u' && hexDigitsAt(p, i + 8, 4)) {
                const char16_t low = char16_t(p.mid(i + 8, 4).toUInt(nullptr, 16));
                if (QChar::isLowSurrogate(low)) {
                    e.text = codePointEscape(QChar::surrogateToUcs4(unit, low));
                    e.length = 12;
                    return e;
                }
            }
            // A lone surrogate cannot occur in a subject (see the class comment).
            e.text = QChar::isSurrogate(unit) ? u"(?!)"_s : codePointEscape(unit);
        } else {
            e.text = u"u"_s;
        }
        return e;
    case u'0':
        if (i + 2 < p.size() && isAsciiDigit(p[i + 2]))
            e.text = u"\\0"_s; // legacy octal; PCRE2 reads the digits the same way
        else
            e.text = u"\\x{0}"_s;
        return e;
    case u'k':
        // Only "\k" before "<" stays a named back-reference; otherwise it is the letter "k".
        e.text = (i + 2 < p.size() && p[i + 2] == u'<') ? u"\\k"_s : u"k"_s;
        return e;
    default:
        if (isAsciiDigit(c)) {
            e.text = QString(u'\\') + c; // a back-reference
        } else if (isAsciiLetter(c)) {
            e.text = QString(c); // identity escape of a letter ECMAScript gives no meaning
        } else {
            e.text = QString(u'\\') + c; // escaped punctuation or other character
        }
        return e;
    }
}

// Translates the class that starts at p[i] == '['; returns the index of its closing ']' (or the
// pattern's size when it is not closed, which leaves an invalid PCRE2 pattern).
qsizetype translateClass(QStringView p, qsizetype i, QString& out) {
    // j walks the class body; the returned index lets translate resume after the closing bracket.
    qsizetype j = i + 1;
    bool negated = false;
    if (j < p.size() && p[j] == u'^') {
        negated = true;
        ++j;
    }
    // An empty class: "[]" matches nothing and "[^]" matches any character, line breaks included.
    if (j < p.size() && p[j] == u']') {
        out += negated ? u"(?s:.)" : u"(?!)";
        return j;
    }

    QString items;
    bool notSpace = false;
    bool haveAtom = false;        // an atom that may start a range came before
    bool lastWasSet = false;      // the last item was a class escape
    bool rangeJustClosed = false; // the last item ended a range
    bool expectRangeEnd = false;  // a "-" range operator was just written
    // The flags decide whether a "-" is a range operator or a literal; PCRE2 would read some of
    // the literal cases differently, so they are written as "\-".
    while (j < p.size() && p[j] != u']') {
        const QChar c = p[j];
        if (c == u'\\') {
            const Escape e = translateEscape(p, j, true);
            if (e.notSpace)
                notSpace = true;
            else
                items += e.text;
            j += e.length;
            lastWasSet = e.classEscape;
            haveAtom = !e.classEscape;
            rangeJustClosed = expectRangeEnd;
            expectRangeEnd = false;
            continue;
        }
        if (c == u'-') {
            const bool atEnd = j + 1 >= p.size() || p[j + 1] == u']';
            const bool nextIsSet =
                j + 2 < p.size() && p[j + 1] == u'\\' && QStringView(u"dDwWsS").contains(p[j + 2]);
            // A literal "-" at the start, at the end, next to a set, right after a range or right
            // after another operator: in "[a-z-0]" the second "-" follows the range a-z and
            // becomes "\-".
            if (!haveAtom || atEnd || lastWasSet || nextIsSet || rangeJustClosed ||
                expectRangeEnd) {
                items += u"\\-";
                haveAtom = true;
                lastWasSet = false;
                rangeJustClosed = expectRangeEnd;
                expectRangeEnd = false;
            } else {
                items += u'-';
                expectRangeEnd = true;
                haveAtom = false;
            }
            ++j;
            continue;
        }
        // A bare "[" is escaped because PCRE2 would read "[:" and similar as the start of a POSIX
        // class.
        if (c == u'[')
            items += u"\\[";
        else
            items += c;
        ++j;
        haveAtom = true;
        lastWasSet = false;
        rangeJustClosed = expectRangeEnd;
        expectRangeEnd = false;
    }
    // No closing bracket was found, so the loop ran to the end of the pattern.
    if (j >= p.size()) {
        out += u'[' + items; // unterminated: PCRE2 reports the error
        return p.size();
    }

    if (!notSpace) {
        out += negated ? u"[^" : u"[";
        out += items;
        out += u']';
    } else if (!negated) {
        // [x\S]: x or any non-space.
        if (items.isEmpty())
            out += u"[^"_s + kSpaceClassBody + u']';
        else
            out += u"(?:["_s + items + u"]|[^"_s + kSpaceClassBody + u"])"_s;
    } else {
        // [^x\S]: a space that is not x.
        if (items.isEmpty())
            out += u'[' + kSpaceClassBody + u']';
        else
            out += u"(?:(?!["_s + items + u"])["_s + kSpaceClassBody + u"])"_s;
    }
    return j;
}

// Subjects must be valid UTF-16 for PCRE2; a lone surrogate is matched as U+FFFD.
QString validSubject(const QString& subject) {
    // A valid subject is returned as it is; only an invalid one is copied and repaired.
    if (QStringView(subject).isValidUtf16())
        return subject;
    QString copy = subject;
    QChar* d = copy.data();
    const qsizetype n = copy.size();
    for (qsizetype k = 0; k < n; ++k) {
        // A high surrogate followed by a low one is a valid pair and is stepped over whole; any
        // other surrogate is replaced.
        if (d[k].isHighSurrogate() && k + 1 < n && d[k + 1].isLowSurrogate())
            ++k;
        else if (d[k].isSurrogate())
            d[k] = QChar::ReplacementCharacter;
    }
    return copy;
}

// The position after an empty match at `at`, one character further.
qsizetype advance(const QString& s, qsizetype at) {
    // Steps over a whole surrogate pair, so an empty match never resumes between its two halves.
    if (at + 1 < s.size() && s[at].isHighSurrogate() && s[at + 1].isLowSurrogate())
        return at + 2;
    return at + 1;
}

} // namespace

EcmaRegex::EcmaRegex(QStringView pattern, Options options)
    : pattern_(pattern.toString())
    , options_(options) {
    // Only IgnoreCase and DotAll map to PCRE2 options; everything else is handled by translate.
    QRegularExpression::PatternOptions native = QRegularExpression::NoPatternOption;
    if (options & IgnoreCase)
        native |= QRegularExpression::CaseInsensitiveOption;
    if (options & DotAll)
        native |= QRegularExpression::DotMatchesEverythingOption;
    regex_.setPattern(translate(pattern, options));
    regex_.setPatternOptions(native);
    // Compile now, before the object is shared between threads.
    regex_.optimize();
}

// slots_ is not copied: the copy starts with empty slots and compiles its own per-thread copies on
// demand.
EcmaRegex::EcmaRegex(const EcmaRegex& other)
    : pattern_(other.pattern_)
    , options_(other.options_)
    , regex_(other.regex_) {}

EcmaRegex& EcmaRegex::operator=(const EcmaRegex& other) {
    if (this != &other) {
        // The per-thread copies hold the old pattern and must go so local() recompiles from the
        // new one.
        clearSlots();
        pattern_ = other.pattern_;
        options_ = other.options_;
        regex_ = other.regex_;
    }
    return *this;
}

EcmaRegex::~EcmaRegex() {
    clearSlots();
}

void EcmaRegex::clearSlots() {
    for (std::atomic<QRegularExpression*>& slot : slots_)
        delete slot.exchange(nullptr);
}

const QRegularExpression& EcmaRegex::local() const {
    // Each thread draws a slot index once, round-robin; threads whose indices meet modulo
    // kThreadSlots share one compiled copy.
    static std::atomic<std::size_t> nextSlot{0};
    thread_local const std::size_t slot = nextSlot.fetch_add(1) % kThreadSlots;
    std::atomic<QRegularExpression*>& entry = slots_[slot];
    QRegularExpression* re = entry.load(std::memory_order_acquire);
    if (re)
        return *re;
    // A copy made from the pattern compiles on its own, with its own lock and reference count.
    auto* fresh = new QRegularExpression(regex_.pattern(), regex_.patternOptions());
    fresh->optimize();
    // Only one copy is published per slot; on failure re uses the value loaded by the exchange,
    // the winner's copy.
    if (entry.compare_exchange_strong(re, fresh, std::memory_order_acq_rel))
        return *fresh;
    delete fresh; // another thread of the same slot was first
    return *re;
}

QString EcmaRegex::translate(QStringView p, Options options) {
    QString out;
    out.reserve(p.size() * 2);
    for (qsizetype i = 0; i < p.size(); ++i) {
        const QChar c = p[i];
        if (c == u'\\') {
            const Escape e = translateEscape(p, i, false);
            out += e.text;
            i += e.length - 1;
        } else if (c == u'[') {
            i = translateClass(p, i, out);
        } else if (c == u'.') {
            // Without DotAll a "." becomes a class of everything but the four ECMAScript line
            // terminators.
            if (options & DotAll)
                out += u'.';
            else
                out += kDotClass;
        } else if (c == u'$') {
            // "$" becomes "\z" so it matches only at the very end, where PCRE2's "$" would also
            // match before a final newline.
            out += u"\\z";
        } else {
            out += c;
        }
    }
    return out;
}

template <typename Visit>
void EcmaRegex::forEachMatch(const QString& subject, Visit&& visit) const {
    // An invalid translation yields no matches rather than an error.
    if (!regex_.isValid())
        return;
    const QRegularExpression& re = local();
    const qsizetype n = subject.size();
    qsizetype from = 0;
    while (from <= n) {
        const QRegularExpressionMatch m =
            re.match(subject, from, QRegularExpression::NormalMatch,
                     QRegularExpression::DontCheckSubjectStringMatchOption);
        if (!m.hasMatch())
            return;
        // The visitor returns false to stop early.
        if (!visit(m))
            return;
        const qsizetype start = m.capturedStart(0);
        const qsizetype end = m.capturedEnd(0);
        // An empty match resumes one character later, or one surrogate pair later, so the loop
        // cannot repeat it; at the end of the subject it stops.
        if (end == start) {
            if (end >= n)
                return;
            from = advance(subject, end);
        } else {
            from = end;
        }
    }
}

QRegularExpressionMatch EcmaRegex::match(const QString& subject, qsizetype from) const {
    // A start outside 0..size gives a match without a result.
    if (!regex_.isValid() || from < 0 || from > subject.size())
        return QRegularExpressionMatch();
    return local().match(validSubject(subject), from, QRegularExpression::NormalMatch,
                         QRegularExpression::DontCheckSubjectStringMatchOption);
}

QList<QRegularExpressionMatch> EcmaRegex::matchAll(const QString& subject) const {
    QList<QRegularExpressionMatch> all;
    forEachMatch(validSubject(subject), [&](const QRegularExpressionMatch& m) {
        all.append(m);
        return true;
    });
    return all;
}

qsizetype EcmaRegex::count(const QString& subject) const {
    qsizetype n = 0;
    forEachMatch(validSubject(subject), [&](const QRegularExpressionMatch&) {
        ++n;
        return true;
    });
    return n;
}

QString EcmaRegex::replace(const QString& subject, const Replacer& replacer) const {
    const QString s = validSubject(subject);
    QString out;
    qsizetype copied = 0;
    bool any = false;
    forEachMatch(s, [&](const QRegularExpressionMatch& m) {
        if (!any) {
            out.reserve(s.size());
            any = true;
        }
        out += QStringView(s).sliced(copied, m.capturedStart(0) - copied);
        out += replacer(m);
        copied = m.capturedEnd(0);
        return true;
    });
    // Without any match the caller's string is returned unchanged, not the repaired copy.
    if (!any)
        return subject;
    out += QStringView(s).sliced(copied);
    return out;
}

QString EcmaRegex::replace(const QString& subject, QStringView replacement) const {
    // Without "$" the replacement is used literally for each match.
    if (!replacement.contains(u'$'))
        return replace(subject,
                       [&](const QRegularExpressionMatch&) { return replacement.toString(); });
    const int groups = regex_.captureCount();
    const QString s = validSubject(subject);
    return replace(s, [&](const QRegularExpressionMatch& m) {
        QString r;
        const qsizetype n = replacement.size();
        for (qsizetype k = 0; k < n; ++k) {
            const QChar c = replacement[k];
            if (c != u'$' || k + 1 >= n) {
                r += c;
                continue;
            }
            const QChar d = replacement[k + 1];
            if (d == u'$') {
                r += u'$';
                ++k;
            } else if (d == u'&') {
                r += m.capturedView(0);
                ++k;
            } else if (d == u'`') {
                r += QStringView(s).first(m.capturedStart(0));
                ++k;
            } else if (d == u'\'') {
                r += QStringView(s).sliced(m.capturedEnd(0));
                ++k;
            } else if (isAsciiDigit(d)) {
                int one = d.unicode() - u'0';
                int two = -1;
                // Two digits win when that group exists: with 12 groups "$12" gives group 12; with
                // 3 groups it gives group 1 followed by "2". "$0" or a missing group stays
                // literal.
                if (k + 2 < n && isAsciiDigit(replacement[k + 2]))
                    two = one * 10 + (replacement[k + 2].unicode() - u'0');
                if (two >= 1 && two <= groups) {
                    r += m.capturedView(two);
                    k += 2;
                } else if (one >= 1 && one <= groups) {
                    r += m.capturedView(one);
                    k += 1;
                } else {
                    r += c;
                }
            } else if (d == u'<' && !regex_.namedCaptureGroups().join(QString()).isEmpty()) {
                const qsizetype close = replacement.indexOf(u'>', k + 2);
                if (close < 0) {
                    r += c;
                } else {
                    r += m.capturedView(replacement.sliced(k + 2, close - k - 2));
                    k = close;
                }
            } else {
                r += c;
            }
        }
        return r;
    });
}

QStringList EcmaRegex::split(const QString& subject) const {
    QStringList parts;
    if (!regex_.isValid())
        return {subject};
    const QString s = validSubject(subject);
    const QRegularExpression& re = local();
    const qsizetype n = s.size();
    // An empty subject gives no parts when the pattern matches the empty string there, otherwise
    // one empty part.
    if (n == 0) {
        const QRegularExpressionMatch m =
            re.match(s, 0, QRegularExpression::NormalMatch,
                     QRegularExpression::AnchorAtOffsetMatchOption |
                         QRegularExpression::DontCheckSubjectStringMatchOption);
        if (!m.hasMatch())
            parts.append(s);
        return parts;
    }
    qsizetype p = 0;
    qsizetype q = 0;
    // p is the start of the current piece, q where the next search begins; they differ only after
    // an empty match is skipped.
    while (q < n) {
        const QRegularExpressionMatch m =
            re.match(s, q, QRegularExpression::NormalMatch,
                     QRegularExpression::DontCheckSubjectStringMatchOption);
        if (!m.hasMatch())
            break;
        const qsizetype start = m.capturedStart(0);
        // A match that begins at the end of the subject does not split it.
        if (start >= n)
            break;
        const qsizetype end = std::min(m.capturedEnd(0), n);
        // An empty match right where the piece starts would yield an empty piece, so the search
        // moves one character on.
        if (end == p) {
            q = advance(s, start);
            continue;
        }
        parts.append(s.sliced(p, start - p));
        // Each group's capture follows the piece, as ECMAScript's split includes them.
        for (int g = 1; g <= regex_.captureCount(); ++g)
            parts.append(m.captured(g));
        p = end;
        q = p;
    }
    parts.append(s.sliced(p));
    return parts;
}

QStringView ecmaTrimmed(QStringView text) noexcept {
    qsizetype begin = 0;
    qsizetype end = text.size();
    // A text of white space only ends with begin equal to end, an empty view.
    while (begin < end && isEcmaWhiteSpace(text[begin].unicode()))
        ++begin;
    while (end > begin && isEcmaWhiteSpace(text[end - 1].unicode()))
        --end;
    return text.sliced(begin, end - begin);
}

QString ecmaTrim(const QString& text) {
    const QStringView t = ecmaTrimmed(text);
    // Nothing was trimmed, so text is returned without building a new string.
    if (t.size() == text.size())
        return text;
    return t.toString();
}

bool isEcmaBlank(QStringView text) noexcept {
    // An empty text counts as blank too.
    return ecmaTrimmed(text).isEmpty();
}
