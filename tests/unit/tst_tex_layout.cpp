#include "platform/tex/tex_formula_item.h"
#include "platform/tex/tex_layout.h"
#include "platform/tex/tex_painter.h"

#include <QImage>
#include <QPainter>
#include <QSignalSpy>
#include <QtTest>

#include <cmath>

using tex::Box;

namespace {

const tex::Font font14{QStringLiteral("DejaVu Sans"), 14, false, false};

tex::Layout layoutOf(const QString& text, const tex::Font& font = font14) {
    const tex::ParseResult parsed = tex::parse(text);
    if (!parsed.ok()) {
        qFatal("cannot parse %s: %s", qPrintable(text), qPrintable(parsed.error->text()));
    }
    return tex::layout(parsed.nodes, font);
}

double widthOf(const QString& text, const tex::Font& font = font14) {
    return layoutOf(text, font).box.width;
}

double extentOf(const Box& b) {
    return b.height + b.depth;
}

// A box with its origin in the formula's coordinates.
struct Placed {
    const Box* box;
    double x;
    double y;
};

void collect(const Box& b, double x, double y, QList<Placed>& out) {
    out.append({&b, x, y});
    for (const Box& child : b.children) {
        collect(child, x + child.x, y + child.y, out);
    }
}

QList<Placed> boxes(const tex::Layout& layout) {
    QList<Placed> out;
    collect(layout.box, 0, 0, out);
    return out;
}

Placed find(const tex::Layout& layout, Box::Kind kind, const QString& text = QString()) {
    for (const Placed& p : boxes(layout)) {
        if (p.box->kind == kind && (text.isNull() || p.box->text == text)) {
            return p;
        }
    }
    qFatal("no such box: %s", qPrintable(text));
    return {};
}

int pixelSizeOf(const tex::Layout& layout, const Placed& glyph) {
    return layout.faces[glyph.box->face].pixelSize();
}

// The bounding rectangle of the pixels with any ink, and how many pixels lie outside `allowed`.
QRect inkRect(const QImage& image, const QRect& allowed, int* outside) {
    QRect bounds;
    *outside = 0;
    for (int y = 0; y < image.height(); ++y) {
        const QRgb* line = reinterpret_cast<const QRgb*>(image.constScanLine(y));
        for (int x = 0; x < image.width(); ++x) {
            if (qAlpha(line[x]) > 0) {
                bounds |= QRect(x, y, 1, 1);
                if (!allowed.contains(x, y)) {
                    ++*outside;
                }
            }
        }
    }
    return bounds;
}

QImage paintAt(const tex::Layout& layout, double ratio, QPointF topLeft, QSize logicalSize) {
    QImage image(logicalSize * ratio, QImage::Format_ARGB32_Premultiplied);
    image.setDevicePixelRatio(ratio);
    image.fill(Qt::transparent);
    QPainter painter(&image);
    tex::paint(painter, layout, topLeft, Qt::black);
    painter.end();
    return image;
}

} // namespace

class TestTexLayout : public QObject {
    Q_OBJECT
private slots:
    void fractionIsTallerThanItsParts_data();
    void fractionIsTallerThanItsParts();
    void scriptsShiftAndShrink();
    void stylesNestDown();
    void bracketGrowsWithContent();
    void widthsAddUp_data();
    void widthsAddUp();
    void atomSpacing_data();
    void atomSpacing();
    void scriptStylesDropMediumSpace();
    void blanks_data();
    void blanks();
    void faces();
    void measureMatchesLayout();
    void measureReportsErrors();
    void deepFormulaLaysOut();
    void inkStaysInTheBox_data();
    void inkStaysInTheBox();
    void pixelRatioTwoDoublesThePixels();
    void item();
    void itemReportsErrors();
};

void TestTexLayout::fractionIsTallerThanItsParts_data() {
    QTest::addColumn<double>("size");
    QTest::newRow("14 px") << 14.0;
    QTest::newRow("24 px") << 24.0;
}

