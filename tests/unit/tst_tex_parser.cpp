#include "platform/tex/tex_parser.h"

#include <QtTest>

#include <functional>

using tex::AtomType;
using tex::ErrorKind;
using tex::Node;
using tex::NodeList;

namespace {

QString dump(const NodeList& list);

// A compact picture of a node tree: symbols as drawn, text"...", {group}, frac(num;den),
// scripts(nucleus;sup;sub) with "-" for a missing script, left( ... right), space(mu).
QString dump(const Node& n) {
    switch (n.kind) {
    case Node::Kind::Symbol:
        return n.text;
    case Node::Kind::Text:
        return QStringLiteral("text\"%1\"").arg(n.text);
    case Node::Kind::Group:
        return QStringLiteral("{%1}").arg(dump(n.body));
    case Node::Kind::Fraction:
        return QStringLiteral("frac(%1;%2)").arg(dump(n.upper), dump(n.lower));
    case Node::Kind::Scripts:
        return QStringLiteral("scripts(%1;%2;%3)")
            .arg(dump(n.body), n.hasUpper ? dump(n.upper) : QStringLiteral("-"),
                 n.hasLower ? dump(n.lower) : QStringLiteral("-"));
    case Node::Kind::LeftRight:
        return QStringLiteral("left%1 %2 right%3").arg(QChar(n.open), dump(n.body), QChar(n.close));
    case Node::Kind::Space:
        return QStringLiteral("space(%1)").arg(n.mu);
    }
    return QString();
}

QString dump(const NodeList& list) {
    QStringList parts;
    for (const Node& n : list) {
        parts << dump(n);
    }
    return parts.join(QLatin1Char(' '));
}

QString atomName(AtomType t) {
    static const char* const names[] = {"Ord",  "Op",    "Bin",   "Rel",
                                        "Open", "Close", "Punct", "Inner"};
    return QString::fromLatin1(names[int(t)]);
}

QString repeated(const QString& s, int n) {
    return s.repeated(n);
}

} // namespace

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
};

void TestTexParser::parses_data() {
    QTest::addColumn<QString>("tex");
    QTest::addColumn<QString>("tree");
    // What the ASCII-math conversion writes.
    QTest::newRow("fraction") << "\\frac{a+b}{c-d}"
                              << "frac(a + b;c − d)";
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
    QTest::newRow("subscript single token") << "x_12"
                                            << "scripts(x;-;1) 2";
    QTest::newRow("upright words and times") << "\\text{UM} \\times 2"
                                             << "text\"UM\" × 2";
    QTest::newRow("not a whole word") << "UMR"
                                      << "U M R";
    QTest::newRow("text keeps its blank") << "\\text{Batas atas}"
                                          << "text\"Batas atas\"";
    QTest::newRow("stretchy brackets") << "\\left[a+b\\right]"
                                       << "left[ a + b right]";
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
    QTest::newRow("both scripts, other order") << "x_3^2"
                                               << "scripts(x;2;3)";
    QTest::newRow("empty superscript") << "x^{}"
                                       << "scripts(x;;-)";
    QTest::newRow("script without nucleus") << "^2"
                                            << "scripts(;2;-)";
    QTest::newRow("single-token arguments") << "\\frac12"
                                            << "frac(1;2)";
    QTest::newRow("symbol arguments") << "\\frac\\alpha\\beta"
                                      << "frac(α;β)";
    QTest::newRow("blanks before arguments") << "\\frac {a} {b} ^ {2}"
                                             << "scripts(frac(a;b);2;-)";
    QTest::newRow("null delimiter") << "\\left( \\frac{a}{b} \\right."
                                    << "left( frac(a;b) right.";
    QTest::newRow("brace delimiters") << "\\left\\{ x \\right\\}"
                                      << "left{ x right}";
    QTest::newRow("groups") << "{a}{}"
                            << "{a} {}";
    QTest::newRow("spaces") << "a \\, b \\quad c\\!d~e"
                            << "a space(3) b space(18) c space(-3) d space(6) e";
    QTest::newRow("text collapses blanks") << "\\text{ a  \t b }"
                                           << "text\" a b \"";
    QTest::newRow("text of one token") << "\\text a b"
                                       << "text\"a\" b";
    QTest::newRow("text escapes") << "\\text{a\\ b\\%\\{\\}}"
                                  << "text\"a b%{}\"";
    QTest::newRow("percent is a sign") << "10%"
                                       << "1 0 %";
    QTest::newRow("symbol commands") << "\\alpha \\Delta \\leq \\infty"
                                     << "α Δ ≤ ∞";
    QTest::newRow("prime") << "x'"
                           << "x ′";
    QTest::newRow("escaped specials") << "\\% \\& \\# \\$ \\_"
                                      << "% & # $ _";
    QTest::newRow("empty") << ""
                           << "";
    QTest::newRow("blank") << "  \t "
                           << "";
    QTest::newRow("non-Latin text") << "\\text{é} ≤ 5"
                                    << "text\"é\" ≤ 5";
    QTest::newRow("a character outside the BMP")
        << QString::fromUtf8("x\xF0\x9D\x91\xA5") << QString::fromUtf8("x \xF0\x9D\x91\xA5");
    QTest::newRow("regulation formula")
        << "\\text{UM}_{t+1} = \\text{UM}_{t} + \\left[\\text{UM}_{t} \\times "
           "\\frac{\\text{Inflasi}_{t} + \\text{PE}_{t}}{100}\\right]"
        << "scripts(text\"UM\";-;t + 1) = scripts(text\"UM\";-;t) + left[ scripts(text\"UM\";-;t) "
           "× "
           "frac(scripts(text\"Inflasi\";-;t) + scripts(text\"PE\";-;t);1 0 0) right]";
}

