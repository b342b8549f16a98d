/*
 * Tests tex::parse with QtTest data-driven cases. Each *_data slot fills a table of TeX inputs and
 * expected results, and the matching slot parses every row and checks it. Tree rows are compared
 * through dump(), which flattens a NodeList into one line of text, so their expected strings are
 * written in that form. The other slots check node fields directly: atom class, italic, bold, font
 * family and operator limits. Failure rows pin the ErrorKind and the index where the error is
 * reported. The depth rows probe inputs at, just past and far past tex::maxDepth.
 */
#include "platform/tex/tex_parser.h"

#include <QtTest>

#include <functional>

using tex::AtomType;
using tex::ErrorKind;
using tex::Node;
using tex::NodeList;

namespace {

// Declared ahead because dump(const Node&) recurses into child lists through this overload, and
// each child goes back through dump(const Node&) in turn.
QString dump(const NodeList& list);

// Pads the code unit to four hex digits and upper-cases them, e.g. 0x302 gives "0302" and 0x20D7
// gives "20D7", the form accent marks take in the expected trees.
QString hex(char16_t c) {
    return QStringLiteral("%1").arg(int(c), 4, 16, QLatin1Char('0')).toUpper();
}

// Display prints nothing, so most operator dumps carry no suffix; only Always and Never show, as
// in op(∫,nolimits).
QString limitsName(Node::Limits limits) {
    switch (limits) {
    case Node::Limits::Display:
        return QString();
    case Node::Limits::Always:
        return QStringLiteral(",limits");
    case Node::Limits::Never:
        return QStringLiteral(",nolimits");
    }
    // Reached only if limits holds a value outside the three enumerators.
    return QString();
}

// Indexes the table by the enumerator's value, so the order of the names has to follow
// Node::ArrayKind; the name becomes the prefix of an array dump, as in "matrix:".
QString arrayName(Node::ArrayKind kind) {
    static const char* const names[] = {"matrix", "cases", "aligned", "array", "rows"};
    return QString::fromLatin1(names[int(kind)]);
}

// A compact picture of a node tree: symbols as drawn, text"...", {group}, frac(num;den),
// scripts(nucleus;sup;sub) with "-" for a missing script and primes before the superscript,
// left( ... right), space(mu), op(glyph or name) or op{body} with ",limits" or ",nolimits",
// sqrt(body) or sqrt[index](body), accent<mark in hex>(body), <kind>:<columns>[cells & ... //
// row], big<size>(, color#aarrggbb(body), boxed(body).
QString dump(const Node& n) {
    // An operator with an empty body is a glyph or name taken from text and printed in
    // parentheses; one with a body (from \operatorname) prints its dumped body in braces. The
    // limits suffix goes inside the bracket, e.g. op{T a r i f,nolimits}.
    switch (n.kind) {
    case Node::Kind::Operator:
        return (n.body.empty() ? QStringLiteral("op(%1").arg(n.text)
                               : QStringLiteral("op{%1").arg(dump(n.body))) +
               limitsName(n.limits) + (n.body.empty() ? QStringLiteral(")") : QStringLiteral("}"));
    // hasUpper marks that an index was given; the index lives in upper and the radicand in body.
    case Node::Kind::Radical:
        return n.hasUpper ? QStringLiteral("sqrt[%1](%2)").arg(dump(n.upper), dump(n.body))
                          : QStringLiteral("sqrt(%1)").arg(dump(n.body));
    case Node::Kind::Accent:
        return QStringLiteral("accent%1(%2)").arg(hex(n.accent), dump(n.body));
    // An array's body holds one node per row and each row's body one node per cell; the cell's own
    // body is what gets dumped. n.text carries the column spec, empty for matrix-like kinds, so
    // the dumps read "matrix:[1 & 2 // 3 & 4]" or "array:l|cr[...]".
    case Node::Kind::Array: {
        QStringList rows;
        for (const Node& row : n.body) {
            QStringList cells;
            for (const Node& cell : row.body) {
                cells << dump(cell.body);
            }
            // A row with rule set gets an "hline " prefix; an empty first cell still yields its
            // separator, which gives the doubled blank in "//  & {} = c".
            rows << (row.rule ? QStringLiteral("hline ") : QString()) +
                        cells.join(QStringLiteral(" & "));
        }
        // The multi-argument arg() fills all three markers in one pass, so a '%' inside dumped
        // cells is never taken for a marker.
        return QStringLiteral("%1:%2[%3]")
            .arg(arrayName(n.arrayKind), n.text, rows.join(QStringLiteral(" // ")));
    }
    // Chained arg(): the size fills %1, then the next call fills the lowest marker left, %2, with
    // the delimiter, so size 3 and '{' give "big3{".
    case Node::Kind::Delimiter:
        return QStringLiteral("big%1%2").arg(n.size).arg(QChar(n.open));
    // The colour is written as eight zero-padded hex digits in aarrggbb order; the body goes in
    // last, so any '%' it holds is not rescanned.
    case Node::Kind::Color:
        return QStringLiteral("color#%1(%2)")
            .arg(n.color, 8, 16, QLatin1Char('0'))
            .arg(dump(n.body));
    case Node::Kind::Boxed:
        return QStringLiteral("boxed(%1)").arg(dump(n.body));
    // A symbol dumps as its bare text; letters, digits and signs are each their own node, which is
    // why "100" dumps as "1 0 0".
    case Node::Kind::Symbol:
        return n.text;
    case Node::Kind::Text:
        return QStringLiteral("text\"%1\"").arg(n.text);
    case Node::Kind::Group:
        return QStringLiteral("{%1}").arg(dump(n.body));
    case Node::Kind::Fraction:
        return QStringLiteral("frac(%1;%2)").arg(dump(n.upper), dump(n.lower));
    // Primes are kept as a count, not as a superscript node, and are printed before the
    // superscript. "-" marks a script that is absent, while a script that is present but empty
    // prints nothing, so x^{} gives "scripts(x;;-)" and x'^2 gives "scripts(x;′2;-)".
    case Node::Kind::Scripts:
        return QStringLiteral("scripts(%1;%2;%3)")
            .arg(dump(n.body),
                 n.hasUpper || n.primes > 0 ? QString(n.primes, QChar(u'\u2032')) + dump(n.upper)
                                            : QStringLiteral("-"),
                 n.hasLower ? dump(n.lower) : QStringLiteral("-"));
    // open and close hold the delimiter characters, with '.' for a null delimiter, as in "left(
    // frac(a;b) right.".
    case Node::Kind::LeftRight:
        return QStringLiteral("left%1 %2 right%3").arg(QChar(n.open), dump(n.body), QChar(n.close));
    // mu is printed as stored; in the rows below \, gives 3, \quad 18 and \! -3.
    case Node::Kind::Space:
        return QStringLiteral("space(%1)").arg(n.mu);
    }
    // Reached only if kind lies outside the enumerators handled above.
    return QString();
}

// Joins sibling dumps with single blanks; an empty list gives an empty string, which is what the
// empty and blank inputs expect.
QString dump(const NodeList& list) {
    QStringList parts;
    for (const Node& n : list) {
        parts << dump(n);
    }
    return parts.join(QLatin1Char(' '));
}

// Maps by index, so the list must follow AtomType's enumerator order; classes are compared as
// these names joined by blanks.
QString atomName(AtomType t) {
    static const char* const names[] = {"Ord",  "Op",    "Bin",   "Rel",
                                        "Open", "Close", "Punct", "Inner"};
    return QString::fromLatin1(names[int(t)]);
}

// Lets the depth builders write repeated("{", n) with a string literal, which converts to QString
// before QString::repeated runs.
QString repeated(const QString& s, int n) {
    return s.repeated(n);
}

} // namespace

