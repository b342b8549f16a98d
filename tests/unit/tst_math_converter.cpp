/*
 * Checks the ASCIIMath-to-TeX converter in three ways: against a table of input and expected
 * output, for the single debug line each call writes, and for results from several threads at
 * once. convert_data feeds rows to convert, which compares the result of one call.
 * writesOneDebugLine captures the log around one call. concurrentUse switches debug logging off,
 * gets the expected results from serial calls, then compares them with a run on a thread pool.
 */
#include "test_support.h"
#include "utils/math_converter.h"

#include <QtConcurrent>
#include <QtTest>

using namespace Qt::StringLiterals;

class TestMathConverter : public QObject {
    Q_OBJECT
private slots:
    void convert_data();
    void convert();
    void writesOneDebugLine();
    void concurrentUse();
};

void TestMathConverter::convert_data() {
    QTest::addColumn<QString>("ascii");
    QTest::addColumn<QString>("tex");
    QTest::newRow("fraction") << u"(a+b)/(c-d)"_s << u"\\frac{a+b}{c-d}"_s;
    QTest::newRow("fraction with blanks") << u"(a+b) / (c-d)"_s << u"\\frac{a+b}{c-d}"_s;
    QTest::newRow("fraction with no-break spaces") << u"(a)\u00A0/\u2003(b)"_s << u"\\frac{a}{b}"_s;
    // The inner (a)/(b) inside the left group is converted too, so the fractions nest.
    QTest::newRow("nested fraction first") << u"((a)/(b))/(c)"_s << u"\\frac{\\frac{a}{b}}{c}"_s;
    // Parentheses inside a group survive; only the outer pair around each side of the slash is
    // dropped.
    QTest::newRow("nested groups") << u"((a+b)*c)/(d)"_s << u"\\frac{(a+b)*c}{d}"_s;
    QTest::newRow("bare slash stays") << u"a/b"_s << u"a/b"_s;
    // After a slash that lacks a parenthesised group on both sides, later group fractions are left
    // unchanged, so only the first (a)/(b) becomes \frac.
    QTest::newRow("bare slash stops the rest")
        << u"(a)/(b) + x/y + (c)/(d)"_s << u"\\frac{a}{b} + x/y + (c)/(d)"_s;
    QTest::newRow("right side not a group") << u"(a)/b"_s << u"(a)/b"_s;
    QTest::newRow("unbalanced left") << u"a)/(b)"_s << u"a)/(b)"_s;
    QTest::newRow("unbalanced right") << u"(a)/(b"_s << u"(a)/(b"_s;
    QTest::newRow("slash at the start") << u"/(b)"_s << u"/(b)"_s;
    QTest::newRow("subscript group") << u"x_(i+1)"_s << u"x_{i+1}"_s;
    QTest::newRow("subscript double parentheses") << u"x_((n))"_s << u"x_{n}"_s;
    QTest::newRow("subscript spaced") << u"x_( n )"_s << u"x_{ n }"_s;
    QTest::newRow("subscript single") << u"x_1"_s << u"x_{1}"_s;
    // Without parentheses only a single character is wrapped; here another character follows the
    // 1, so nothing changes.
    QTest::newRow("subscript needs a boundary") << u"x_12"_s << u"x_12"_s;
    // Whole upright words such as UM go into \text{}, and "xx" becomes \times.
    QTest::newRow("upright words") << u"UM xx 2"_s << u"\\text{UM} \\times 2"_s;
    QTest::newRow("word must be whole") << u"UMR"_s << u"UMR"_s;
    QTest::newRow("escaped blank in a word") << u"Batas\\ atas"_s << u"\\text{Batas atas}"_s;
    QTest::newRow("escaped blank elsewhere") << u"a\\ b"_s << u"a b"_s;
    // "_" is a word character, so a subscripted word is no whole word.
    QTest::newRow("subscripted word stays") << u"UM_(t) PE"_s << u"UM_{t} \\text{PE}"_s;
    QTest::newRow("words are case sensitive") << u"um pe inflasi max"_s << u"um pe inflasi max"_s;
    QTest::newRow("brackets") << u"[a+b]"_s << u"\\left[a+b\\right]"_s;
    QTest::newRow("lone bracket stays") << u"[a"_s << u"[a"_s;
    QTest::newRow("single backtick stays") << u"`"_s << u"`"_s;
    QTest::newRow("backticks dropped") << u" `x` "_s << u"x"_s;
    QTest::newRow("empty between backticks") << u"``"_s << u""_s;
    // TeX input is not recognised: the word inside \text is wrapped a second time, so output must
    // not be fed back in.
    QTest::newRow("already TeX goes through again") << u"\\text{UM}"_s << u"\\text{\\text{UM}}"_s;
    QTest::newRow("wage formula")
        << u"`UM_(t+1) = UM_(t) + (Max(PE_(t), Inflasi_(t)) xx UM_(t))`"_s
        << u"UM_{t+1} = UM_{t} + (\\text{Max}(PE_{t}, Inflasi_{t}) \\times UM_{t})"_s;
    // The escaped blank joins "Batas atas" into one upright word, and the blank before UM ends up
    // inside its braces.
    QTest::newRow("upper limit formula")
        << u"Batas\\ atas UM_(t) = ((RR_(t) xx ART_(t)))/(MK_(t))"_s
        << u"\\text{Batas atas } UM_{t} = \\frac{(RR_{t} \\times ART_{t})}{MK_{t}}"_s;
    QTest::newRow("upright word before a word keeps its blank")
        << u"Inflasi dan PE"_s << u"\\text{Inflasi } dan \\text{PE}"_s;
    // A null QString in gives an equal null QString out.
    QTest::newRow("empty") << QString() << QString();
}

