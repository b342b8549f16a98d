#pragma once

#include <QList>
#include <QRegularExpression>
#include <QRegularExpressionMatch>
#include <QString>
#include <QStringList>
#include <QStringView>

#include <array>
#include <atomic>
#include <functional>

// ECMAScript regular expressions and white space on top of QRegularExpression (PCRE2 with JIT).
//
// The text rules of the regulation model, the viewer and the screens are written as ECMAScript
// patterns. QRegularExpression agrees with ECMAScript on "\d", "\w" and "\b" (ASCII only) as long
// as UseUnicodePropertiesOption stays off, but differs elsewhere. EcmaRegex rewrites a pattern
// once, when it is constructed, so that it matches as ECMAScript does:
//
//   - "\s" and "\S" use the ECMAScript set (isEcmaWhiteSpace): PCRE's "\s" is ASCII only and
//     misses U+00A0 (what "&#160;" decodes to), U+2028, U+FEFF and the other Unicode spaces;
//   - "." matches anything but "\n", "\r", U+2028 and U+2029 (PCRE's "." also takes "\r" and
//     U+2028); with DotAll it matches everything;
//   - "$" matches at the very end only (PCRE's "$" also matches before a final "\n");
//   - "\v" is the vertical tab (PCRE: any vertical space), "\uXXXX" is a code unit, "\xHH" needs
//     two hex digits, "\0" is NUL, "[]" matches nothing and "[^]" anything, a "-" next to a class
//     escape ("[\w-.]") is a literal hyphen, and an escaped letter that ECMAScript does not know
//     ("\a", "\e", "\h", "\z", ...) is that letter, as ECMAScript's identity escapes are.
//
// Matching and replacing follow ECMAScript's global flag: matches are found left to right, never
// overlapping, and after an empty match the search goes on one character further.
//
// Thread safety: an EcmaRegex is immutable after construction and every member function is const,
// so one instance may be used from any number of threads at once. One shared QRegularExpression
// takes a lock and touches a shared reference count on every match, which stalls a worker pool,
// so each thread matches with a compiled copy of its own (one per thread slot, at most
// kThreadSlots copies per pattern, made on first use and freed with the EcmaRegex). The intended
// use is one function-local static per pattern (initialisation of a local static is
// thread-safe):
//
//     static const EcmaRegex re(u"<br\\s*/?>", EcmaRegex::IgnoreCase);
//     const QString out = re.replace(text, u"\n");
//
// Differences that remain (none of the system's patterns meets them): case-insensitive matching
// uses Unicode case folding, so U+017F and U+212A match "s" and "k"; a back-reference to a group
// that did not take part fails instead of matching the empty text; a look-behind must have a
// bounded length; the subject is matched by code points, so a surrogate pair is one character.
// Texts that are not valid UTF-16 (a lone surrogate) are matched as if each lone surrogate were
// U+FFFD; captured texts and the output of replace() then hold U+FFFD in its place. A match that
// would need more backtracking than PCRE2's limits allow (pathological pattern and text pairs)
// counts as no match instead of running for minutes.
class EcmaRegex {
public:
    enum Option {
        NoOptions = 0x0,
        IgnoreCase = 0x1, // ECMAScript flag "i"
        DotAll = 0x2,     // ECMAScript flag "s": "." also matches line terminators
    };
    Q_DECLARE_FLAGS(Options, Option)

    // Computes the replacement text of one match.
    using Replacer = std::function<QString(const QRegularExpressionMatch& match)>;

    // Translates and compiles the pattern (JIT included) right away.
    explicit EcmaRegex(QStringView pattern, Options options = NoOptions);
    EcmaRegex(const EcmaRegex& other);
    EcmaRegex& operator=(const EcmaRegex& other);
    ~EcmaRegex();

    // False when the pattern is not a valid ECMAScript pattern (or uses what PCRE2 lacks); an
    // invalid regex never matches, and errorString() tells why.
    bool isValid() const { return regex_.isValid(); }
    QString errorString() const { return regex_.errorString(); }
    // The ECMAScript pattern as given, and its PCRE2 translation (for inspection; match through
    // the functions below, which use the calling thread's copy).
    const QString& pattern() const { return pattern_; }
    Options options() const { return options_; }
    const QRegularExpression& regularExpression() const { return regex_; }
    static QString translate(QStringView pattern, Options options = NoOptions);

    // The first match that starts at or after `from` (RegExp.prototype.exec with lastIndex).
    // Look-behinds and "^" see the whole subject. Each call checks the subject once, so loops
    // over one text should use matchAll(), count(), replace() or split().
    QRegularExpressionMatch match(const QString& subject, qsizetype from = 0) const;
    // Whether the pattern matches anywhere in the subject.
    bool test(const QString& subject) const { return match(subject).hasMatch(); }
    // Every match, left to right, as String.prototype.matchAll finds them.
    QList<QRegularExpressionMatch> matchAll(const QString& subject) const;
    qsizetype count(const QString& subject) const;

    // String.prototype.replace with the global flag: every match replaced by what `replacer`
    // returns for it. Returns the subject itself (shared, not copied) when nothing matches.
    QString replace(const QString& subject, const Replacer& replacer) const;
    // The same with an ECMAScript replacement template: "$$" is "$", "$&" the match, "$`" the
    // text before it, "$'" the text after it, "$1".."$99" a group, "$<name>" a named group.
    QString replace(const QString& subject, QStringView replacement) const;

    // String.prototype.split with this pattern: the pieces between matches, each followed by
    // the match's groups (a group that did not take part gives a null QString).
    QStringList split(const QString& subject) const;

    // Threads are spread over this many compiled copies of the pattern.
    static constexpr std::size_t kThreadSlots = 16;

private:
    template <typename Visit> void forEachMatch(const QString& subject, Visit&& visit) const;
    // The compiled copy for the calling thread's slot.
    const QRegularExpression& local() const;
    void clearSlots();

    QString pattern_;
    Options options_;
    QRegularExpression regex_;
    mutable std::array<std::atomic<QRegularExpression*>, kThreadSlots> slots_{};
};

Q_DECLARE_OPERATORS_FOR_FLAGS(EcmaRegex::Options)

// ECMAScript white space: WhiteSpace and LineTerminator (TAB, LF, VT, FF, CR, SPACE, U+00A0,
// U+1680, U+2000..U+200A, U+2028, U+2029, U+202F, U+205F, U+3000, U+FEFF). It is what "\s"
// matches and what ecmaTrim strips; U+0085 (which QString::trimmed strips) is not among them.
constexpr bool isEcmaWhiteSpace(char32_t c) noexcept {
    switch (c) {
    case 0x09:
    case 0x0A:
    case 0x0B:
    case 0x0C:
    case 0x0D:
    case 0x20:
    case 0xA0:
    case 0x1680:
    case 0x2028:
    case 0x2029:
    case 0x202F:
    case 0x205F:
    case 0x3000:
    case 0xFEFF:
        return true;
    default:
        return c >= 0x2000 && c <= 0x200A;
    }
}

// String.prototype.trim: the text without leading and trailing ECMAScript white space. Returns
// the text itself (shared, not copied) when there is nothing to strip.
QString ecmaTrim(const QString& text);
// The same as a view into the given text.
QStringView ecmaTrimmed(QStringView text) noexcept;
// Whether the text is empty or holds only ECMAScript white space.
bool isEcmaBlank(QStringView text) noexcept;