// QtTest runs each private slot as a test; a slot named foo_data fills the row table that foo then
// reads one row at a time through QFETCH.
class TestTexParser : public QObject {
    Q_OBJECT
private slots:
    void parses_data();
    void parses();
    void symbolClasses_data();
    void symbolClasses();
    void failures_data();
    void failures();
    void nestingDepth_data();
    void nestingDepth();
    void errorText();
    void constructs_data();
    void constructs();
    void operatorNames_data();
    void operatorNames();
    void fontCommands_data();
    void fontCommands();
    void textCommands_data();
    void textCommands();
    void symbols_data();
    void symbols();
};

// Column names and types declared here must match the QFETCH calls in parses; each row pairs TeX
// source with the dump() form of its tree.
void TestTexParser::parses_data() {
    QTest::addColumn<QString>("tex");
    QTest::addColumn<QString>("tree");
    // What the ASCII-math conversion writes.
    QTest::newRow("fraction") << "\\frac{a+b}{c-d}"
                              << "frac(a + b;c − d)";
    // Only \frac makes a fraction; the next rows show that a bare slash stays an inline sign
    // between its neighbours.
    QTest::newRow("nested fraction") << "\\frac{\\frac{a}{b}}{c}"
                                     << "frac(frac(a;b);c)";
    QTest::newRow("slash stays") << "a/b"
                                 << "a / b";
    QTest::newRow("first fraction only") << "\\frac{a}{b} + x/y + (c)/(d)"
                                         << "frac(a;b) + x / y + ( c ) / ( d )";
    QTest::newRow("slash after group") << "(a)/b"
                                       << "( a ) / b";
    QTest::newRow("subscript group") << "x_{i+1}"
                                     << "scripts(x;-;i + 1)";
    QTest::newRow("subscript letter") << "x_{n}"
                                      << "scripts(x;-;n)";
    // Without braces a script takes one token, so only the 1 is subscripted and the 2 follows as a
    // symbol of its own.
    QTest::newRow("subscript single token") << "x_12"
                                            << "scripts(x;-;1) 2";
    QTest::newRow("upright words and times") << "\\text{UM} \\times 2"
                                             << "text\"UM\" × 2";
    // Only \text makes words; bare letters stay separate symbols even when they spell one.
    QTest::newRow("not a whole word") << "UMR"
                                      << "U M R";
    QTest::newRow("text keeps its blank") << "\\text{Batas atas}"
                                          << "text\"Batas atas\"";
    QTest::newRow("stretchy brackets") << "\\left[a+b\\right]"
                                       << "left[ a + b right]";
    // A bracket without \left is a plain symbol and needs no partner.
    QTest::newRow("lone bracket") << "["
                                  << "[";
    QTest::newRow("nested text") << "\\text{\\text{UM}}"
                                 << "text\"UM\"";
    QTest::newRow("fraction in a subscript") << "x_{\\frac{a}{b}}"
                                             << "scripts(x;-;frac(a;b))";
    QTest::newRow("scripts on a fraction") << "\\frac{a}{b}^{2}"
                                           << "scripts(frac(a;b);2;-)";
    QTest::newRow("scripts on text") << "\\text{UM}_{t-1}"
                                     << "scripts(text\"UM\";-;t − 1)";
    QTest::newRow("scripts on brackets") << "\\left[x\\right]^2"
                                         << "scripts(left[ x right];2;-)";
    // Plain TeX around it.
    QTest::newRow("both scripts") << "x^2_3"
                                  << "scripts(x;2;3)";
    // The order of ^ and _ does not matter; both fill the same Scripts node.
    QTest::newRow("both scripts, other order") << "x_3^2"
                                               << "scripts(x;2;3)";
    // An empty braced superscript is present but empty and prints as nothing, unlike the absent
    // subscript's "-".
    QTest::newRow("empty superscript") << "x^{}"
                                       << "scripts(x;;-)";
    // A script at the very start attaches to an empty nucleus instead of failing.
    QTest::newRow("script without nucleus") << "^2"
                                            << "scripts(;2;-)";
    // Single-token arguments: each digit after \frac is taken as one whole argument.
    QTest::newRow("single-token arguments") << "\\frac12"
                                            << "frac(1;2)";
    QTest::newRow("symbol arguments") << "\\frac\\alpha\\beta"
                                      << "frac(α;β)";
    QTest::newRow("blanks before arguments") << "\\frac {a} {b} ^ {2}"
                                             << "scripts(frac(a;b);2;-)";
    // \right. closes the pair with the null delimiter '.'.
    QTest::newRow("null delimiter") << "\\left( \\frac{a}{b} \\right."
                                    << "left( frac(a;b) right.";
    QTest::newRow("brace delimiters") << "\\left\\{ x \\right\\}"
                                      << "left{ x right}";
    QTest::newRow("groups") << "{a}{}"
                            << "{a} {}";
    // ~ gives a space of 6 and \! a negative space of -3, as the dump shows.
    QTest::newRow("spaces") << "a \\, b \\quad c\\!d~e"
                            << "a space(3) b space(18) c space(-3) d space(6) e";
    // Runs of blanks and tabs inside \text shrink to a single blank, but the leading and trailing
    // blanks are kept.
    QTest::newRow("text collapses blanks") << "\\text{ a  \t b }"
                                           << "text\" a b \"";
    // \text without braces takes just the next token, so b stays outside as math.
    QTest::newRow("text of one token") << "\\text a b"
                                       << "text\"a\" b";
    QTest::newRow("text escapes") << "\\text{a\\ b\\%\\{\\}}"
                                  << "text\"a b%{}\"";
    // A bare % is read as a sign here, not as the start of a TeX comment, so the digits before it
    // and the % itself all survive.
    QTest::newRow("percent is a sign") << "10%"
                                       << "1 0 %";
    QTest::newRow("symbol commands") << "\\alpha \\Delta \\leq \\infty"
                                     << "α Δ ≤ ∞";
    // A prime fills the superscript side of a Scripts node even with no ^ in the source.
    QTest::newRow("prime") << "x'"
                           << "scripts(x;′;-)";
    QTest::newRow("escaped specials") << "\\% \\& \\# \\$ \\_"
                                      << "% & # $ _";
    QTest::newRow("empty") << ""
                           << "";
    QTest::newRow("blank") << "  \t "
                           << "";
    QTest::newRow("non-Latin text") << "\\text{é} ≤ 5"
                                    << "text\"é\" ≤ 5";
    // The input is built from UTF-8 bytes; the dump shows the character as a single symbol after
    // x, so its surrogate pair counts as one symbol.
    QTest::newRow("a character outside the BMP")
        << QString::fromUtf8("x\xF0\x9D\x91\xA5") << QString::fromUtf8("x \xF0\x9D\x91\xA5");
    // A longer formula mixing text, subscripts, brackets and a fraction; the number 100 splits
    // into three digit symbols.
    QTest::newRow("regulation formula")
        << "\\text{UM}_{t+1} = \\text{UM}_{t} + \\left[\\text{UM}_{t} \\times "
           "\\frac{\\text{Inflasi}_{t} + \\text{PE}_{t}}{100}\\right]"
        << "scripts(text\"UM\";-;t + 1) = scripts(text\"UM\";-;t) + left[ scripts(text\"UM\";-;t) "
           "× "
           "frac(scripts(text\"Inflasi\";-;t) + scripts(text\"PE\";-;t);1 0 0) right]";
}