void TestTexLayout::fractionIsTallerThanItsParts() {
    QFETCH(double, size);
    const tex::Font font{QStringLiteral("DejaVu Sans"), size, false, false};
    const tex::Layout fraction = layoutOf("\\frac{a}{b}", font);
    const tex::Layout a = layoutOf("a", font);
    const tex::Layout b = layoutOf("b", font);
    QVERIFY(extentOf(fraction.box) > extentOf(a.box) + extentOf(b.box));

    // The rule lies on the math axis, above the baseline; the numerator clears it above and
    // the denominator below.
    const Placed rule = find(fraction, Box::Kind::Rule);
    QVERIFY(-rule.y > 0.15 * size && -rule.y < 0.4 * size);
    const Placed num = find(fraction, Box::Kind::Glyphs, "a");
    const Placed den = find(fraction, Box::Kind::Glyphs, "b");
    QVERIFY(num.y + num.box->depth < rule.y - rule.box->height);
    QVERIFY(den.y - den.box->height > rule.y + rule.box->depth);
    // Display style: the parts keep the full size.
    QCOMPARE(pixelSizeOf(fraction, num), int(size));
    QCOMPARE(pixelSizeOf(fraction, den), int(size));
    // The rule spans the wider part.
    QVERIFY(rule.box->width >= std::max(num.box->width, den.box->width));
}

void TestTexLayout::scriptsShiftAndShrink() {
    const tex::Layout x = layoutOf("x");
    const tex::Layout sup = layoutOf("x^{2}");
    const tex::Layout sub = layoutOf("x_{2}");
    const Placed raised = find(sup, Box::Kind::Glyphs, "2");
    const Placed lowered = find(sub, Box::Kind::Glyphs, "2");
    QVERIFY(raised.y < -0.3 * 14);
    QVERIFY(lowered.y > 0);
    QVERIFY(pixelSizeOf(sup, raised) < 14);
    QCOMPARE(pixelSizeOf(sup, raised), pixelSizeOf(sub, lowered));
    QVERIFY(sup.box.height > x.box.height);
    QVERIFY(sub.box.depth > x.box.depth);
    // Both at once: the superscript stays above the subscript.
    const tex::Layout both = layoutOf("x^{2}_{3}");
    const Placed two = find(both, Box::Kind::Glyphs, "2");
    const Placed three = find(both, Box::Kind::Glyphs, "3");
    QVERIFY(two.y + two.box->depth < three.y - three.box->height);
}

void TestTexLayout::stylesNestDown() {
    // Scripts of scripts are smaller again; a fraction in a script sets its parts smaller still.
    const tex::Layout nested = layoutOf("x^{y^{z}}");
    const int y = pixelSizeOf(nested, find(nested, Box::Kind::Glyphs, "y"));
    const int z = pixelSizeOf(nested, find(nested, Box::Kind::Glyphs, "z"));
    QVERIFY(y < 14);
    QVERIFY(z < y);
    const tex::Layout fraction = layoutOf("x^{\\frac{1}{2}}");
    QCOMPARE(pixelSizeOf(fraction, find(fraction, Box::Kind::Glyphs, "1")), z);
    // A fraction in a fraction: the inner parts drop to script size.
    const tex::Layout inner = layoutOf("\\frac{\\frac{a}{b}}{c}");
    QCOMPARE(pixelSizeOf(inner, find(inner, Box::Kind::Glyphs, "a")), y);
    QCOMPARE(pixelSizeOf(inner, find(inner, Box::Kind::Glyphs, "c")), 14);
}