void TestMathConverter::convert() {
    QFETCH(QString, ascii);
    QFETCH(QString, tex);
    QCOMPARE(MathConverter::convertAsciiMathToTex(ascii), tex);
}

void TestMathConverter::writesOneDebugLine() {
    test_support::LogCapture log;
    MathConverter::convertAsciiMathToTex(u" `a xx b` "_s);
    // Exactly one line per call, quoting the raw input with its backticks and blanks, and then the
    // converted result.
    QCOMPARE(log.lines(),
             QStringList{
                 u"MathConverter: Converted ASCIIMath \" `a xx b` \" to LaTeX \"a \\times b\""_s});
}

void TestMathConverter::concurrentUse() {
    // Thousands of debug lines would only hide the result.
    QLoggingCategory::setFilterRules(u"kavorind.debug=false"_s);
    // The guard restores the filter rules even when a failing QCOMPARE returns early, so later
    // tests log again.
    const auto restore = qScopeGuard([] { QLoggingCategory::setFilterRules(QString()); });
    QStringList inputs;
    for (int i = 0; i < 2000; ++i)
        inputs.append(u"(UM xx %1)/(PE_(%2))"_s.arg(i).arg(i + 1));
    QStringList expected;
    for (const QString& s : inputs)
        expected.append(MathConverter::convertAsciiMathToTex(s));
    QThreadPool pool;
    pool.setMaxThreadCount(8);
    // blockingMapped keeps the input order, so the lists compare element by element while up to
    // eight threads call the converter.
    QCOMPARE(QtConcurrent::blockingMapped(&pool, inputs, &MathConverter::convertAsciiMathToTex),
             expected);
    // Row 3 traced: UM becomes \text{UM}, xx becomes \times, PE_(4) becomes PE_{4}, and the two
    // groups around the slash become \frac.
    QCOMPARE(expected.at(3), u"\\frac{\\text{UM} \\times 3}{PE_{4}}"_s);
}

QTEST_GUILESS_MAIN(TestMathConverter)
#include "tst_math_converter.moc"