// Parses each row and compares the dumped tree; if parsing fails, the parser's own error text
// becomes the failure message.
void TestTexParser::parses() {
    QFETCH(QString, tex);
    QFETCH(QString, tree);
    const tex::ParseResult result = tex::parse(tex);
    QVERIFY2(result.ok(), qPrintable(result.error->text()));
    QCOMPARE(dump(result.nodes), tree);
}

// classes lists one AtomType name per node, and italic holds one 0 or 1 per node in the same
// order.
void TestTexParser::symbolClasses_data() {
    QTest::addColumn<QString>("tex");
    QTest::addColumn<QString>("classes");
    QTest::addColumn<QString>("italic");
    QTest::newRow("letters italic, digits upright") << "ax2"
                                                    << "Ord Ord Ord"
                                                    << "110";
    // '-' and '*' read as Bin, and ':', '<' and '>' as Rel; only the letters are italic.
    QTest::newRow("operators and relations")
        << "a+b-c*d=e<f>g:h"
        << "Ord Bin Ord Bin Ord Bin Ord Rel Ord Rel Ord Rel Ord Rel Ord"
        << "101010101010101";
    // Both ']' and '!' count as Close, and ',' and ';' as Punct.
    QTest::newRow("punctuation and fences") << "(a,b;c]!"
                                            << "Open Ord Punct Ord Punct Ord Close Close"
                                            << "01010100";
    // The comma between digits is Ord and so belongs to the number: 0 , 1 0 are four Ord nodes.
    // The comma after the second 1 is followed by a blank, so it becomes Punct, giving eight
    // classes in all.
    QTest::newRow("decimal comma is part of the number") << "0,10+1, 2"
                                                         << "Ord Ord Ord Ord Bin Ord Punct Ord"
                                                         << "00000000";
    // Of these commands only \alpha is italic; \Omega and \infty stay upright.
    QTest::newRow("command symbols") << "\\times\\cdot\\pm\\leq\\neq\\to\\alpha\\Omega\\infty"
                                     << "Bin Bin Bin Rel Rel Rel Ord Ord Ord"
                                     << "000000100";
    // Signs typed directly as Unicode get the same classes as \times and \leq.
    QTest::newRow("Unicode operators") << "×≤"
                                       << "Bin Rel"
                                       << "00";
}

// Every top-level node must be a flat Symbol; the loop builds the class list and the italic flag
// string side by side.
void TestTexParser::symbolClasses() {
    QFETCH(QString, tex);
    QFETCH(QString, classes);
    QFETCH(QString, italic);
    const tex::ParseResult result = tex::parse(tex);
    QVERIFY(result.ok());
    QStringList names;
    QString flags;
    for (const Node& n : result.nodes) {
        QCOMPARE(n.kind, Node::Kind::Symbol);
        names << atomName(n.atom);
        flags += n.italic ? QLatin1Char('1') : QLatin1Char('0');
    }
    QCOMPARE(names.join(QLatin1Char(' ')), classes);
    QCOMPARE(flags, italic);
}