void TestTexLayout::bracketGrowsWithContent() {
    const tex::Layout plain = layoutOf("\\left[x\\right]");
    const tex::Layout tall = layoutOf("\\left[\\frac{a}{b}\\right]");
    const tex::Layout taller = layoutOf("\\left[\\frac{\\frac{a}{b}}{\\frac{c}{d}}\\right]");
    const Box& small = *find(plain, Box::Kind::Delimiter).box;
    const Box& big = *find(tall, Box::Kind::Delimiter).box;
    const Box& bigger = *find(taller, Box::Kind::Delimiter).box;
    QVERIFY(extentOf(small) >= extentOf(*find(plain, Box::Kind::Glyphs, "x").box));
    QVERIFY(extentOf(big) > 1.5 * extentOf(small));
    QVERIFY(extentOf(bigger) > extentOf(big));
    // The bracket covers the fraction (TeX lets it fall short by at most a tenth).
    const Box& fraction = tall.box.children.front().children[1];
    QVERIFY(extentOf(big) >= 0.9 * extentOf(fraction));
    QCOMPARE(big.delimiter, u'[');
    QCOMPARE(tall.box.children.front().children.back().delimiter, u']');
}

void TestTexLayout::widthsAddUp_data() {
    QTest::addColumn<QString>("whole");
    QTest::addColumn<QStringList>("parts");
    QTest::newRow("letters") << "ab" << QStringList{"a", "b"};
    QTest::newRow("digits") << "12" << QStringList{"1", "2"};
    QTest::newRow("texts") << "\\text{UM}\\text{PE}" << QStringList{"\\text{UM}", "\\text{PE}"};
    QTest::newRow("group and symbol") << "{ab}c" << QStringList{"a", "b", "c"};
    QTest::newRow("fraction and letter")
        << "(\\frac{a}{b})" << QStringList{"(", "\\frac{a}{b}", ")"};
}

void TestTexLayout::widthsAddUp() {
    QFETCH(QString, whole);
    QFETCH(QStringList, parts);
    double sum = 0;
    for (const QString& part : parts) {
        sum += widthOf(part);
    }
    QVERIFY(std::abs(widthOf(whole) - sum) < 1e-9);
}

void TestTexLayout::atomSpacing_data() {
    QTest::addColumn<QString>("whole");
    QTest::addColumn<QStringList>("parts");
    QTest::addColumn<double>("mu"); // space added between the parts, in 1/18 em
    QTest::newRow("binary operator: medium on each side")
        << "a+b" << QStringList{"a", "+", "b"} << 8.0;
    QTest::newRow("relation: thick on each side") << "a=b" << QStringList{"a", "=", "b"} << 10.0;
    QTest::newRow("times between texts")
        << "\\text{UM}\\times2" << QStringList{"\\text{UM}", "\\times", "2"} << 8.0;
    QTest::newRow("punctuation: thin after") << "a,b" << QStringList{"a", ",", "b"} << 3.0;
    QTest::newRow("leading minus is ordinary") << "-a" << QStringList{"-", "a"} << 0.0;
    QTest::newRow("operator before a relation is ordinary")
        << "a+=b" << QStringList{"a", "+", "=", "b"} << 10.0;
    QTest::newRow("operator after an opening is ordinary")
        << "(-a)" << QStringList{"(", "-", "a", ")"} << 0.0;
    QTest::newRow("fraction: thin next to an ordinary")
        << "a\\frac{1}{2}" << QStringList{"a", "\\frac{1}{2}"} << 3.0;
    QTest::newRow("fraction and operator")
        << "\\frac{1}{2}+c" << QStringList{"\\frac{1}{2}", "+", "c"} << 8.0;
    QTest::newRow("explicit thin space") << "a\\,b" << QStringList{"a", "b"} << 3.0;
    QTest::newRow("explicit quad") << "a\\quad b" << QStringList{"a", "b"} << 18.0;
}

void TestTexLayout::atomSpacing() {
    QFETCH(QString, whole);
    QFETCH(QStringList, parts);
    QFETCH(double, mu);
    double sum = 0;
    for (const QString& part : parts) {
        sum += widthOf(part);
    }
    QVERIFY(std::abs(widthOf(whole) - sum - mu * 14 / 18) < 1e-9);
}

