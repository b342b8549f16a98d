#pragma once

#include <QString>
#include <QStringView>

#include <cstdint>
#include <optional>
#include <vector>

// Reading TeX math into a node tree: ordinary TeX mathematics (fractions, scripts and primes,
// roots, large operators and operator names, font commands, accents and over/under marks,
// matrix-like environments, stretchy and sized delimiters, the usual symbols, spaces, colour
// and frames). Anything outside it is reported as a typed error with its position, never
// guessed at.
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
    BadEnvironment,      // "\begin{foo}", "\begin{matrix}" without its "\end{matrix}"
    BadArgument,         // "\color{nocolour}", "\begin{array}{lx}", "\\[2furlongs]"
    Misplaced,           // "\limits" not after an operator, "\end" without "\begin"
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
        Operator,  // \sum, \int, \sin, \lim, \operatorname: text (glyph or name) or body
        Radical,   // \sqrt: body = radicand, upper = index (hasUpper)
        Accent,    // \hat, \overline, \underbrace ...: accent = the mark, body = what it marks
        Array,     // an environment or rows split by \\: body = rows, each a Group of cells
        Delimiter, // \big( \Bigl[ ...: open = the delimiter, size = 1 (big) to 4 (Bigg)
        Color,     // \color, \textcolor: body set in color
        Boxed,     // \boxed: body framed
    };
    // How an Operator takes its scripts: as limits above and below in display style (\sum,
    // \lim), always (\limits, the braces of \overbrace) or never (\int, \sin, \nolimits).
    enum class Limits : std::uint8_t { Display, Always, Never };
    // The font family of a Symbol: the text's, or a fixed sans, monospace or math font.
    enum class Family : std::uint8_t { Text, Sans, Mono, Math };
    // The layout of an Array: matrix (centred columns, text style), cases (left-aligned,
    // text style), aligned (right and left columns in pairs, display style), array (columns
    // as its column format says, text style) or rows (one centred column, display style).
    enum class ArrayKind : std::uint8_t { Matrix, Cases, Aligned, Array, Rows };
    Kind kind = Kind::Symbol;
    AtomType atom = AtomType::Ord; // Symbol: its class
    bool italic = false; // Symbol, Text: set in the italic face (Latin letters, small Greek)
    bool bold = false;   // Symbol, Text: set in the bold face
    Family family = Family::Text;  // Symbol: its font
    bool large = false;            // Operator: a large symbol (sum, integral); Accent: stretches
    Limits limits = Limits::Never; // Operator, Accent: where its scripts go
    ArrayKind arrayKind = ArrayKind::Matrix; // Array
    bool rule = true;             // Fraction: a rule (not \binom); Array row: \hline above it;
                                  // Array: \hline below its last row
    std::int8_t level = -1;       // Fraction: the style it is set in (0 \dfrac, 1 \tfrac, -1 its
                                  // surroundings')
    std::uint8_t size = 0;        // Delimiter: 1 to 4
    std::uint8_t primes = 0;      // Scripts: the primes after the nucleus (x'' has 2)
    char16_t accent = 0;          // Accent: U+0302 hat, U+0303 tilde, U+0304 bar, U+0305
                                  // overline, U+0332 underline, U+20D7 vec, U+20D6 left arrow,
                                  // U+2192 right arrow, U+0307 dot, U+0308 ddot, U+030C check,
                                  // U+0306 breve, U+23DE overbrace, U+23DF underbrace
    std::uint32_t color = 0;      // Color: #AARRGGBB
    QString text;                 // Symbol: the characters drawn; Text: the text as set;
                                  // Operator: its glyph or name; Array: per column l, c or r,
                                  // with | for a vertical rule
    double mu = 0;                // Space: width in math units (1/18 em; negative narrows);
                                  // Array row: extra space below it (\\[1em])
    char16_t open = 0, close = 0; // LeftRight: the delimiters, '.' for none: ( ) [ ] { } | /
                                  // U+2016 (double bar), U+27E8 U+27E9 (angles), U+230A U+230B
                                  // (floor), U+2308 U+2309 (ceiling)
    bool hasUpper = false;        // Scripts: a superscript is present (it may be empty: x^{})
    bool hasLower = false;        // Scripts: a subscript is present
    int position = 0;             // where the node starts in the TeX text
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
// line of a regulation, where a percent is always meant literally. A formula with "\\" outside
// an environment is a stack of centred rows.
ParseResult parse(QStringView tex);

// The English name of an error kind, e.g. "UnknownCommand".
QString errorKindName(ErrorKind kind);

} // namespace tex