void TestTexParser::failures_data() {
    QTest::addColumn<QString>("tex");
    QTest::addColumn<ErrorKind>("kind");
    QTest::addColumn<int>("position");
    QTest::newRow("unknown command") << "\\timesb" << ErrorKind::UnknownCommand << 0;
    QTest::newRow("unknown command inside") << "2 \\timesb 3" << ErrorKind::UnknownCommand << 2;
    // A command known to TeX but not handled here is reported the same way as a misspelt one.
    QTest::newRow("unsupported command") << "\\overset{a}{b}" << ErrorKind::UnknownCommand << 0;
    QTest::newRow("line break inside a group") << "{a \\\\ b}" << ErrorKind::Misplaced << 3;
    QTest::newRow("line break inside brackets")
        << "\\left( a \\\\ b \\right)" << ErrorKind::Misplaced << 9;
    QTest::newRow("math command in text") << "\\text{\\times}" << ErrorKind::UnknownCommand << 6;
    QTest::newRow("stray close brace") << "a}" << ErrorKind::UnbalancedBraces << 1;
    QTest::newRow("open brace never closed") << "{a" << ErrorKind::UnbalancedBraces << 0;
    // The reported place is the brace left open: \frac spans 0 to 4 and {a} 5 to 7, so the second
    // { is at 8.
    QTest::newRow("argument never closed") << "\\frac{a}{b" << ErrorKind::UnbalancedBraces << 8;
    QTest::newRow("text never closed") << "\\text{UM" << ErrorKind::UnbalancedBraces << 5;
    QTest::newRow("brace closed outside its \\left")
        << "\\left[ {a \\right]" << ErrorKind::UnbalancedBraces << 7;
    QTest::newRow("stray brace in \\left") << "\\left[ a }" << ErrorKind::UnbalancedBraces << 9;
    // An unmatched \left is reported at the \left itself, index 0, though the fault only shows at
    // the end.
    QTest::newRow("\\left without \\right") << "\\left[ a" << ErrorKind::UnbalancedLeftRight << 0;
    QTest::newRow("\\right without \\left") << "a \\right]" << ErrorKind::UnbalancedLeftRight << 2;
    // The brace at 0 closes while the \left at 1 is still open, and the error points at the \left.
    QTest::newRow("\\left closed by a brace")
        << "{\\left[ a}" << ErrorKind::UnbalancedLeftRight << 1;
    // A missing argument is reported at the end of the input, index 8 here.
    QTest::newRow("fraction missing its denominator")
        << "\\frac{a}" << ErrorKind::MissingArgument << 8;
    QTest::newRow("fraction at the end") << "\\frac" << ErrorKind::MissingArgument << 5;
    QTest::newRow("superscript at the end") << "x^" << ErrorKind::MissingArgument << 2;
    QTest::newRow("subscript before a brace") << "{x_}" << ErrorKind::MissingArgument << 3;
    // A script sign cannot serve as the argument of another script.
    QTest::newRow("script sign as argument") << "x^_2" << ErrorKind::MissingArgument << 2;
    QTest::newRow("text at the end") << "\\text" << ErrorKind::MissingArgument << 5;
    // \color switches the rest of its group, so it cannot stand as a script argument; the next row
    // shows the same for a spacing command.
    QTest::newRow("switch as argument") << "x^\\color{red}y" << ErrorKind::MissingArgument << 2;
    QTest::newRow("space as argument") << "\\sqrt\\quad" << ErrorKind::MissingArgument << 5;
    QTest::newRow("unknown environment")
        << "\\begin{foo} a \\end{foo}" << ErrorKind::BadEnvironment << 0;
    QTest::newRow("environment never ended")
        << "\\begin{matrix} a & b" << ErrorKind::BadEnvironment << 0;
    // Index 21 is the \end whose name does not match the open environment.
    QTest::newRow("environment ended by another")
        << "\\begin{matrix} a \\end{pmatrix}" << ErrorKind::BadEnvironment << 21;
    // The brace at 15 opens inside the matrix, and \end closes the matrix while that brace is
    // still open.
    QTest::newRow("brace closed outside its environment")
        << "\\begin{matrix} {a \\end{matrix}" << ErrorKind::UnbalancedBraces << 15;
    QTest::newRow("end without begin") << "a \\end{matrix}" << ErrorKind::Misplaced << 2;
    // Column spec errors point at the spec's opening brace, index 13; a spec of rules alone, with
    // no column letter, is rejected too.
    QTest::newRow("unknown column")
        << "\\begin{array}{lx} a \\end{array}" << ErrorKind::BadArgument << 13;
    QTest::newRow("array without columns")
        << "\\begin{array}{||} a \\end{array}" << ErrorKind::BadArgument << 13;
    QTest::newRow("hline outside a row start") << "a \\hline" << ErrorKind::Misplaced << 2;
    // After "a " and the two-character \\, the bracket holding the bad length sits at index 4.
    QTest::newRow("row space that is no length") << "a \\\\[2zz] b" << ErrorKind::BadArgument << 4;
    // Colour errors point at the brace or bracket that follows \color, index 6; a colour model
    // given in brackets is rejected.
    QTest::newRow("unknown colour") << "\\color{nocolour} x" << ErrorKind::BadArgument << 6;
    QTest::newRow("colour model") << "\\color[rgb]{1,0,0} x" << ErrorKind::BadArgument << 6;
    QTest::newRow("limits alone") << "\\limits" << ErrorKind::Misplaced << 0;
    QTest::newRow("limits after a letter") << "x\\limits_1" << ErrorKind::Misplaced << 1;
    QTest::newRow("limits after the scripts") << "\\sum_1\\limits" << ErrorKind::Misplaced << 6;
    // The index bracket at 5 never closes, so the whole \sqrt lacks its argument.
    QTest::newRow("root index never closed") << "\\sqrt[3{x}" << ErrorKind::MissingArgument << 5;
    // A prime counts as a superscript, so one after ^2 is a second superscript, reported at the
    // prime.
    QTest::newRow("prime after a superscript") << "x^2'" << ErrorKind::DoubleSuperscript << 3;
    // Primes split by a subscript cannot join; the second prime at 4 is the fault.
    QTest::newRow("primes apart") << "x'_1'" << ErrorKind::DoubleSuperscript << 4;
    // \not must be followed by a symbol directly, not by a group, and the error points at the
    // brace.
    QTest::newRow("not before a group") << "\\not{=}" << ErrorKind::MissingArgument << 4;
    QTest::newRow("big without a delimiter") << "\\big x" << ErrorKind::BadDelimiter << 5;
    QTest::newRow("double superscript") << "x^2^3" << ErrorKind::DoubleSuperscript << 3;
    QTest::newRow("double superscript after both")
        << "x^{2}_1^3" << ErrorKind::DoubleSuperscript << 7;
    // The blank does not end the nucleus, so the second _ at 4 is a double subscript.
    QTest::newRow("double subscript") << "x_1 _2" << ErrorKind::DoubleSubscript << 4;
    QTest::newRow("no delimiter after \\left")
        << "\\left a \\right]" << ErrorKind::BadDelimiter << 6;
    // \right at the end has no delimiter, and the error is reported at index 15, the end of the
    // input.
    QTest::newRow("no delimiter after \\right")
        << "\\left[ a \\right" << ErrorKind::BadDelimiter << 15;
    QTest::newRow("alignment sign") << "a & b" << ErrorKind::UnexpectedCharacter << 2;
    // The escaped \$ at 0 is fine; only the bare $ at 4 is rejected.
    QTest::newRow("math shift") << "\\$5 $" << ErrorKind::UnexpectedCharacter << 4;
    QTest::newRow("script sign in text") << "\\text{a^b}" << ErrorKind::UnexpectedCharacter << 7;
    QTest::newRow("backslash at the end") << "a\\" << ErrorKind::UnexpectedCharacter << 1;
    QTest::newRow("control character")
        << QString::fromLatin1("a\x01") << ErrorKind::UnexpectedCharacter << 1;
    // A high surrogate with no low surrogate after it is refused at its own index.
    QTest::newRow("lone surrogate")
        << (QStringLiteral("ab") + QChar(0xD800)) << ErrorKind::UnexpectedCharacter << 2;
    // Only the first fault is reported; the unknown command later in the input is never reached.
    QTest::newRow("first fault wins") << "x^2^3 \\timesb" << ErrorKind::DoubleSuperscript << 3;
}

// A failed parse must return no nodes at all and a non-empty message; kinds are compared through
// errorKindName so a mismatch prints names rather than numbers.
void TestTexParser::failures() {
    QFETCH(QString, tex);
    QFETCH(ErrorKind, kind);
    QFETCH(int, position);
    const tex::ParseResult result = tex::parse(tex);
    QVERIFY(!result.ok());
    QVERIFY(result.nodes.empty());
    QCOMPARE(tex::errorKindName(result.error->kind), tex::errorKindName(kind));
    QCOMPARE(result.error->position, position);
    QVERIFY(!result.error->message.isEmpty());
}