void TestTexLayout::scriptStylesDropMediumSpace() {
    // In a superscript "+" gets no space, so it adds just its own width.
    const double withOperator = widthOf("x^{a+b}") - widthOf("x^{ab}");
    const double operatorAlone = widthOf("x^{+}") - widthOf("x^{}");
    QVERIFY(std::abs(withOperator - operatorAlone) < 1e-9);
}

void TestTexLayout::blanks_data() {
    QTest::addColumn<QString>("spaced");
    QTest::addColumn<QString>("tight");
    QTest::newRow("around an operator") << " a + b "
                                        << "a+b";
    QTest::newRow("in a fraction") << "\\frac { a } { b }"
                                   << "\\frac{a}{b}";
    QTest::newRow("before scripts") << "x _ 1 ^ 2"
                                    << "x_1^2";
    QTest::newRow("in brackets") << "\\left[ a \\right]"
                                 << "\\left[a\\right]";
}

void TestTexLayout::blanks() {
    QFETCH(QString, spaced);
    QFETCH(QString, tight);
    QCOMPARE(widthOf(spaced), widthOf(tight));
}

void TestTexLayout::faces() {
    const tex::Layout l = layoutOf("x2\\text{x}");
    const auto& children = l.box.children;
    QCOMPARE(children.size(), std::size_t(3));
    QVERIFY(l.faces[children[0].face].italic());  // math letter
    QVERIFY(!l.faces[children[1].face].italic()); // digit
    QVERIFY(!l.faces[children[2].face].italic()); // text
    QVERIFY(children[0].italicCorrection >= 0);
    QCOMPARE(children[2].italicCorrection, 0.0);

    tex::Font italic = font14;
    italic.italic = true;
    italic.bold = true;
    const tex::Layout styled = layoutOf("x2\\text{x}", italic);
    QVERIFY(styled.faces[styled.box.children[2].face].italic()); // text follows the style
    QVERIFY(!styled.faces[styled.box.children[1].face].italic());
    QVERIFY(styled.faces[0].bold());
    QCOMPARE(styled.faces[0].family(), QStringLiteral("DejaVu Sans"));
}

void TestTexLayout::measureMatchesLayout() {
    for (const char* text : {"\\frac{a+b}{c-d}", "x_{i+1}", "\\left[a\\right]", "f", ""}) {
        const tex::Layout l = layoutOf(text);
        const tex::Metrics m = tex::measure(text, font14);
        QVERIFY(m.ok);
        QVERIFY(!m.error);
        QCOMPARE(m.width, std::ceil(l.width - 1e-6 > 0 ? l.width - 1e-6 : 0));
        QVERIFY(m.width >= l.width && m.width < l.width + 1);
        QVERIFY(m.ascent >= l.ascent && m.ascent < l.ascent + 1);
        QVERIFY(m.descent >= l.descent && m.descent < l.descent + 1);
        QCOMPARE(m.width, std::floor(m.width));
        // The painted area holds the box.
        QVERIFY(l.width >= l.left + l.box.width);
        QVERIFY(l.ascent >= l.box.height && l.descent >= l.box.depth);
    }
    QCOMPARE(tex::measure("", font14).width, 0.0);
    // A bigger font gives a bigger formula; a size of 0 counts as 14.
    tex::Font big = font14;
    big.pixelSize = 28;
    QVERIFY(tex::measure("\\frac{a}{b}", big).height() >
            1.8 * tex::measure("\\frac{a}{b}", font14).height());
    tex::Font none = font14;
    none.pixelSize = 0;
    QCOMPARE(tex::measure("\\frac{a}{b}", none).height(),
             tex::measure("\\frac{a}{b}", font14).height());
}

