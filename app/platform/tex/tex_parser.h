#pragma once

#include <QString>
#include <QStringView>

#include <cstdint>
#include <optional>
#include <vector>

// Reading TeX math into a node tree: the small part of TeX that the regulation formulas use
// (fractions, scripts, upright text, stretchy delimiters, groups, a few symbols and spaces).
// Anything outside it is reported as a typed error with its position, never guessed at.
namespace tex {

// TeX's classes of math atoms; the spacing between neighbours follows from them.
enum class AtomType : std::uint8_t { Ord, Op, Bin, Rel, Open, Close, Punct, Inner };

enum class ErrorKind : std::uint8_t {
    UnknownCommand,      // a command that is not supported, e.g. "\timesb"
    UnbalancedBraces,    // "{" without "}" or "}" without "{"
    UnbalancedLeftRight, // "\left" without "\right" or "\right" without "\left"
    MissingArgument,     // "\frac{a}", "x^", "\text" at the end, "x^\frac{1}{2}"
    DoubleSuperscript,   // "x^2^3"
    DoubleSubscript,     // "x_1_2"
    BadDelimiter,        // "\left" or "\right" not followed by a delimiter
    UnexpectedCharacter, // "&", "#", "$", a control character, a lone backslash
    TooDeep,             // nesting beyond maxDepth
};

struct ParseError {
    ErrorKind kind = ErrorKind::UnknownCommand;
    int position = 0; // index (UTF-16 units) in the TeX text where the fault lies
    QString message;  // English, for logs and tool tips

    // "<message> at position <n>"
    QString text() const;
};

// How deeply groups, arguments, \left ... \right and \text may nest. Deeper input is an error,
// so neither the parser nor the layout can run out of stack.
inline constexpr int maxDepth = 64;

struct Node;
using NodeList = std::vector<Node>;

struct Node {
    enum class Kind : std::uint8_t {
        Symbol,    // one character (or a command's glyph) of the formula
        Text,      // the content of \text{...}, set upright in the text font
        Group,     // {...}: body
        Fraction,  // \frac: upper = numerator, lower = denominator
        Scripts,   // body = the nucleus (empty or one node), upper = superscript, lower = subscript
        LeftRight, // \left open ... \right close: body
        Space,     // \, \: \; \! \quad \qquad "\ " "~": mu
    };
    Kind kind = Kind::Symbol;
    AtomType atom = AtomType::Ord; // Symbol: its class
    bool italic = false;           // Symbol: set in the italic face (Latin letters, small Greek)
    QString text;                  // Symbol: the characters drawn; Text: the text as set
    double mu = 0;                 // Space: width in math units (1/18 em; negative narrows)
    char16_t open = 0, close = 0;  // LeftRight: the delimiters, '.' for none
    bool hasUpper = false;         // Scripts: a superscript is present (it may be empty: x^{})
    bool hasLower = false;         // Scripts: a subscript is present
    int position = 0;              // where the node starts in the TeX text
    NodeList body;
    NodeList upper;
    NodeList lower;
};

struct ParseResult {
    NodeList nodes;
    std::optional<ParseError> error; // set: the text is not a formula this layer can set

    bool ok() const { return !error.has_value(); }
};

// Reads a TeX math formula. White space between math tokens is ignored; inside \text it is
// kept (runs collapse to one blank). "%" is a percent sign, not a comment: the formulas are one
// line of a regulation, where a percent is always meant literally.
ParseResult parse(QStringView tex);

// The English name of an error kind, e.g. "UnknownCommand".
QString errorKindName(ErrorKind kind);

} // namespace tex