// Each shape builds input nested n levels deep in one construct. At tex::maxDepth it must parse,
// one level more must fail, and 100000 levels must fail with TooDeep as well.
void TestTexParser::nestingDepth_data() {
    QTest::addColumn<QString>("tex");
    QTest::addColumn<bool>("ok");
    using Build = std::function<QString(int)>;
    const QList<QPair<const char*, Build>> shapes = {
        {"groups",
         [](int n) {
             return repeated("{", n) + "x" + repeated("}", n);
         }},
        {"superscripts",
         [](int n) {
             return "x" + repeated("^{x", n) + repeated("}", n);
         }},
        {"fractions",
         [](int n) {
             return repeated("\\frac{", n) + "a" + repeated("}{b}", n);
         }},
        {"brackets",
         [](int n) {
             return repeated("\\left(", n) + "a" + repeated("\\right)", n);
         }},
        {"text arguments",
         [](int n) {
             // Each \text takes the next \text as its argument, so depth grows without any braces.
             return repeated("\\text ", n) + "a";
         }},
        {"text groups",
         [](int n) {
             // The \text braces are the first level, so only n-1 more braces are opened, while n
             // are closed.
             return "\\text{" + repeated("{", n - 1) + "a" + repeated("}", n);
         }},
    };
    for (const auto& [name, build] : shapes) {
        // Row names are built from the shape and the depth, so every row gets a name of its own.
        QTest::addRow("%s, %d levels", name, tex::maxDepth) << build(tex::maxDepth) << true;
        QTest::addRow("%s, %d levels", name, tex::maxDepth + 1)
            << build(tex::maxDepth + 1) << false;
        QTest::addRow("%s, 100000 levels", name) << build(100000) << false;
    }
    // These braces never close, yet the expected kind is TooDeep, not UnbalancedBraces, so the
    // depth limit has to trip before the end of the input is reached.
    QTest::newRow("100000 open braces") << repeated("{", 100000) << false;
}

// Only failing rows check the kind; a passing row needs nothing beyond ok().
void TestTexParser::nestingDepth() {
    QFETCH(QString, tex);
    QFETCH(bool, ok);
    const tex::ParseResult result = tex::parse(tex);
    QCOMPARE(result.ok(), ok);
    if (!ok) {
        QCOMPARE(tex::errorKindName(result.error->kind), tex::errorKindName(ErrorKind::TooDeep));
    }
}

// Pins the exact form of the message: kind, command and position in one sentence.
void TestTexParser::errorText() {
    const tex::ParseResult result = tex::parse(QStringLiteral("2 \\timesb 3"));
    QVERIFY(!result.ok());
    QCOMPARE(result.error->text(), QStringLiteral("Unknown command \\timesb at position 2"));
}