void TestTexLayout::measureReportsErrors() {
    const tex::Metrics m = tex::measure("\\text{UM} \\timesb 2", font14);
    QVERIFY(!m.ok);
    QVERIFY(m.error);
    QCOMPARE(tex::errorKindName(m.error->kind), QStringLiteral("UnknownCommand"));
    QCOMPARE(m.errorText(), QStringLiteral("Unknown command \\timesb at position 10"));
    QCOMPARE(m.width, 0.0);
    QCOMPARE(m.height(), 0.0);
}

void TestTexLayout::deepFormulaLaysOut() {
    const int n = tex::maxDepth;
    for (const QString& text :
         {QStringLiteral("\\frac{").repeated(n) + "a" + QStringLiteral("}{b}").repeated(n),
          "x" + QStringLiteral("^{x").repeated(n) + QStringLiteral("}").repeated(n),
          QStringLiteral("\\left(").repeated(n) + "a" + QStringLiteral("\\right)").repeated(n)}) {
        const tex::Metrics m = tex::measure(text, font14);
        QVERIFY(m.ok);
        QVERIFY(std::isfinite(m.width) && std::isfinite(m.height()));
        QVERIFY(m.width > 0 && m.height() > 0);
    }
}

void TestTexLayout::inkStaysInTheBox_data() {
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("italic");
    QTest::newRow("fraction") << "\\frac{a+b}{c-d}" << false;
    QTest::newRow("italic overhang at both ends") << "j+J_{j}^{f}f" << false;
    QTest::newRow("brackets around a fraction") << "\\left[\\frac{x}{y}\\right]" << false;
    QTest::newRow("parentheses and braces")
        << "\\left(\\frac{1}{2}\\right)\\left\\{x\\right\\}\\left|y\\right|" << false;
    QTest::newRow("upright text in italics") << "\\text{Batas atas} \\times \\text{PE}_{t}" << true;
    QTest::newRow("regulation formula")
        << "\\text{UM}_{t+1} = \\text{UM}_{t} + \\left[\\text{UM}_{t} \\times "
           "\\frac{\\text{Inflasi}_{t} + \\text{PE}_{t}}{100}\\right]"
        << false;
}

void TestTexLayout::inkStaysInTheBox() {
    QFETCH(QString, text);
    QFETCH(bool, italic);
    tex::Font font = font14;
    font.italic = italic;
    for (double size : {11.0, 14.0, 20.0}) {
        font.pixelSize = size;
        const tex::Layout l = layoutOf(text, font);
        const tex::Metrics m = tex::metricsOf(l);
        const QPoint topLeft(10, 10);
        const QSize canvas(int(m.width) + 20, int(m.height()) + 20);
        const QImage image = paintAt(l, 1, topLeft, canvas);
        const QRect box(topLeft, QSize(int(m.width), int(m.height())));
        int outside = 0;
        const QRect ink = inkRect(image, box, &outside);
        QVERIFY(!ink.isEmpty());
        QCOMPARE(outside, 0);
        // The box is not much larger than the ink: at most a small margin on each side.
        QVERIFY2(ink.top() - box.top() <= 2 && box.bottom() - ink.bottom() <= 2,
                 qPrintable(QStringLiteral("ink %1..%2, box %3..%4")
                                .arg(ink.top())
                                .arg(ink.bottom())
                                .arg(box.top())
                                .arg(box.bottom())));
        QVERIFY(ink.left() - box.left() <= 0.15 * size + 2 &&
                box.right() - ink.right() <= 0.15 * size + 2);
    }
}