void TestTexParser::parses() {
    QFETCH(QString, tex);
    QFETCH(QString, tree);
    const tex::ParseResult result = tex::parse(tex);
    QVERIFY2(result.ok(), qPrintable(result.error->text()));
    QCOMPARE(dump(result.nodes), tree);
}

void TestTexParser::symbolClasses_data() {
    QTest::addColumn<QString>("tex");
    QTest::addColumn<QString>("classes");
    QTest::addColumn<QString>("italic");
    QTest::newRow("letters italic, digits upright") << "ax2"
                                                    << "Ord Ord Ord"
                                                    << "110";
    QTest::newRow("operators and relations")
        << "a+b-c*d=e<f>g:h"
        << "Ord Bin Ord Bin Ord Bin Ord Rel Ord Rel Ord Rel Ord Rel Ord"
        << "101010101010101";
    QTest::newRow("punctuation and fences") << "(a,b;c]!"
                                            << "Open Ord Punct Ord Punct Ord Close Close"
                                            << "01010100";
    QTest::newRow("decimal comma is part of the number") << "0,10+1, 2"
                                                         << "Ord Ord Ord Ord Bin Ord Punct Ord"
                                                         << "00000000";
    QTest::newRow("command symbols") << "\\times\\cdot\\pm\\leq\\neq\\to\\alpha\\Omega\\infty"
                                     << "Bin Bin Bin Rel Rel Rel Ord Ord Ord"
                                     << "000000100";
    QTest::newRow("Unicode operators") << "×≤"
                                       << "Bin Rel"
                                       << "00";
}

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
    QTest::newRow("unsupported command") << "\\sqrt{2}" << ErrorKind::UnknownCommand << 0;
    QTest::newRow("line break") << "a \\\\ b" << ErrorKind::UnknownCommand << 2;
    QTest::newRow("math command in text") << "\\text{\\times}" << ErrorKind::UnknownCommand << 6;
    QTest::newRow("stray close brace") << "a}" << ErrorKind::UnbalancedBraces << 1;
    QTest::newRow("open brace never closed") << "{a" << ErrorKind::UnbalancedBraces << 0;
    QTest::newRow("argument never closed") << "\\frac{a}{b" << ErrorKind::UnbalancedBraces << 8;
    QTest::newRow("text never closed") << "\\text{UM" << ErrorKind::UnbalancedBraces << 5;
    QTest::newRow("brace closed outside its \\left")
        << "\\left[ {a \\right]" << ErrorKind::UnbalancedBraces << 7;
    QTest::newRow("stray brace in \\left") << "\\left[ a }" << ErrorKind::UnbalancedBraces << 9;
    QTest::newRow("\\left without \\right") << "\\left[ a" << ErrorKind::UnbalancedLeftRight << 0;
    QTest::newRow("\\right without \\left") << "a \\right]" << ErrorKind::UnbalancedLeftRight << 2;
    QTest::newRow("\\left closed by a brace")
        << "{\\left[ a}" << ErrorKind::UnbalancedLeftRight << 1;
    QTest::newRow("fraction missing its denominator")
        << "\\frac{a}" << ErrorKind::MissingArgument << 8;
    QTest::newRow("fraction at the end") << "\\frac" << ErrorKind::MissingArgument << 5;
    QTest::newRow("superscript at the end") << "x^" << ErrorKind::MissingArgument << 2;
    QTest::newRow("subscript before a brace") << "{x_}" << ErrorKind::MissingArgument << 3;
    QTest::newRow("script sign as argument") << "x^_2" << ErrorKind::MissingArgument << 2;
    QTest::newRow("text at the end") << "\\text" << ErrorKind::MissingArgument << 5;
    QTest::newRow("command with arguments as argument")
        << "x^\\frac{1}{2}" << ErrorKind::MissingArgument << 2;
    QTest::newRow("double superscript") << "x^2^3" << ErrorKind::DoubleSuperscript << 3;
    QTest::newRow("double superscript after both")
        << "x^{2}_1^3" << ErrorKind::DoubleSuperscript << 7;
    QTest::newRow("double subscript") << "x_1 _2" << ErrorKind::DoubleSubscript << 4;
    QTest::newRow("no delimiter after \\left")
        << "\\left a \\right]" << ErrorKind::BadDelimiter << 6;
    QTest::newRow("no delimiter after \\right")
        << "\\left[ a \\right" << ErrorKind::BadDelimiter << 15;
    QTest::newRow("alignment sign") << "a & b" << ErrorKind::UnexpectedCharacter << 2;
    QTest::newRow("math shift") << "\\$5 $" << ErrorKind::UnexpectedCharacter << 4;
    QTest::newRow("script sign in text") << "\\text{a^b}" << ErrorKind::UnexpectedCharacter << 7;
    QTest::newRow("backslash at the end") << "a\\" << ErrorKind::UnexpectedCharacter << 1;
    QTest::newRow("control character")
        << QString::fromLatin1("a\x01") << ErrorKind::UnexpectedCharacter << 1;
    QTest::newRow("lone surrogate")
        << (QStringLiteral("ab") + QChar(0xD800)) << ErrorKind::UnexpectedCharacter << 2;
    QTest::newRow("first fault wins") << "x^2^3 \\timesb" << ErrorKind::DoubleSuperscript << 3;
}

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
             return repeated("\\text ", n) + "a";
         }},
        {"text groups",
         [](int n) {
             return "\\text{" + repeated("{", n - 1) + "a" + repeated("}", n);
         }},
    };
    for (const auto& [name, build] : shapes) {
        QTest::addRow("%s, %d levels", name, tex::maxDepth) << build(tex::maxDepth) << true;
        QTest::addRow("%s, %d levels", name, tex::maxDepth + 1)
            << build(tex::maxDepth + 1) << false;
        QTest::addRow("%s, 100000 levels", name) << build(100000) << false;
    }
    QTest::newRow("100000 open braces") << repeated("{", 100000) << false;
}

void TestTexParser::nestingDepth() {
    QFETCH(QString, tex);
    QFETCH(bool, ok);
    const tex::ParseResult result = tex::parse(tex);
    QCOMPARE(result.ok(), ok);
    if (!ok) {
        QCOMPARE(tex::errorKindName(result.error->kind), tex::errorKindName(ErrorKind::TooDeep));
    }
}

void TestTexParser::errorText() {
    const tex::ParseResult result = tex::parse(QStringLiteral("2 \\timesb 3"));
    QVERIFY(!result.ok());
    QCOMPARE(result.error->text(), QStringLiteral("Unknown command \\timesb at position 2"));
}

QTEST_APPLESS_MAIN(TestTexParser)
#include "tst_tex_parser.moc"