// Each family of constructs: the TeX and the tree it reads as.
void TestTexParser::constructs_data() {
    // Same two columns as parses_data; constructs compares rows in the same way.
    QTest::addColumn<QString>("tex");
    QTest::addColumn<QString>("tree");
    // Roots.
    QTest::newRow("root") << "\\sqrt{x}"
                          << "sqrt(x)";
    QTest::newRow("root with an index") << "\\sqrt[3]{x}"
                                        << "sqrt[3](x)";
    // Brackets nested in braces inside the index do not end it; only the ']' outside the braces
    // does.
    QTest::newRow("root index with braces and brackets") << "\\sqrt[n+{[1]}]{a+b}"
                                                         << "sqrt[n + {[ 1 ]}](a + b)";
    // A root without braces takes the next single token as its radicand.
    QTest::newRow("root of one token") << "\\sqrt2"
                                       << "sqrt(2)";
    QTest::newRow("nested roots") << "\\sqrt{\\sqrt{x}}"
                                  << "sqrt(sqrt(x))";
    // Large operators.
    QTest::newRow("sum with limits") << "\\sum_{i=1}^{n} i"
                                     << "scripts(op(∑);n;i = 1) i";
    // \sum and \prod keep Display and print no suffix, while the integrals below default to Never.
    QTest::newRow("product") << "\\prod_{k} a_k"
                             << "scripts(op(∏);-;k) scripts(a;-;k)";
    QTest::newRow("integral") << "\\int_0^1 f"
                              << "scripts(op(∫,nolimits);1;0) f";
    QTest::newRow("contour integral") << "\\oint_C"
                                      << "scripts(op(∮,nolimits);-;C)";
    QTest::newRow("union and intersection") << "\\bigcup_{i} A \\bigcap_j B"
                                            << "scripts(op(⋃);-;i) A scripts(op(⋂);-;j) B";
    // \limits and \nolimits override the default and must come right after the operator, before
    // its scripts, as the failure rows require.
    QTest::newRow("\\limits") << "\\int\\limits_a^b"
                              << "scripts(op(∫,limits);b;a)";
    QTest::newRow("\\nolimits") << "\\sum\\nolimits_i"
                                << "scripts(op(∑,nolimits);-;i)";
    // Named operators such as lim print their whole name as the op text, not as separate letters.
    QTest::newRow("limit") << "\\lim_{n\\to\\infty} a_n"
                           << "scripts(op(lim);-;n → ∞) scripts(a;-;n)";
    QTest::newRow("max min sup inf") << "\\max_x \\min_y \\sup_z \\inf_w"
                                     << "scripts(op(max);-;x) scripts(op(min);-;y) "
                                        "scripts(op(sup);-;z) scripts(op(inf);-;w)";
    // Operator names.
    QTest::newRow("operatorname") << "\\operatorname{Tarif}(x)"
                                  << "op{T a r i f,nolimits} ( x )";
    // \operatorname gives an operator whose body is letter symbols, set to Never by default; the
    // starred form keeps Display, so no suffix appears.
    QTest::newRow("operatorname with limits") << "\\operatorname*{argmax}_x"
                                              << "scripts(op{a r g m a x};-;x)";
    QTest::newRow("bmod") << "a \\bmod b"
                          << "a mod b";
    // \pmod puts space(18) before the parenthesis and space(6) after mod, and its argument keeps
    // its braces as a group; \mod uses space(12) in front.
    QTest::newRow("pmod") << "a \\equiv b \\pmod{n}"
                          << "a ≡ b space(18) ( mod space(6) {n} )";
    QTest::newRow("mod") << "a \\mod{n}"
                         << "a space(12) mod space(6) {n}";
    // Accents and marks.
    QTest::newRow("bar") << "\\bar{x}"
                         << "accent0304(x)";
    // Accents take a braced or a single-token argument; the mark is shown as its code in hex.
    QTest::newRow("hat") << "\\hat x"
                         << "accent0302(x)";
    QTest::newRow("wide hat") << "\\widehat{xy}"
                              << "accent0302(x y)";
    QTest::newRow("tilde") << "\\tilde{n}"
                           << "accent0303(n)";
    QTest::newRow("wide tilde") << "\\widetilde{AB}"
                                << "accent0303(A B)";
    QTest::newRow("vector") << "\\vec{v}"
                            << "accent20D7(v)";
    QTest::newRow("dots") << "\\dot{x}\\ddot{y}"
                          << "accent0307(x) accent0308(y)";
    QTest::newRow("overline and underline") << "\\overline{AB}\\underline{c}"
                                            << "accent0305(A B) accent0332(c)";
    // Overbrace and underbrace are accents, and the scripts after them attach to the whole accent.
    QTest::newRow("overbrace with a label") << "\\overbrace{a+b}^{n}"
                                            << "scripts(accent23DE(a + b);n;-)";
    QTest::newRow("underbrace with a label") << "\\underbrace{a+b}_{\\text{dua}}"
                                             << "scripts(accent23DF(a + b);-;text\"dua\")";
    // Environments.
    QTest::newRow("matrix") << "\\begin{matrix} 1 & 2 \\\\ 3 & 4 \\end{matrix}"
                            << "matrix:[1 & 2 // 3 & 4]";
    // The bracketed matrix kinds are a plain matrix wrapped in a \left and \right pair with
    // matching delimiters.
    QTest::newRow("pmatrix") << "\\begin{pmatrix} a & b \\end{pmatrix}"
                             << "left( matrix:[a & b] right)";
    QTest::newRow("bmatrix") << "\\begin{bmatrix} a \\end{bmatrix}"
                             << "left[ matrix:[a] right]";
    QTest::newRow("Bmatrix") << "\\begin{Bmatrix} a \\end{Bmatrix}"
                             << "left{ matrix:[a] right}";
    QTest::newRow("vmatrix") << "\\begin{vmatrix} a \\end{vmatrix}"
                             << "left| matrix:[a] right|";
    QTest::newRow("Vmatrix") << "\\begin{Vmatrix} a \\end{Vmatrix}"
                             << "left‖ matrix:[a] right‖";
    // cases opens with a brace and closes with the null delimiter.
    QTest::newRow("cases") << "\\begin{cases} 0 & x<0 \\\\ 1 & x \\ge 0 \\end{cases}"
                           << "left{ cases:[0 & x < 0 // 1 & x ≥ 0] right.";
    // In aligned, the cell text after & gets an empty group before =, and a row with nothing
    // before & has an empty first cell.
    QTest::newRow("aligned") << "\\begin{aligned} a &= b \\\\ &= c \\end{aligned}"
                             << "aligned:[a & {} = b //  & {} = c]";
    QTest::newRow("array with rules") << "\\begin{array}{l|cr} a & b & c \\\\ \\hline d & e & f "
                                         "\\end{array}"
                                      << "array:l|cr[a & b & c // hline d & e & f]";
    QTest::newRow("trailing row break") << "\\begin{matrix} a \\\\ b \\\\ \\end{matrix}"
                                        << "matrix:[a // b]";
    // A row space given in brackets is accepted and leaves no trace in the tree.
    QTest::newRow("row space") << "\\begin{matrix} a \\\\[1em] b \\end{matrix}"
                               << "matrix:[a // b]";
    QTest::newRow("nested matrix") << "\\begin{pmatrix} \\begin{matrix} 1 \\end{matrix} & 2 "
                                      "\\end{pmatrix}"
                                   << "left( matrix:[matrix:[1] & 2] right)";
    QTest::newRow("rows of a formula") << "a = 1 \\\\ b = 2"
                                       << "rows:c[a = 1 // b = 2]";
    // Fractions, binomials and scripts.
    QTest::newRow("dfrac and tfrac") << "\\dfrac{a}{b}\\tfrac12"
                                     << "frac(a;b) frac(1;2)";
    // A binomial is a fraction wrapped in a \left( and \right) pair.
    QTest::newRow("binom") << "\\binom{n}{k}"
                           << "left( frac(n;k) right)";
    QTest::newRow("dbinom") << "\\dbinom{n}2"
                            << "left( frac(n;2) right)";
    QTest::newRow("fraction as a superscript") << "x^\\frac12"
                                               << "scripts(x;frac(1;2);-)";
    QTest::newRow("command as a subscript") << "x_\\alpha"
                                            << "scripts(x;-;α)";
    QTest::newRow("root as a superscript") << "e^\\sqrt{2}"
                                           << "scripts(e;sqrt(2);-)";
    // \mathrm{T} reads as a group; fontCommands looks inside such groups for the styled symbol.
    QTest::newRow("font command as a superscript") << "A^\\mathrm{T}"
                                                   << "scripts(A;{T};-)";
    QTest::newRow("primes") << "f'(x) + g''"
                            << "scripts(f;′;-) ( x ) + scripts(g;′′;-)";
    // A prime and a superscript share one slot, with the prime printed first.
    QTest::newRow("prime and superscript") << "x'^2"
                                           << "scripts(x;′2;-)";
    // A prime after a subscript still fills the superscript slot.
    QTest::newRow("prime after a subscript") << "x_1'"
                                             << "scripts(x;′;1)";
    // Delimiters.
    QTest::newRow("parentheses") << "\\left( a \\right)"
                                 << "left( a right)";
    QTest::newRow("braces") << "\\left\\{ a \\right\\}"
                            << "left{ a right}";
    QTest::newRow("bars") << "\\left| a \\right| \\left\\| b \\right\\|"
                          << "left| a right| left‖ b right‖";
    // \langle and a bare < after \left give the same angle bracket.
    QTest::newRow("angles") << "\\left\\langle a \\right\\rangle \\left< b \\right>"
                            << "left⟨ a right⟩ left⟨ b right⟩";
    QTest::newRow("floor and ceiling") << "\\left\\lfloor a \\right\\rfloor \\left\\lceil b "
                                          "\\right\\rceil"
                                       << "left⌊ a right⌋ left⌈ b right⌉";
    QTest::newRow("null delimiters") << "\\left. a \\right|"
                                     << "left. a right|";
    QTest::newRow("named delimiters") << "\\left\\lbrace a \\right\\rbrace \\left\\vert b "
                                         "\\right\\Vert"
                                      << "left{ a right} left| b right‖";
    // Each size word maps to a level from 1 to 4; \Biggr shares level 4 with \Bigg.
    QTest::newRow("sized delimiters") << "\\big( \\Big[ \\bigg\\{ \\Bigg| x \\Biggr\\rangle"
                                      << "big1( big2[ big3{ big4| x big4⟩";
    QTest::newRow("delimiters alone") << "\\langle a \\rangle \\lfloor b \\rfloor \\lceil c \\rceil"
                                      << "⟨ a ⟩ ⌊ b ⌋ ⌈ c ⌉";
    // Spacing, colour, frames, negation.
    QTest::newRow("spaces") << "a\\,b\\:c\\;d\\!e\\quad f\\qquad g"
                            << "a space(3) b space(4) c space(5) d space(-3) e space(18) f "
                               "space(36) g";
    // \color applies to everything after it in the current group, so x + y end up inside one
    // colour node; red gives ffff0000, alpha first.
    QTest::newRow("colour switch") << "\\color{red} x + y"
                                   << "color#ffff0000(x + y)";
    // The braces limit the switch, so b stays outside the colour.
    QTest::newRow("colour switch in a group") << "{\\color{blue} a} b"
                                              << "{color#ff0000ff(a)} b";
    QTest::newRow("colour of a row of cells") << "\\begin{matrix} \\color{red} a & b \\end{matrix}"
                                              << "matrix:[color#ffff0000(a) & b]";
    QTest::newRow("textcolor") << "\\textcolor{red}{x} y"
                               << "color#ffff0000(x) y";
    // The second switch opens a colour node nested inside the first, because each one runs to the
    // end of the group.
    QTest::newRow("colour by number") << "\\color{#00ff00}x\\color[HTML]{FF8000}y"
                                      << "color#ff00ff00(x color#ffff8000(y))";
    QTest::newRow("boxed") << "\\boxed{x=1}"
                           << "boxed(x = 1)";
    // \not with = or \in gives a ready-made sign; with \prec it appends U+0338 to the sign.
    QTest::newRow("not") << "a \\not= b \\not\\in C \\not\\prec d"
                         << "a ≠ b ∉ C ≺\u0338 d";
    // \iff and \implies each add space(5) on both sides of the arrow.
    QTest::newRow("iff and implies") << "p \\iff q \\implies r"
                                     << "p space(5) ⟺ space(5) q space(5) ⟹ space(5) r";
    QTest::newRow("dots") << "\\dots \\ldots \\cdots \\vdots \\ddots"
                          << "… … ⋯ ⋮ ⋱";
    // Escaped \% and bare % both give a % symbol.
    QTest::newRow("percent stays a sign") << "10\\% + 5%"
                                          << "1 0 % + 5 %";
}