void TestTexLayout::pixelRatioTwoDoublesThePixels() {
    const tex::Layout l = layoutOf("\\left[\\frac{\\text{PE}_{t}}{x^{2}}\\right] = y");
    const tex::Metrics m = tex::metricsOf(l);
    const QSize canvas(int(m.width) + 4, int(m.height()) + 4);
    const QImage one = paintAt(l, 1, QPointF(2, 2), canvas);
    const QImage two = paintAt(l, 2, QPointF(2, 2), canvas);
    QCOMPARE(two.size(), one.size() * 2);
    int outside = 0;
    const QRect inkOne = inkRect(one, one.rect(), &outside);
    const QRect inkTwo = inkRect(two, two.rect(), &outside);
    QVERIFY(std::abs(inkTwo.width() - 2 * inkOne.width()) <= 3);
    QVERIFY(std::abs(inkTwo.height() - 2 * inkOne.height()) <= 3);
    // Twice the resolution, not a blown-up copy: about four times the inked pixels, and sharp
    // edges (many fully covered pixels).
    auto count = [](const QImage& image, int minAlpha) {
        int n = 0;
        for (int y = 0; y < image.height(); ++y) {
            for (int x = 0; x < image.width(); ++x) {
                n += qAlpha(image.pixel(x, y)) >= minAlpha ? 1 : 0;
            }
        }
        return n;
    };
    const double ratio = double(count(two, 128)) / count(one, 128);
    QVERIFY2(ratio > 3 && ratio < 5.5, qPrintable(QString::number(ratio)));
}

void TestTexLayout::item() {
    TexFormula formula;
    QSignalSpy validSpy(&formula, &TexFormula::validChanged);
    formula.setFontFamily(QStringLiteral("DejaVu Sans"));
    formula.setPixelSize(16);
    formula.setTex(QStringLiteral("\\frac{a+b}{c-d}"));
    QVERIFY(formula.valid());
    QVERIFY(formula.errorText().isEmpty());
    QCOMPARE(validSpy.count(), 0);
    const tex::Metrics m = tex::measure(QStringLiteral("\\frac{a+b}{c-d}"),
                                        tex::Font{QStringLiteral("DejaVu Sans"), 16, false, false});
    QCOMPARE(formula.implicitWidth(), m.width);
    QCOMPARE(formula.implicitHeight(), m.height());
    QCOMPARE(formula.baselineOffset(), m.ascent);

    formula.setBold(true);
    QVERIFY(formula.formulaLayout().faces[0].bold());
    formula.setPixelSize(32);
    QVERIFY(formula.implicitHeight() > 1.8 * m.height());

    // Its own painting stays inside its size.
    formula.setSize(QSizeF(formula.implicitWidth(), formula.implicitHeight()));
    const QSize size(int(formula.width()), int(formula.height()));
    QImage image(size + QSize(20, 20), QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    QPainter painter(&image);
    painter.translate(10, 10);
    formula.paint(&painter);
    painter.end();
    int outside = 0;
    QVERIFY(!inkRect(image, QRect(QPoint(10, 10), size), &outside).isEmpty());
    QCOMPARE(outside, 0);
}

void TestTexLayout::itemReportsErrors() {
    TexFormula formula;
    formula.setTex(QStringLiteral("x^2"));
    QSignalSpy validSpy(&formula, &TexFormula::validChanged);
    QSignalSpy errorSpy(&formula, &TexFormula::errorTextChanged);
    formula.setTex(QStringLiteral("2 \\timesb 3"));
    QVERIFY(!formula.valid());
    QCOMPARE(formula.errorText(), QStringLiteral("Unknown command \\timesb at position 2"));
    QCOMPARE(validSpy.count(), 1);
    QCOMPARE(errorSpy.count(), 1);
    QCOMPARE(formula.implicitWidth(), 0.0);
    QCOMPARE(formula.implicitHeight(), 0.0);
    formula.setTex(QStringLiteral("x^{2}"));
    QVERIFY(formula.valid());
    QVERIFY(formula.errorText().isEmpty());
    QCOMPARE(validSpy.count(), 2);
    QVERIFY(formula.implicitWidth() > 0);
}

QTEST_MAIN(TestTexLayout)
#include "tst_tex_layout.moc"