// Same check as parses, over the construct rows.
void TestTexParser::constructs() {
    QFETCH(QString, tex);
    QFETCH(QString, tree);
    const tex::ParseResult result = tex::parse(tex);
    QVERIFY2(result.ok(), qPrintable(result.error->text()));
    QCOMPARE(dump(result.nodes), tree);
}

// Every operator name: set upright as one word, with limits under it in display style or not.
void TestTexParser::operatorNames_data() {
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("limits");
    // Names in beside expect Never, so their scripts sit beside them; names in under expect
    // Display.
    const QStringList beside = {"arccos", "arcsin", "arctan", "arg",  "cos", "cosh", "cot", "coth",
                                "csc",    "deg",    "dim",    "exp",  "hom", "ker",  "lg",  "ln",
                                "log",    "sec",    "sin",    "sinh", "tan", "tanh"};
    const QStringList under = {"det", "gcd", "inf", "lim", "max", "min", "Pr", "sup"};
    for (const QString& name : beside) {
        QTest::newRow(qPrintable(name)) << name << name << false;
    }
    for (const QString& name : under) {
        QTest::newRow(qPrintable(name)) << name << name << true;
    }
    // liminf and limsup print as two words joined by U+2009.
    QTest::newRow("liminf") << "liminf" << QStringLiteral("lim\u2009inf") << true;
    QTest::newRow("limsup") << "limsup" << QStringLiteral("lim\u2009sup") << true;
}

// Parses "\name x", so exactly two nodes are expected: the operator and the x. The bool column
// maps true to Display and false to Never.
void TestTexParser::operatorNames() {
    QFETCH(QString, name);
    QFETCH(QString, text);
    QFETCH(bool, limits);
    const tex::ParseResult result = tex::parse(QLatin1Char('\\') + name + QStringLiteral(" x"));
    QVERIFY2(result.ok(), qPrintable(result.error->text()));
    QCOMPARE(result.nodes.size(), std::size_t(2));
    const Node& op = result.nodes.front();
    QCOMPARE(op.kind, Node::Kind::Operator);
    QCOMPARE(op.atom, AtomType::Op);
    QCOMPARE(op.text, text);
    QCOMPARE(op.limits, limits ? Node::Limits::Display : Node::Limits::Never);
}

// The font commands: what each does to a letter (or digit) in its argument.
void TestTexParser::fontCommands_data() {
    QTest::addColumn<QString>("tex");
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("italic");
    QTest::addColumn<bool>("bold");
    QTest::addColumn<Node::Family>("family");
    using F = Node::Family;
    QTest::newRow("plain letter") << "{x}"
                                  << "x" << true << false << F::Text;
    QTest::newRow("mathrm") << "\\mathrm{x}"
                            << "x" << false << false << F::Text;
    // \mathrm leaves small Greek italic while making Latin letters upright.
    QTest::newRow("mathrm keeps small Greek italic") << "\\mathrm{\\alpha}"
                                                     << "α" << true << false << F::Text;
    QTest::newRow("mathbf") << "\\mathbf{x}"
                            << "x" << false << true << F::Text;
    QTest::newRow("mathbf digit") << "\\mathbf{1}"
                                  << "1" << false << true << F::Text;
    // \mathit makes capital Greek italic.
    QTest::newRow("mathit") << "\\mathit{\\Gamma}"
                            << "Γ" << true << false << F::Text;
    QTest::newRow("mathsf") << "\\mathsf{x}"
                            << "x" << false << false << F::Sans;
    QTest::newRow("mathtt") << "\\mathtt{x}"
                            << "x" << false << false << F::Mono;
    QTest::newRow("mathcal") << "\\mathcal{L}"
                             << "ℒ" << false << false << F::Math;
    // The expected text is built with fromUcs4 because its code point does not fit in one UTF-16
    // unit.
    QTest::newRow("mathcal outside the old letters")
        << "\\mathcal{A}" << QString::fromUcs4(U"\U0001D49C") << false << false << F::Math;
    QTest::newRow("mathbb") << "\\mathbb{R}"
                            << "ℝ" << false << false << F::Math;
    QTest::newRow("boldsymbol") << "\\boldsymbol{\\alpha}"
                                << "α" << true << true << F::Text;
    QTest::newRow("boldsymbol of a sign") << "\\boldsymbol{+}"
                                          << "+" << false << true << F::Text;
    // The innermost command wins, so the outer \mathbf's bold is dropped.
    QTest::newRow("innermost wins") << "\\mathbf{\\mathrm{x}}"
                                    << "x" << false << false << F::Text;
}

// Walks down through Group nodes, each of which must hold exactly one child, to the lone symbol;
// "{x}" and the font commands wrap the letter in such groups.
void TestTexParser::fontCommands() {
    QFETCH(QString, tex);
    QFETCH(QString, text);
    QFETCH(bool, italic);
    QFETCH(bool, bold);
    QFETCH(Node::Family, family);
    const tex::ParseResult result = tex::parse(tex);
    QVERIFY2(result.ok(), qPrintable(result.error->text()));
    const Node* n = &result.nodes.front();
    while (n->kind == Node::Kind::Group) {
        QCOMPARE(n->body.size(), std::size_t(1));
        n = &n->body.front();
    }
    QCOMPARE(n->kind, Node::Kind::Symbol);
    QCOMPARE(n->text, text);
    QCOMPARE(n->italic, italic);
    QCOMPARE(n->bold, bold);
    QCOMPARE(n->family, family);
}

// Each row expects a single Text node with the given words and style flags.
void TestTexParser::textCommands_data() {
    QTest::addColumn<QString>("tex");
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("italic");
    QTest::addColumn<bool>("bold");
    QTest::newRow("text") << "\\text{a b}"
                          << "a b" << false << false;
    QTest::newRow("textrm") << "\\textrm{m}"
                            << "m" << false << false;
    QTest::newRow("textbf") << "\\textbf{Pasal 1}"
                            << "Pasal 1" << false << true;
    QTest::newRow("textit") << "\\textit{et al.}"
                            << "et al." << true << false;
    // A nested \text inside \textbf merges into one Text node "a b" and keeps the bold.
    QTest::newRow("text in textbf") << "\\textbf{a \\text{b}}"
                                    << "a b" << false << true;
}

// Requires exactly one Text node, so adjoining pieces of text must be merged into it.
void TestTexParser::textCommands() {
    QFETCH(QString, tex);
    QFETCH(QString, text);
    QFETCH(bool, italic);
    QFETCH(bool, bold);
    const tex::ParseResult result = tex::parse(tex);
    QVERIFY2(result.ok(), qPrintable(result.error->text()));
    QCOMPARE(result.nodes.size(), std::size_t(1));
    QCOMPARE(result.nodes.front().kind, Node::Kind::Text);
    QCOMPARE(result.nodes.front().text, text);
    QCOMPARE(result.nodes.front().italic, italic);
    QCOMPARE(result.nodes.front().bold, bold);
}

// The symbols: each command's sign and its class.
void TestTexParser::symbols_data() {
    QTest::addColumn<QString>("tex");
    QTest::addColumn<QString>("signs");
    QTest::addColumn<QString>("classes");
    // The expected classes are built with repeated and trimmed to drop the final blank; the count
    // must equal the number of commands.
    QTest::newRow("small Greek")
        << "\\alpha\\beta\\gamma\\delta\\epsilon\\zeta\\eta\\theta\\iota\\kappa\\lambda\\mu\\nu"
           "\\xi\\omicron\\pi\\rho\\sigma\\tau\\upsilon\\phi\\chi\\psi\\omega"
        << "α β γ δ ϵ ζ η θ ι κ λ μ ν ξ ο π ρ σ τ υ ϕ χ ψ ω"
        << QString("Ord ").repeated(24).trimmed();
    QTest::newRow("Greek variants")
        << "\\varepsilon\\vartheta\\varpi\\varrho\\varsigma\\varphi\\varkappa\\digamma"
        << "ε ϑ ϖ ϱ ς φ ϰ ϝ" << QString("Ord ").repeated(8).trimmed();
    QTest::newRow("capital Greek")
        << "\\Gamma\\Delta\\Theta\\Lambda\\Xi\\Pi\\Sigma\\Upsilon\\Phi\\Psi\\Omega\\Alpha\\Beta"
        << "Γ Δ Θ Λ Ξ Π Σ Υ Φ Ψ Ω Α Β" << QString("Ord ").repeated(13).trimmed();
    QTest::newRow("italic capital Greek") << "\\varGamma\\varOmega"
                                          << "Γ Ω"
                                          << "Ord Ord";
    QTest::newRow("relations")
        << "\\le\\leq\\ge\\geq\\ne\\neq\\approx\\equiv\\sim\\in\\notin\\subset\\supset"
           "\\subseteq\\supseteq\\mid\\lt\\gt\\simeq\\cong\\propto\\perp\\parallel"
        << "≤ ≤ ≥ ≥ ≠ ≠ ≈ ≡ ∼ ∈ ∉ ⊂ ⊃ ⊆ ⊇ ∣ < > ≃ ≅ ∝ ⊥ ∥"
        << QString("Rel ").repeated(23).trimmed();
    QTest::newRow("arrows")
        << "\\to\\rightarrow\\leftarrow\\gets\\leftrightarrow\\Rightarrow\\Leftarrow"
           "\\Leftrightarrow\\longrightarrow\\Longrightarrow\\mapsto\\uparrow\\downarrow"
        << "→ → ← ← ↔ ⇒ ⇐ ⇔ ⟶ ⟹ ↦ ↑ ↓" << QString("Rel ").repeated(13).trimmed();
    // The letters at both ends are Ord, and every operator between them stays Bin even next to
    // another operator.
    QTest::newRow("binary operators")
        << "a\\pm\\mp\\cdot\\circ\\div\\times\\cup\\cap\\ast\\star\\bullet\\oplus\\otimes"
           "\\setminus\\vee\\wedge b"
        << "a ± ∓ ⋅ ∘ ÷ × ∪ ∩ ∗ ⋆ ∙ ⊕ ⊗ ∖ ∨ ∧ b"
        << "Ord " + QString("Bin ").repeated(16) + "Ord";
    QTest::newRow("ordinary symbols")
        << "\\infty\\partial\\nabla\\forall\\exists\\neg\\emptyset\\aleph\\hbar\\ell\\angle"
           "\\prime\\Re\\Im"
        << "∞ ∂ ∇ ∀ ∃ ¬ ∅ ℵ ℏ ℓ ∠ ′ ℜ ℑ" << QString("Ord ").repeated(14).trimmed();
    // \vdots is Ord while the other dots are Inner.
    QTest::newRow("dots") << "\\dots\\ldots\\cdots\\vdots\\ddots"
                          << "… … ⋯ ⋮ ⋱"
                          << "Inner Inner Inner Ord Inner";
    // \{ and \} act as Open and Close, while \| stays Ord.
    QTest::newRow("delimiters") << "\\langle\\rangle\\lfloor\\rfloor\\lceil\\rceil\\{\\}\\|"
                                << "⟨ ⟩ ⌊ ⌋ ⌈ ⌉ { } ‖"
                                << "Open Close Open Close Open Close Open Close Ord";
}

// Every node must be a flat Symbol; the signs and class names are collected in order and compared
// as blank-joined strings.
void TestTexParser::symbols() {
    QFETCH(QString, tex);
    QFETCH(QString, signs);
    QFETCH(QString, classes);
    const tex::ParseResult result = tex::parse(tex);
    QVERIFY2(result.ok(), qPrintable(result.error->text()));
    QStringList texts;
    QStringList names;
    for (const Node& n : result.nodes) {
        QCOMPARE(n.kind, Node::Kind::Symbol);
        texts << n.text;
        names << atomName(n.atom);
    }
    QCOMPARE(texts.join(QLatin1Char(' ')), signs);
    QCOMPARE(names.join(QLatin1Char(' ')), classes);
}

// QTEST_APPLESS_MAIN runs the slots without creating an application object; the moc include
// provides the Q_OBJECT code for a class declared in this .cpp.
QTEST_APPLESS_MAIN(TestTexParser)
#include "tst_tex_parser.moc"
