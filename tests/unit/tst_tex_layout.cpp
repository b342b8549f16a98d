/*
 * Tests the TeX formula engine end to end: text is parsed, laid out with a font into a tree of
 * boxes, measured and painted, and the tests check the geometry and the pixels that result. The
 * helpers in the anonymous namespace flatten the box tree into boxes with absolute origins, find
 * boxes by kind and text, derive ink rectangles either from box geometry or from painted pixels,
 * and paint a layout onto a transparent image at a chosen device pixel ratio. Most tests build
 * small layouts and compare positions, extents and face pixel sizes. Others paint and count
 * pixels, or drive the TexFormula item through its setters and signals.
 */
#include "platform/tex/tex_formula_item.h"
#include "platform/tex/tex_layout.h"
#include "platform/tex/tex_painter.h"

#include <QImage>
#include <QPainter>
#include <QRawFont>
#include <QSignalSpy>
#include <QtTest>

#include <cmath>

using tex::Box;

namespace {

// The default font is DejaVu Sans at 14 px with both style flags off. Many assertions below
// hard-code 14 (for example `-0.3 * 14` or `mu * 14 / 18`), so they hold only while this size
// stays 14.
const tex::Font font14{QStringLiteral("DejaVu Sans"), 14, false, false};

// Any parse error aborts the whole test run through qFatal rather than failing one test, so only
// text known to parse should come through here.
tex::Layout layoutOf(const QString& text, const tex::Font& font = font14) {
    // tex::parse reports failure through ok() and error instead of throwing, so the error text is
    // available for the message.
    const tex::ParseResult parsed = tex::parse(text);
    if (!parsed.ok()) {
        qFatal("cannot parse %s: %s", qPrintable(text), qPrintable(parsed.error->text()));
    }
    return tex::layout(parsed.nodes, font);
}

// Returns only the outer box's width. It does not return Layout::width, which is the painted area
// and may be wider (see measureMatchesLayout).
double widthOf(const QString& text, const tex::Font& font = font14) {
    return layoutOf(text, font).box.width;
}

// The full vertical size of a box: height above the baseline plus depth below it.
double extentOf(const Box& b) {
    return b.height + b.depth;
}

// A box with its origin in the formula's coordinates.
struct Placed {
    const Box* box;
    double x;
    double y;
};

// Walks the tree depth first in preorder, parent before children. A child's x and y are relative
// to its parent's origin, so offsets add up along the path. find() and all() depend on this order.
void collect(const Box& b, double x, double y, QList<Placed>& out) {
    out.append({&b, x, y});
    for (const Box& child : b.children) {
        collect(child, x + child.x, y + child.y, out);
    }
}

// The root box is placed at the formula origin (0, 0), which is on the baseline at the box's left
// edge.
QList<Placed> boxes(const tex::Layout& layout) {
    QList<Placed> out;
    collect(layout.box, 0, 0, out);
    return out;
}

// Returns the first match in preorder. A null `text` (the default) matches any box of the kind,
// while an empty but non-null string matches only boxes whose text is empty.
Placed find(const tex::Layout& layout, Box::Kind kind, const QString& text = QString()) {
    // The list returned by boxes() is temporary, but its pointers lead into `layout`, so the
    // returned Placed outlives the list.
    for (const Placed& p : boxes(layout)) {
        if (p.box->kind == kind && (text.isNull() || p.box->text == text)) {
            return p;
        }
    }
    // A missing box aborts the run. The return after it only satisfies the return type.
    qFatal("no such box: %s", qPrintable(text));
    return {};
}

// A box's `face` is an index into the layout's face list, so a glyph's size is read from that
// face's pixel size.
int pixelSizeOf(const tex::Layout& layout, const Placed& glyph) {
    return layout.faces[glyph.box->face].pixelSize();
}

// The ink of a box and everything in it, in the formula's coordinates.
QRectF inkOf(const Box& b, double x, double y) {
    QRectF bounds;
    // Empty rectangles are skipped, so a zero-width kern or an inkless glyph cannot stretch the
    // bounds out to its origin. The first non-empty rectangle seeds the bounds.
    auto unite = [&](const QRectF& r) {
        if (r.width() > 0 && r.height() > 0) {
            bounds = bounds.isNull() ? r : bounds.united(r);
        }
    };
    switch (b.kind) {
    case Box::Kind::Glyphs:
        if (!b.ink.isNull()) {
            unite(b.ink.translated(x, y));
        }
        break;
    case Box::Kind::Rule:
    case Box::Kind::Delimiter:
        // Delimiter ink is taken as the full box and not the drawn shape, so checks on delimiter
        // ink compare box extents.
        unite(QRectF(x, y - b.height, b.width, b.height + b.depth));
        break;
    case Box::Kind::List:
        for (const Box& child : b.children) {
            const QRectF r = inkOf(child, x + child.x, y + child.y);
            unite(r);
        }
        break;
    }
    return bounds;
}

QRectF inkOf(const Placed& p) {
    return inkOf(*p.box, p.x, p.y);
}

// Uses the same match rule as find(), but collects every match in preorder.
QList<Placed> all(const tex::Layout& layout, Box::Kind kind, const QString& text = QString()) {
    QList<Placed> out;
    for (const Placed& p : boxes(layout)) {
        if (p.box->kind == kind && (text.isNull() || p.box->text == text)) {
            out.append(p);
        }
    }
    return out;
}

// The bounding rectangle of the pixels with any ink, and how many pixels lie outside `allowed`.
QRect inkRect(const QImage& image, const QRect& allowed, int* outside) {
    QRect bounds;
    *outside = 0;
    for (int y = 0; y < image.height(); ++y) {
        const QRgb* line = reinterpret_cast<const QRgb*>(image.constScanLine(y));
        for (int x = 0; x < image.width(); ++x) {
            if (qAlpha(line[x]) > 0) {
                // Uniting 1×1 rectangles grows the bounds pixel by pixel. The first inked pixel
                // replaces the empty starting rectangle.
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
    // The backing store is logicalSize × ratio device pixels. For example, a 100×40 canvas at
    // ratio 2 becomes 200×80.
    QImage image(logicalSize * ratio, QImage::Format_ARGB32_Premultiplied);
    // With the device pixel ratio set, the painter and tex::paint work in logical coordinates, and
    // the extra resolution goes into finer pixels.
    image.setDevicePixelRatio(ratio);
    // The fill is needed because inkRect counts every pixel with non-zero alpha, and uninitialised
    // memory could count as ink.
    image.fill(Qt::transparent);
    QPainter painter(&image);
    // `topLeft` is taken as the top-left corner of the measured formula area; the ink tests build
    // their allowed rectangle from it. Black is the colour for anything that carries no colour of
    // its own.
    tex::paint(painter, layout, topLeft, Qt::black);
    // Ends painting before the image is returned, so the image is no longer in use by the painter.
    painter.end();
    return image;
}

} // namespace

// A Qt Test class: each private slot runs as a test. A slot named `X_data` fills a table with
// addColumn and newRow, and the slot `X` runs once per row, reading the columns with QFETCH.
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
    void limitsBelowTheOperator_data();
    void limitsBelowTheOperator();
    void rootBarCoversTheRadicand_data();
    void rootBarCoversTheRadicand();
    void rootIndex();
    void matrixColumnsAligned_data();
    void matrixColumnsAligned();
    void rowsStackDown();
    void marksAboveAndBelow_data();
    void marksAboveAndBelow();
    void bracesCarryTheirLabels();
    void sizedDelimitersGrow();
    void fractionStyles();
    void noMissingGlyphs_data();
    void noMissingGlyphs();
    void colours();
    void boxedFramesItsContent();
    void everyConstructLaysOut_data();
    void everyConstructLaysOut();
};

void TestTexLayout::fractionIsTallerThanItsParts_data() {
    QTest::addColumn<double>("size");
    // Two sizes make sure the proportional checks (fractions of `size`) scale and are not tuned to
    // one font size.
    QTest::newRow("14 px") << 14.0;
    QTest::newRow("24 px") << 24.0;
}

void TestTexLayout::fractionIsTallerThanItsParts() {
    QFETCH(double, size);
    const tex::Font font{QStringLiteral("DejaVu Sans"), size, false, false};
    const tex::Layout fraction = layoutOf("\\frac{a}{b}", font);
    const tex::Layout a = layoutOf("a", font);
    const tex::Layout b = layoutOf("b", font);
    // The rule and the gaps around it make the fraction taller than the two parts stacked with no
    // space.
    QVERIFY(extentOf(fraction.box) > extentOf(a.box) + extentOf(b.box));

    // The rule lies on the math axis, above the baseline; the numerator clears it above and
    // the denominator below.
    const Placed rule = find(fraction, Box::Kind::Rule);
    // The rule's baseline offset is negative (above the baseline). At 14 px it must lie between
    // 2.1 and 5.6 px up; at 24 px, between 3.6 and 9.6 px.
    QVERIFY(-rule.y > 0.15 * size && -rule.y < 0.4 * size);
    const Placed num = find(fraction, Box::Kind::Glyphs, "a");
    const Placed den = find(fraction, Box::Kind::Glyphs, "b");
    // Because y grows downward, the numerator's bottom (y + depth) must be smaller than the rule's
    // top (y - height), and the denominator's top must be larger than the rule's bottom.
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
    // The superscript's baseline must sit more than 4.2 px above the base baseline at 14 px; the
    // subscript's baseline must sit below it.
    QVERIFY(raised.y < -0.3 * 14);
    QVERIFY(lowered.y > 0);
    QVERIFY(pixelSizeOf(sup, raised) < 14);
    // Superscript and subscript share one script size.
    QCOMPARE(pixelSizeOf(sup, raised), pixelSizeOf(sub, lowered));
    // The raised script raises the formula's height, and the lowered one deepens it.
    QVERIFY(sup.box.height > x.box.height);
    QVERIFY(sub.box.depth > x.box.depth);
    // Both at once: the superscript stays above the subscript.
    const tex::Layout both = layoutOf("x^{2}_{3}");
    const Placed two = find(both, Box::Kind::Glyphs, "2");
    const Placed three = find(both, Box::Kind::Glyphs, "3");
    // The superscript's bottom edge must be above the subscript's top edge, so the two never
    // overlap when both are present.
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
    // A fraction inside a superscript is two style levels down, so its numerator must match `z`,
    // the second-level script size.
    QCOMPARE(pixelSizeOf(fraction, find(fraction, Box::Kind::Glyphs, "1")), z);
    // A fraction in a fraction: the inner parts drop to script size.
    const tex::Layout inner = layoutOf("\\frac{\\frac{a}{b}}{c}");
    // The inner fraction's parts drop to the first-level script size `y`. The outer denominator
    // `c` stays at full size because the outer fraction is in display style.
    QCOMPARE(pixelSizeOf(inner, find(inner, Box::Kind::Glyphs, "a")), y);
    QCOMPARE(pixelSizeOf(inner, find(inner, Box::Kind::Glyphs, "c")), 14);
}

void TestTexLayout::bracketGrowsWithContent() {
    const tex::Layout plain = layoutOf("\\left[x\\right]");
    const tex::Layout tall = layoutOf("\\left[\\frac{a}{b}\\right]");
    const tex::Layout taller = layoutOf("\\left[\\frac{\\frac{a}{b}}{\\frac{c}{d}}\\right]");
    // Each layout has exactly one bracket pair, so find() returns the opening bracket, which comes
    // first in preorder.
    const Box& small = *find(plain, Box::Kind::Delimiter).box;
    const Box& big = *find(tall, Box::Kind::Delimiter).box;
    const Box& bigger = *find(taller, Box::Kind::Delimiter).box;
    QVERIFY(extentOf(small) >= extentOf(*find(plain, Box::Kind::Glyphs, "x").box));
    // One fraction must make the bracket more than 1.5 times the extent of the bracket around a
    // single letter.
    QVERIFY(extentOf(big) > 1.5 * extentOf(small));
    QVERIFY(extentOf(bigger) > extentOf(big));
    // The bracket covers the fraction (TeX lets it fall short by at most a tenth).
    const Box& fraction = tall.box.children.front().children[1];
    QVERIFY(extentOf(big) >= 0.9 * extentOf(fraction));
    // The delimiter field holds the delimiter character, compared here as a UTF-16 code unit.
    QCOMPARE(big.delimiter, u'[');
    QCOMPARE(tall.box.children.front().children.back().delimiter, u']');
}

// Each row gives a formula and parts whose separate widths must add up to the whole, which means
// no space is inserted between these neighbours and braces add no width.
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
    // The tolerance is tiny, so the parts must sit exactly side by side. Any kerning or rounding
    // between separately laid-out parts would break this.
    QVERIFY(std::abs(widthOf(whole) - sum) < 1e-9);
}

// Like widthsAddUp, but the whole is wider by `mu` math units. One mu is 1/18 em, and em is the 14
// px font size, so 8 mu is 8 × 14 / 18 ≈ 6.22 px.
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
    // The "+" before "=" loses its binary spacing, so only the relation's two thick spaces of 5 mu
    // remain: 10 mu.
    QTest::newRow("operator before a relation is ordinary")
        << "a+=b" << QStringList{"a", "+", "=", "b"} << 10.0;
    // After an opening parenthesis the minus is ordinary, so no space is added anywhere.
    QTest::newRow("operator after an opening is ordinary")
        << "(-a)" << QStringList{"(", "-", "a", ")"} << 0.0;
    QTest::newRow("fraction: thin next to an ordinary")
        << "a\\frac{1}{2}" << QStringList{"a", "\\frac{1}{2}"} << 3.0;
    QTest::newRow("fraction and operator")
        << "\\frac{1}{2}+c" << QStringList{"\\frac{1}{2}", "+", "c"} << 8.0;
    QTest::newRow("explicit thin space") << "a\\,b" << QStringList{"a", "b"} << 3.0;
    // A quad is 18 mu, a full em, which is 14 px here.
    QTest::newRow("explicit quad") << "a\\quad b" << QStringList{"a", "b"} << 18.0;
    QTest::newRow("operator name: thin before a letter")
        << "\\sin x" << QStringList{"\\sin", "x"} << 3.0;
    QTest::newRow("operator name: none before a parenthesis")
        << "\\log(x)" << QStringList{"\\log", "(", "x", ")"} << 0.0;
    QTest::newRow("large operator: thin before a letter")
        << "\\sum x" << QStringList{"\\sum", "x"} << 3.0;
    QTest::newRow("relation command") << "a\\le b" << QStringList{"a", "\\le", "b"} << 10.0;
    QTest::newRow("binary command") << "a\\cdot b" << QStringList{"a", "\\cdot", "b"} << 8.0;
    QTest::newRow("binary word") << "a\\bmod b" << QStringList{"a", "\\bmod", "b"} << 8.0;
    // The colour switch must not break the atom sequence, so "+" keeps its binary spacing between
    // a and b.
    QTest::newRow("colour keeps the spacing")
        << "a\\color{red}+b" << QStringList{"a", "+", "b"} << 8.0;
    QTest::newRow("thick space command") << "a\\;b" << QStringList{"a", "b"} << 5.0;
}

void TestTexLayout::atomSpacing() {
    QFETCH(QString, whole);
    QFETCH(QStringList, parts);
    QFETCH(double, mu);
    double sum = 0;
    for (const QString& part : parts) {
        sum += widthOf(part);
    }
    // The extra width is compared in pixels. For example, 3 mu at 14 px is 3 × 14 / 18 ≈ 2.33 px.
    QVERIFY(std::abs(widthOf(whole) - sum - mu * 14 / 18) < 1e-9);
}

void TestTexLayout::scriptStylesDropMediumSpace() {
    // In a superscript "+" gets no space, so it adds just its own width.
    const double withOperator = widthOf("x^{a+b}") - widthOf("x^{ab}");
    // Subtracting the width of x^{} removes both the base and whatever an empty script adds, which
    // leaves the width "+" takes inside a superscript.
    const double operatorAlone = widthOf("x^{+}") - widthOf("x^{}");
    QVERIFY(std::abs(withOperator - operatorAlone) < 1e-9);
}

void TestTexLayout::blanks_data() {
    QTest::addColumn<QString>("spaced");
    QTest::addColumn<QString>("tight");
    // Blanks in math text must not change the layout at all; the check compares the doubles
    // exactly with QCOMPARE.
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
    // The three top-level children must be, in order, the italic letter, the digit and the upright
    // text.
    QCOMPARE(children.size(), std::size_t(3));
    QVERIFY(l.faces[children[0].face].italic());  // math letter
    QVERIFY(!l.faces[children[1].face].italic()); // digit
    QVERIFY(!l.faces[children[2].face].italic()); // text
    // A math letter may carry an italic correction, which must never be negative. Text carries
    // none.
    QVERIFY(children[0].italicCorrection >= 0);
    QCOMPARE(children[2].italicCorrection, 0.0);

    tex::Font italic = font14;
    italic.italic = true;
    italic.bold = true;
    const tex::Layout styled = layoutOf("x2\\text{x}", italic);
    // With the italic flag on the base font, \text turns italic while the digit stays upright.
    QVERIFY(styled.faces[styled.box.children[2].face].italic()); // text follows the style
    QVERIFY(!styled.faces[styled.box.children[1].face].italic());
    // The bold flag and the family of the base font must carry over to the first face.
    QVERIFY(styled.faces[0].bold());
    QCOMPARE(styled.faces[0].family(), QStringLiteral("DejaVu Sans"));
}

void TestTexLayout::measureMatchesLayout() {
    // The empty formula is included, so measuring and laying out nothing must also agree.
    for (const char* text : {"\\frac{a+b}{c-d}", "x_{i+1}", "\\left[a\\right]", "f", ""}) {
        const tex::Layout l = layoutOf(text);
        const tex::Metrics m = tex::measure(text, font14);
        QVERIFY(m.ok);
        QVERIFY(!m.error);
        // The measured width is the layout width rounded up to whole pixels, with a 1e-6 tolerance
        // before rounding and a floor of zero. For example, a width of 20.3 becomes
        // ceil(20.299999) = 21, and a width of 0 stays 0.
        QCOMPARE(m.width, std::ceil(l.width - 1e-6 > 0 ? l.width - 1e-6 : 0));
        QVERIFY(m.width >= l.width && m.width < l.width + 1);
        // Ascent and descent are also rounded up, each by less than one pixel.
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
    // Doubling the pixel size to 28 must make the fraction more than 1.8 times as tall.
    QVERIFY(tex::measure("\\frac{a}{b}", big).height() >
            1.8 * tex::measure("\\frac{a}{b}", font14).height());
    tex::Font none = font14;
    none.pixelSize = 0;
    QCOMPARE(tex::measure("\\frac{a}{b}", none).height(),
             tex::measure("\\frac{a}{b}", font14).height());
}

void TestTexLayout::measureReportsErrors() {
    // Unknown commands are reported with their position in the text. Here it is 10, the 0-based
    // index of the backslash of \timesb, after the nine characters of "\text{UM}" and a blank.
    const tex::Metrics m = tex::measure("\\text{UM} \\timesb 2", font14);
    QVERIFY(!m.ok);
    QVERIFY(m.error);
    QCOMPARE(tex::errorKindName(m.error->kind), QStringLiteral("UnknownCommand"));
    QCOMPARE(m.errorText(), QStringLiteral("Unknown command \\timesb at position 10"));
    // A failed measurement reports zero size instead of a partial result.
    QCOMPARE(m.width, 0.0);
    QCOMPARE(m.height(), 0.0);
}

void TestTexLayout::deepFormulaLaysOut() {
    // Each formula nests one construct tex::maxDepth times, to check that nesting at that limit
    // still parses and lays out to a finite, non-zero size.
    const int n = tex::maxDepth;
    // The three texts nest fractions in numerators, superscripts of superscripts, and \left( …
    // \right) pairs, each with matching closers repeated the same number of times.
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
    // Each row is a formula and whether the base font is italic, covering constructs whose ink
    // tends to overhang: italic ends, delimiters, roots, limits, environments, marks and rules.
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
    QTest::newRow("roots") << "\\sqrt{x^2+y^2}+\\sqrt[3]{\\frac{a}{b}}" << false;
    QTest::newRow("large operators")
        << "\\sum_{i=1}^{n}\\prod_{k}\\int_0^1\\oint_C\\bigcup_i\\bigcap_j" << false;
    QTest::newRow("limits") << "\\lim_{n\\to\\infty} \\max_{x} \\int\\limits_a^b" << false;
    QTest::newRow("matrix") << "\\begin{pmatrix} 1 & 0 \\\\ 0 & 1 \\end{pmatrix}" << false;
    QTest::newRow("cases") << "\\begin{cases} 0 & x<0 \\\\ 1 & x\\ge0 \\end{cases}" << false;
    QTest::newRow("array with rules")
        << "\\begin{array}{|l|r|} \\hline a & b \\\\ \\hline c & d \\\\ \\hline "
           "\\end{array}"
        << false;
    QTest::newRow("accents") << "\\hat{x}\\bar{y}\\vec{v}\\widetilde{ab}\\ddot{x}\\overline{AB}"
                             << false;
    QTest::newRow("braces") << "\\overbrace{a+b}^{n}\\underbrace{c+d}_{m}" << false;
    QTest::newRow("sized delimiters") << "\\Bigg( \\bigg\\langle x \\Big\\rfloor \\big\\|" << true;
    QTest::newRow("every delimiter")
        << "\\left\\langle \\left\\lfloor \\left\\lceil \\left\\| \\frac{a}{b} \\right\\| "
           "\\right\\rceil \\right\\rfloor \\right\\rangle"
        << false;
    QTest::newRow("boxed and coloured") << "\\boxed{\\color{red} E=mc^2}" << false;
    QTest::newRow("rows") << "a=1 \\\\ b=22" << false;
}

void TestTexLayout::inkStaysInTheBox() {
    QFETCH(QString, text);
    QFETCH(bool, italic);
    tex::Font font = font14;
    font.italic = italic;
    // Each formula is checked at three sizes, so the margins hold at small and large sizes and not
    // just at one.
    for (double size : {11.0, 14.0, 20.0}) {
        font.pixelSize = size;
        const tex::Layout l = layoutOf(text, font);
        const tex::Metrics m = tex::metricsOf(l);
        // A 10 px margin on every side means any ink spilling out of the measured box still lands
        // on the canvas and is counted as outside.
        const QPoint topLeft(10, 10);
        const QSize canvas(int(m.width) + 20, int(m.height()) + 20);
        const QImage image = paintAt(l, 1, topLeft, canvas);
        // The allowed rectangle is exactly the measured area. The metric values are already whole
        // pixels (see measureMatchesLayout), so the int() casts drop nothing.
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
        // More horizontal slack is allowed, proportional to size: at 20 px up to 5 px on either
        // side.
        QVERIFY(ink.left() - box.left() <= 0.15 * size + 2 &&
                box.right() - ink.right() <= 0.15 * size + 2);
    }
}

void TestTexLayout::pixelRatioTwoDoublesThePixels() {
    const tex::Layout l = layoutOf("\\left[\\frac{\\text{PE}_{t}}{x^{2}}\\right] = y");
    const tex::Metrics m = tex::metricsOf(l);
    // The layout is painted at ratios 1 and 2 on the same logical canvas, with a 2 px margin.
    const QSize canvas(int(m.width) + 4, int(m.height()) + 4);
    const QImage one = paintAt(l, 1, QPointF(2, 2), canvas);
    const QImage two = paintAt(l, 2, QPointF(2, 2), canvas);
    QCOMPARE(two.size(), one.size() * 2);
    int outside = 0;
    // The allowed rectangle is the whole image, so `outside` is always zero here and is ignored.
    // Only the ink bounds matter.
    const QRect inkOne = inkRect(one, one.rect(), &outside);
    const QRect inkTwo = inkRect(two, two.rect(), &outside);
    // In device pixels the ink bounds must roughly double, within 3 px for rounding at the edges.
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
    // Twice the linear resolution gives about four times the pixels. The band from 3 to 5.5 allows
    // for glyph hinting and edge effects.
    QVERIFY2(ratio > 3 && ratio < 5.5, qPrintable(QString::number(ratio)));
}

void TestTexLayout::item() {
    TexFormula formula;
    // The spy is attached before any setter. No validChanged emission is expected, since valid()
    // is already true before and after setTex.
    QSignalSpy validSpy(&formula, &TexFormula::validChanged);
    formula.setFontFamily(QStringLiteral("DejaVu Sans"));
    formula.setPixelSize(16);
    formula.setTex(QStringLiteral("\\frac{a+b}{c-d}"));
    QVERIFY(formula.valid());
    QVERIFY(formula.errorText().isEmpty());
    QCOMPARE(validSpy.count(), 0);
    const tex::Metrics m = tex::measure(QStringLiteral("\\frac{a+b}{c-d}"),
                                        tex::Font{QStringLiteral("DejaVu Sans"), 16, false, false});
    // The item's implicit size and baseline must equal a direct measurement with the same family
    // and size.
    QCOMPARE(formula.implicitWidth(), m.width);
    QCOMPARE(formula.implicitHeight(), m.height());
    QCOMPARE(formula.baselineOffset(), m.ascent);

    formula.setBold(true);
    // Setting bold re-lays out the item, and the new layout's first face is bold.
    QVERIFY(formula.formulaLayout().faces[0].bold());
    formula.setPixelSize(32);
    // Doubling the pixel size to 32 must more than roughly double the height.
    QVERIFY(formula.implicitHeight() > 1.8 * m.height());

    // Its own painting stays inside its size.
    formula.setSize(QSizeF(formula.implicitWidth(), formula.implicitHeight()));
    const QSize size(int(formula.width()), int(formula.height()));
    QImage image(size + QSize(20, 20), QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    QPainter painter(&image);
    // The painter is shifted by 10 px so any ink painted above or to the left of the item's origin
    // still lands on the image and is counted as outside.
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
    // The spies are attached after the first valid formula, so they count only the changes caused
    // by the following setTex calls.
    QSignalSpy validSpy(&formula, &TexFormula::validChanged);
    QSignalSpy errorSpy(&formula, &TexFormula::errorTextChanged);
    formula.setTex(QStringLiteral("2 \\timesb 3"));
    QVERIFY(!formula.valid());
    // The position is the index of the backslash: '2' at 0, the blank at 1, the backslash at 2.
    QCOMPARE(formula.errorText(), QStringLiteral("Unknown command \\timesb at position 2"));
    QCOMPARE(validSpy.count(), 1);
    QCOMPARE(errorSpy.count(), 1);
    // An invalid formula has no size.
    QCOMPARE(formula.implicitWidth(), 0.0);
    QCOMPARE(formula.implicitHeight(), 0.0);
    formula.setTex(QStringLiteral("x^{2}"));
    QVERIFY(formula.valid());
    QVERIFY(formula.errorText().isEmpty());
    // Returning to a valid formula emits validChanged a second time.
    QCOMPARE(validSpy.count(), 2);
    QVERIFY(formula.implicitWidth() > 0);
}

void TestTexLayout::limitsBelowTheOperator_data() {
    // `op` is the text of a glyph box that must exist for the operator. `large` marks a big
    // symbol; `below` marks limits stacked under and over it rather than set beside it as scripts.
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("op");
    QTest::addColumn<bool>("large");
    QTest::addColumn<bool>("below"); // limits under and over it, else beside it
    QTest::newRow("sum") << "\\sum_{i}^{n}"
                         << "∑" << true << true;
    QTest::newRow("product") << "\\prod_{i}^{n}"
                             << "∏" << true << true;
    QTest::newRow("union") << "\\bigcup_{i}^{n}"
                           << "⋃" << true << true;
    QTest::newRow("intersection") << "\\bigcap_{i}^{n}"
                                  << "⋂" << true << true;
    QTest::newRow("integral with limits") << "\\int\\limits_{i}^{n}"
                                          << "∫" << true << true;
    QTest::newRow("limit") << "\\lim_{i}^{n}"
                           << "lim" << false << true;
    QTest::newRow("max") << "\\max_{i}^{n}"
                         << "max" << false << true;
    QTest::newRow("min") << "\\min_{i}^{n}"
                         << "min" << false << true;
    QTest::newRow("sup") << "\\sup_{i}^{n}"
                         << "sup" << false << true;
    QTest::newRow("inf") << "\\inf_{i}^{n}"
                         << "inf" << false << true;
    QTest::newRow("operatorname*") << "\\operatorname*{ess}_{i}^{n}"
                                   << "s" << false << true;
    QTest::newRow("integral") << "\\int_{i}^{n}"
                              << "∫" << true << false;
    QTest::newRow("contour integral") << "\\oint_{i}^{n}"
                                      << "∮" << true << false;
    QTest::newRow("sum without limits") << "\\sum\\nolimits_{i}^{n}"
                                        << "∑" << true << false;
    QTest::newRow("logarithm") << "\\log_{i}^{n}"
                               << "log" << false << false;
}

void TestTexLayout::limitsBelowTheOperator() {
    QFETCH(QString, text);
    QFETCH(QString, op);
    QFETCH(bool, large);
    QFETCH(bool, below);
    for (double size : {14.0, 24.0}) {
        // Liberation Serif is used here for its large-operator glyphs; its sizes are the ones the
        // thresholds below were checked against.
        const tex::Font font{QStringLiteral("Liberation Serif"), size, false, false};
        const tex::Layout l = layoutOf(text, font);
        const QList<Placed> ops = all(l, Box::Kind::Glyphs, op);
        QVERIFY(!ops.isEmpty());
        // The operator's ink (all of operatorname's letters).
        QRectF opInk;
        // Every glyph except the two limit letters "i" and "n" counts as the operator, so a
        // multi-letter operator name forms one ink rectangle.
        for (const Placed& p : all(l, Box::Kind::Glyphs)) {
            if (p.box->text != "i" && p.box->text != "n") {
                opInk = opInk.isNull() ? inkOf(p) : opInk.united(inkOf(p));
            }
        }
        const Placed sub = find(l, Box::Kind::Glyphs, "i");
        const Placed sup = find(l, Box::Kind::Glyphs, "n");
        const QRectF subInk = inkOf(sub);
        const QRectF supInk = inkOf(sup);
        // The limits are set smaller than the operator.
        QVERIFY(pixelSizeOf(l, sub) < pixelSizeOf(l, ops.front()));
        if (large) {
            // Bigger than a letter, centred on the math axis.
            QVERIFY(opInk.height() > 1.2 * size);
            // The ink centre must sit near the math axis, a quarter em above the baseline. At 24
            // px that means 3.12 to 8.88 px up.
            QVERIFY(std::abs(-opInk.center().y() - 0.25 * size) < 0.12 * size);
        }
        if (below) {
            // Stacked limits lie fully below and above the operator ink, and each is centred on it
            // within 0.15 em.
            QVERIFY(subInk.top() > opInk.bottom());
            QVERIFY(supInk.bottom() < opInk.top());
            QVERIFY(std::abs(subInk.center().x() - opInk.center().x()) < 0.15 * size);
            QVERIFY(std::abs(supInk.center().x() - opInk.center().x()) < 0.15 * size);
        } else {
            // Scripts beside the operator start right of its centre, which still allows an
            // integral's slant to overlap them. The subscript ends lower than the superscript.
            QVERIFY(subInk.left() > opInk.center().x());
            QVERIFY(supInk.left() > opInk.center().x());
            QVERIFY(subInk.bottom() > supInk.bottom());
        }
    }
}

void TestTexLayout::rootBarCoversTheRadicand_data() {
    QTest::addColumn<QString>("text");
    QTest::newRow("letters") << "\\sqrt{x+y}";
    QTest::newRow("fraction") << "\\sqrt{\\frac{a}{b}}";
    QTest::newRow("scripts") << "\\sqrt{x^2_i+f}";
    QTest::newRow("index") << "\\sqrt[3]{x^2}";
    QTest::newRow("nested") << "\\sqrt{\\sqrt{x}+1}";
    QTest::newRow("wide") << "\\sqrt{\\text{Batas atas} - \\text{Batas bawah}}";
}

void TestTexLayout::rootBarCoversTheRadicand() {
    QFETCH(QString, text);
    for (double size : {14.0, 24.0}) {
        const tex::Font font{QStringLiteral("DejaVu Sans"), size, false, false};
        const tex::Layout l = layoutOf(text, font);
        // The root: [index,] sign, bar, radicand.
        const Box& root = l.box.children.front();
        QVERIFY(root.children.size() >= 3);
        const Box& radicand = root.children.back();
        const Box& bar = root.children[root.children.size() - 2];
        const Box& sign = root.children[root.children.size() - 3];
        QCOMPARE(bar.kind, Box::Kind::Rule);
        QCOMPARE(sign.kind, Box::Kind::Delimiter);
        QCOMPARE(sign.delimiter, u'\u221A');
        // The radicand's ink is taken with the root's and radicand's offsets added, which puts it
        // in formula coordinates.
        const QRectF ink = inkOf(radicand, root.x + radicand.x, root.y + radicand.y);
        const double barLeft = root.x + bar.x;
        const double barRight = barLeft + bar.width;
        const double barBottom = bar.y + bar.depth;
        // The bar must span the radicand's whole ink horizontally and end above its top.
        QVERIFY(barLeft <= ink.left());
        QVERIFY(barRight >= ink.right());
        QVERIFY(barBottom < ink.top());
        // The sign reaches from the bar down to the radicand's bottom, and meets the bar.
        QVERIFY(sign.depth + 0.5 >= ink.bottom());
        // The sign's top (its height) must match the bar's top above the baseline (bar.height -
        // bar.y) within half a pixel.
        QVERIFY(std::abs(sign.height - (bar.height - bar.y)) < 0.5);
        QVERIFY(sign.x + sign.width >= bar.x);
    }
}

void TestTexLayout::rootIndex() {
    const tex::Layout l = layoutOf("\\sqrt[3]{x}");
    const Placed index = find(l, Box::Kind::Glyphs, "3");
    const Placed x = find(l, Box::Kind::Glyphs, "x");
    const Placed sign = find(l, Box::Kind::Delimiter);
    QVERIFY(pixelSizeOf(l, index) < pixelSizeOf(l, x));
    // A negative ink bottom means the index sits wholly above the baseline.
    QVERIFY(inkOf(index).bottom() < 0);                         // raised
    // The bar's x from find() is in formula coordinates, so the index ink must end before the bar
    // starts.
    QVERIFY(inkOf(index).right() < find(l, Box::Kind::Rule).x); // left of the bar
    // The index must not reach past the formula origin to the left, and it must start right of the
    // sign's origin.
    QVERIFY(inkOf(index).left() >= 0);
    QVERIFY(inkOf(index).left() > sign.x);
}

void TestTexLayout::matrixColumnsAligned_data() {
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("align");
    // `align` has one letter per column (l, c or r). Only the first two rows of cells are checked,
    // and their glyphs are chosen so each column's two cells differ in width by more than a pixel.
    QTest::addColumn<QStringList>("cells"); // one glyph each, row by row
    QTest::newRow("matrix") << "\\begin{matrix} i & W \\\\ M & l \\end{matrix}"
                            << "cc" << QStringList{"i", "W", "M", "l"};
    QTest::newRow("pmatrix") << "\\begin{pmatrix} i & W \\\\ M & l \\end{pmatrix}"
                             << "cc" << QStringList{"i", "W", "M", "l"};
    QTest::newRow("bmatrix, three rows")
        << "\\begin{bmatrix} i & W \\\\ M & l \\\\ 1 & 22 \\end{bmatrix}"
        << "cc" << QStringList{"i", "W", "M", "l"};
    QTest::newRow("vmatrix") << "\\begin{vmatrix} i & W \\\\ M & l \\end{vmatrix}"
                             << "cc" << QStringList{"i", "W", "M", "l"};
    QTest::newRow("cases") << "\\begin{cases} i & W \\\\ M & l \\end{cases}"
                           << "ll" << QStringList{"i", "W", "M", "l"};
    QTest::newRow("aligned") << "\\begin{aligned} i &= W \\\\ M &= l \\end{aligned}"
                             << "rl" << QStringList{"i", "W", "M", "l"};
    QTest::newRow("array") << "\\begin{array}{lcr} i & W & f \\\\ M & l & Q \\end{array}"
                           << "lcr" << QStringList{"i", "W", "f", "M", "l", "Q"};
    QTest::newRow("array with rules")
        << "\\begin{array}{|r|l|} \\hline i & W \\\\ \\hline M & l \\\\ \\hline \\end{array}"
        << "rl" << QStringList{"i", "W", "M", "l"};
}

void TestTexLayout::matrixColumnsAligned() {
    QFETCH(QString, text);
    QFETCH(QString, align);
    QFETCH(QStringList, cells);
    const tex::Layout l = layoutOf(text);
    const int columns = int(align.size());
    QList<Placed> glyphs;
    for (const QString& cell : cells) {
        glyphs.append(find(l, Box::Kind::Glyphs, cell));
    }
    for (int c = 0; c < columns; ++c) {
        // Cells are listed row by row, so glyphs[c] is row one and glyphs[columns + c] is row two
        // of column c.
        const Placed& top = glyphs[c];
        const Placed& bottom = glyphs[columns + c];
        const double w1 = top.box->width;
        const double w2 = bottom.box->width;
        QVERIFY(std::abs(w1 - w2) > 1); // the test needs cells of different widths
        // The compared point is the left edge for "l", the centre for "c" and the right edge for
        // "r". For example, a centred "i" at x 10 with width 4 has its centre at 12, so an "M" of
        // width 12 must sit at x 6.
        double a = top.x;
        double b = bottom.x;
        if (align[c] == u'c') {
            a += w1 / 2;
            b += w2 / 2;
        } else if (align[c] == u'r') {
            a += w1;
            b += w2;
        }
        QVERIFY2(std::abs(a - b) < 1e-6, qPrintable(QStringLiteral("column %1").arg(c)));
        // Rows go down, each on one baseline, columns left to right without overlap.
        QVERIFY(bottom.y > top.y + 0.8 * 14);
        QCOMPARE(glyphs[c].y, glyphs[0].y);
        if (c > 0) {
            QVERIFY(inkOf(glyphs[c]).left() > inkOf(glyphs[c - 1]).right());
        }
    }
    // The whole is centred on the math axis.
    QRectF ink;
    for (const Placed& g : all(l, Box::Kind::Glyphs)) {
        ink = ink.isNull() ? inkOf(g) : ink.united(inkOf(g));
    }
    // The ink of all glyphs together must be centred within 0.2 em of the math axis, a quarter em
    // above the baseline.
    QVERIFY(std::abs(-ink.center().y() - 0.25 * 14) < 0.2 * 14);
}

void TestTexLayout::rowsStackDown() {
    const tex::Layout l = layoutOf("a=1 \\\\ W \\\\[1em] b");
    const Placed a = find(l, Box::Kind::Glyphs, "a");
    const Placed w = find(l, Box::Kind::Glyphs, "W");
    const Placed b = find(l, Box::Kind::Glyphs, "b");
    // Each row drop must be at least one em. After \\[1em] the drop must be at least two em, 28
    // px.
    QVERIFY(w.y - a.y >= 14);
    QVERIFY(b.y - w.y >= 2 * 14); // the extra em
    // Centred rows.
    const Box& stack = l.box.children.front();
    const Box& first = stack.children.front();
    const Box& second = stack.children[1];
    // The first two rows must share a horizontal centre.
    QVERIFY(std::abs((first.x + first.width / 2) - (second.x + second.width / 2)) < 1e-6);
}

void TestTexLayout::marksAboveAndBelow_data() {
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("over");
    // `over` places the mark above the base, otherwise below. `wide` means the mark stretches to
    // the base's width.
    QTest::addColumn<bool>("wide"); // as wide as the base
    QTest::newRow("hat") << "\\hat{x}" << true << false;
    QTest::newRow("check") << "\\check{x}" << true << false;
    QTest::newRow("tilde") << "\\tilde{x}" << true << false;
    QTest::newRow("bar") << "\\bar{x}" << true << false;
    QTest::newRow("vec") << "\\vec{x}" << true << false;
    QTest::newRow("dot") << "\\dot{x}" << true << false;
    QTest::newRow("ddot") << "\\ddot{x}" << true << false;
    QTest::newRow("breve") << "\\breve{x}" << true << false;
    QTest::newRow("hat over a capital") << "\\hat{A}" << true << false;
    QTest::newRow("widehat") << "\\widehat{xyzw}" << true << true;
    QTest::newRow("widetilde") << "\\widetilde{xyzw}" << true << true;
    QTest::newRow("overline") << "\\overline{xyzw}" << true << true;
    QTest::newRow("overrightarrow") << "\\overrightarrow{xyzw}" << true << true;
    QTest::newRow("underline") << "\\underline{xyzw}" << false << true;
}

void TestTexLayout::marksAboveAndBelow() {
    QFETCH(QString, text);
    QFETCH(bool, over);
    QFETCH(bool, wide);
    const tex::Layout l = layoutOf(text);
    // The accent is the first top-level box, with the base as its first child and the mark as its
    // last.
    const Box& accent = l.box.children.front();
    const Box& base = accent.children.front();
    const Box& mark = accent.children.back();
    QVERIFY(mark.kind == Box::Kind::Delimiter || mark.kind == Box::Kind::Rule);
    // Both inks are taken relative to the accent's origin, so they compare with each other
    // directly.
    const QRectF baseInk = inkOf(base, base.x, base.y);
    const QRectF markInk = inkOf(mark, mark.x, mark.y);
    if (over) {
        QVERIFY(markInk.bottom() < baseInk.top());
        // A mark above must stay below 1.3 em, which is 18.2 px, above the baseline.
        QVERIFY(markInk.top() > -1.3 * 14);
    } else {
        QVERIFY(markInk.top() > baseInk.bottom());
    }
    if (wide) {
        // A wide mark must cover at least 90% of the base ink's width.
        QVERIFY(markInk.width() >= 0.9 * baseInk.width());
    } else {
        // A narrow mark must be under 0.7 em (9.8 px) wide and centred on the base within 0.12 em
        // (1.68 px).
        QVERIFY(markInk.width() < 0.7 * 14);
        QVERIFY(std::abs(markInk.center().x() - baseInk.center().x()) < 0.12 * 14);
    }
    // The formula's box holds the mark.
    QVERIFY(l.ascent >= -markInk.top() - 1e-6 && l.descent >= markInk.bottom() - 1e-6);
}

void TestTexLayout::bracesCarryTheirLabels() {
    const tex::Layout over = layoutOf("\\overbrace{a+b+c}^{n}");
    const Placed brace = find(over, Box::Kind::Delimiter);
    const QRectF braceInk = inkOf(brace);
    // The brace is the formula's only delimiter, and its character must be U+23DE.
    QCOMPARE(brace.box->delimiter, u'\u23DE');
    QVERIFY(inkOf(find(over, Box::Kind::Glyphs, "n")).bottom() < braceInk.top());
    QVERIFY(braceInk.bottom() < inkOf(find(over, Box::Kind::Glyphs, "a")).top());
    // The brace must span from the left of "a" to the right of "c", short by at most one pixel.
    QVERIFY(braceInk.width() >= inkOf(find(over, Box::Kind::Glyphs, "c")).right() -
                                    inkOf(find(over, Box::Kind::Glyphs, "a")).left() - 1);
    const tex::Layout under = layoutOf("\\underbrace{a+b+c}_{n}");
    const QRectF underInk = inkOf(find(under, Box::Kind::Delimiter));
    QVERIFY(inkOf(find(under, Box::Kind::Glyphs, "n")).top() > underInk.bottom());
    // The underbrace's top must lie below the content's bottom, within half a pixel.
    QVERIFY(underInk.top() > inkOf(find(under, Box::Kind::Glyphs, "b")).bottom() - 0.5);
}

void TestTexLayout::sizedDelimitersGrow() {
    // The baseline to beat is a \left( … \right) pair around one letter. Each sized command must
    // be at least as large as that and as the size before it.
    double previous = extentOf(*find(layoutOf("\\left( x \\right)"), Box::Kind::Delimiter).box);
    for (const char* size : {"big", "Big", "bigg", "Bigg"}) {
        for (const char* delimiter : {"(", "\\langle", "\\lfloor", "\\|", "\\{"}) {
            const tex::Layout l = layoutOf(QStringLiteral("\\%1%2").arg(size, delimiter));
            // Every listed delimiter at this size must be at least as tall as the previous size's
            // parenthesis, within 1e-6.
            QVERIFY(extentOf(*find(l, Box::Kind::Delimiter).box) > previous - 1e-6);
        }
        const tex::Layout l = layoutOf(QStringLiteral("\\%1(").arg(size));
        const double extent = extentOf(*find(l, Box::Kind::Delimiter).box);
        // The parenthesis itself must grow strictly at each step: big, Big, bigg, Bigg.
        QVERIFY2(extent > previous, size);
        previous = extent;
    }
    // The largest size must reach at least 2.9 em, which is 40.6 px.
    QVERIFY(previous >= 2.9 * 14);
}

void TestTexLayout::fractionStyles() {
    const tex::Layout frac = layoutOf("\\frac{a}{b}");
    const tex::Layout tfrac = layoutOf("\\tfrac{a}{b}");
    const tex::Layout dfrac = layoutOf("x^{\\dfrac{a}{b}}");
    const int full = pixelSizeOf(frac, find(frac, Box::Kind::Glyphs, "a"));
    // \tfrac sets its parts at text size, below display size, and \dfrac in a superscript brings
    // them back up to full size.
    QVERIFY(pixelSizeOf(tfrac, find(tfrac, Box::Kind::Glyphs, "a")) < full);
    QCOMPARE(pixelSizeOf(dfrac, find(dfrac, Box::Kind::Glyphs, "a")), full);
    // A binomial: parentheses and no rule, the parts one above the other.
    const tex::Layout binom = layoutOf("\\binom{n}{k}");
    // A binomial has no fraction rule and exactly two delimiters.
    QCOMPARE(all(binom, Box::Kind::Rule).size(), 0);
    QCOMPARE(all(binom, Box::Kind::Delimiter).size(), 2);
    QVERIFY(inkOf(find(binom, Box::Kind::Glyphs, "n")).bottom() <
            inkOf(find(binom, Box::Kind::Glyphs, "k")).top());
    // A brace-less fraction as a script is set in the script's style.
    const tex::Layout script = layoutOf("x^\\frac12");
    QVERIFY(pixelSizeOf(script, find(script, Box::Kind::Glyphs, "1")) < full);
    // A fraction given as a script without braces is still one script: its rule must sit more than
    // 4.2 px above the baseline.
    QVERIFY(find(script, Box::Kind::Rule).y < -0.3 * 14);
}

void TestTexLayout::noMissingGlyphs_data() {
    QTest::addColumn<QString>("family");
    QTest::newRow("Liberation Serif (the viewer's default)") << "Liberation Serif";
    QTest::newRow("DejaVu Sans") << "DejaVu Sans";
    QTest::newRow("Liberation Sans") << "Liberation Sans";
}

void TestTexLayout::noMissingGlyphs() {
    QFETCH(QString, family);
    const QString everything = QStringLiteral(
        "\\alpha\\beta\\gamma\\delta\\epsilon\\varepsilon\\zeta\\eta\\theta\\vartheta\\iota"
        "\\kappa\\varkappa\\lambda\\mu\\nu\\xi\\omicron\\pi\\varpi\\rho\\varrho\\sigma\\varsigma"
        "\\tau\\upsilon\\phi\\varphi\\chi\\psi\\omega\\digamma\\Gamma\\Delta\\Theta\\Lambda\\Xi"
        "\\Pi\\Sigma\\Upsilon\\Phi\\Psi\\Omega\\varGamma\\varOmega"
        "\\le\\leq\\ge\\geq\\leqslant\\geqslant\\ne\\approx\\equiv\\sim\\simeq\\cong\\asymp"
        "\\doteq\\propto\\ll\\gg\\prec\\succ\\preceq\\succeq\\in\\notin\\ni\\subset\\supset"
        "\\subseteq\\supseteq\\subsetneq\\supsetneq\\sqsubseteq\\sqsupseteq\\mid\\nmid"
        "\\parallel\\nparallel\\perp\\models\\vdash\\dashv\\smile\\frown\\bowtie\\coloneqq"
        "\\lt\\gt\\to\\gets\\leftrightarrow\\Rightarrow\\Leftarrow\\Leftrightarrow"
        "\\longrightarrow\\longleftarrow\\longleftrightarrow\\Longrightarrow\\Longleftarrow"
        "\\Longleftrightarrow\\iff\\implies\\mapsto\\longmapsto\\uparrow\\downarrow"
        "\\updownarrow\\Uparrow\\Downarrow\\Updownarrow\\nearrow\\searrow\\swarrow\\nwarrow"
        "\\hookrightarrow\\hookleftarrow\\rightleftharpoons\\leftharpoonup\\rightharpoonup"
        "\\leftharpoondown\\rightharpoondown "
        "a\\pm\\mp\\times\\div\\cdot\\ast\\star\\circ\\bullet\\cap\\cup\\uplus\\sqcap\\sqcup"
        "\\vee\\wedge\\setminus\\wr\\diamond\\oplus\\ominus\\otimes\\oslash\\odot\\bigcirc"
        "\\dagger\\ddagger\\amalg\\triangleleft\\triangleright\\bigtriangleup"
        "\\bigtriangledown b"
        "\\infty\\partial\\nabla\\forall\\exists\\nexists\\neg\\emptyset\\varnothing\\aleph"
        "\\hbar\\ell\\wp\\Re\\Im\\imath\\jmath\\angle\\triangle\\top\\bot\\prime\\degree\\flat"
        "\\natural\\sharp\\clubsuit\\diamondsuit\\heartsuit\\spadesuit\\surd\\square"
        "\\checkmark\\S\\P\\dots\\cdots\\vdots\\ddots\\langle\\rangle\\lfloor\\rfloor\\lceil"
        "\\rceil\\|\\backslash f'g''h'''"
        "\\not<\\not>\\not\\le\\not\\ge\\not\\equiv\\not\\sim\\not\\approx\\not\\subset"
        "\\not\\supset\\not\\subseteq\\not\\supseteq\\not\\exists\\not\\cong\\not\\simeq"
        "\\sum\\prod\\coprod\\int\\iint\\iiint\\oint\\bigcup\\bigcap\\bigvee\\bigwedge"
        "\\bigoplus\\bigotimes\\bigodot\\biguplus\\bigsqcup x^{\\sum\\int}"
        "\\mathcal{ABCDEFGHIJKLMNOPQRSTUVWXYZ}\\mathbb{ABCDEFGHIJKLMNOPQRSTUVWXYZ}"
        "\\mathbb{0123456789}\\mathsf{Aa1}\\mathtt{Aa1}\\mathbf{Aa1}\\boldsymbol{\\alpha\\le}");
    // Each of the three families is checked at 16 px.
    const tex::Font font{family, 16, false, false};
    const tex::Layout l = layoutOf(everything, font);
    int glyphs = 0;
    for (const Placed& p : all(l, Box::Kind::Glyphs)) {
        // Loads the font actually resolved for the glyph's face, so the check sees the real font
        // and not just the family name asked for.
        const QRawFont raw = QRawFont::fromFont(l.faces[p.box->face]);
        for (char32_t c : p.box->text.toUcs4()) {
            // The failure message shows the code point in hexadecimal, padded to four digits,
            // along with the family name.
            QVERIFY2(raw.supportsCharacter(c), qPrintable(QStringLiteral("U+%1 in %2")
                                                              .arg(int(c), 4, 16, QLatin1Char('0'))
                                                              .arg(raw.familyName())));
            ++glyphs;
        }
        // Every glyph box must also carry a non-null ink rectangle.
        QVERIFY(!p.box->ink.isNull());
    }
    // More than 300 characters must be checked, so a text that lays out to only a few boxes cannot
    // pass unnoticed.
    QVERIFY(glyphs > 300);
}

void TestTexLayout::colours() {
    const tex::Layout l = layoutOf("\\color{red} x + \\textcolor{#0000ff}{y} \\, z");
    const tex::Metrics m = tex::metricsOf(l);
    // The layout is painted at ratio 2 with no margin, so the image is exactly the measured area
    // in device pixels.
    const QImage image = paintAt(l, 2, QPointF(0, 0), QSize(int(m.width), int(m.height())));
    int red = 0;
    int blue = 0;
    int other = 0;
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x) {
            const QColor c = QColor::fromRgba(image.pixel(x, y));
            // Pixels that are not nearly opaque are skipped. Antialiased edges blend toward
            // transparency and would fit neither colour band.
            if (c.alpha() < 250) {
                continue;
            }
            if (c.red() > 200 && c.blue() < 50) {
                ++red;
            } else if (c.blue() > 200 && c.red() < 50) {
                ++blue;
            } else {
                ++other;
            }
        }
    }
    // All red (the switch runs to the end) but the \textcolor'ed y.
    QVERIFY(red > 20);
    QVERIFY(blue > 10);
    // Any opaque pixel in neither band, for example black from the default colour, fails the test.
    QCOMPARE(other, 0);
    // Without colour the formula takes the painter's.
    const tex::Layout plain = layoutOf("x");
    // A colour of 0 in a box means it carries no colour, so paint uses the colour passed to it.
    QCOMPARE(plain.box.children.front().color, 0u);
}

void TestTexLayout::boxedFramesItsContent() {
    const tex::Layout l = layoutOf("\\boxed{\\frac{a}{b}}");
    const QList<Placed> rules = all(l, Box::Kind::Rule);
    QCOMPARE(rules.size(), 5); // the fraction's and four sides
    QRectF frame;
    // The fraction's rule comes first in preorder, so skipping the first rule leaves the four
    // sides of the frame.
    for (const Placed& r : rules.mid(1)) {
        frame = frame.isNull() ? inkOf(r) : frame.united(inkOf(r));
    }
    QRectF content =
        inkOf(find(l, Box::Kind::Glyphs, "a")).united(inkOf(find(l, Box::Kind::Glyphs, "b")));
    // The frame must enclose the content with at least 2 px to spare on every side.
    QVERIFY(frame.contains(content.adjusted(-2, -2, 2, 2)));
}

// Every construct the formulas of regulations were found to need, each in a small formula:
// it parses, lays out with ink inside its box, and every glyph comes from a font that has it.
void TestTexLayout::everyConstructLaysOut_data() {
    // One row per construct; each row is named by its formula text.
    QTest::addColumn<QString>("text");
    const QStringList constructs = {
        // Roots, large operators and their limits.
        "\\sqrt{x}",
        "\\sqrt[n]{x}",
        "\\sum_{i=1}^n i",
        "\\prod_{k} a_k",
        "\\int_0^1 f",
        "\\oint_C F",
        "\\bigcup_i A_i",
        "\\bigcap_j B_j",
        "\\sum\\limits_i",
        "\\int\\nolimits_a^b",
        "\\lim_{n\\to\\infty} a_n",
        "\\max_x f",
        "\\min_y g",
        "\\sup_n a_n",
        "\\inf_n a_n",
        // Operator names.
        "\\log x",
        "\\ln x",
        "\\exp x",
        "\\sin x",
        "\\cos x",
        "\\tan x",
        "\\det A",
        "\\gcd(a,b)",
        "a \\mod{n}",
        "a \\bmod b",
        "a \\pmod{n}",
        "\\operatorname{Tarif}(x)",
        // Font commands.
        "\\mathrm{d}x",
        "\\mathbf{v}",
        "\\mathit{ab}",
        "\\mathsf{S}",
        "\\mathtt{id}",
        "\\mathcal{L}",
        "\\boldsymbol{\\alpha}",
        "\\text{tarif}",
        "\\textbf{Pasal}",
        "\\textit{ayat}",
        "\\textrm{m}",
        // Accents and over and under marks.
        "\\bar{x}",
        "\\hat{x}",
        "\\widehat{xy}",
        "\\tilde{x}",
        "\\widetilde{xy}",
        "\\vec{v}",
        "\\dot{x}",
        "\\ddot{x}",
        "\\overline{AB}",
        "\\underline{AB}",
        "\\overbrace{a+b}^{2}",
        "\\underbrace{a+b}_{2}",
        // Environments and rows.
        "\\begin{matrix} a & b \\\\ c & d \\end{matrix}",
        "\\begin{pmatrix} a & b \\\\ c & d \\end{pmatrix}",
        "\\begin{bmatrix} a & b \\\\ c & d \\end{bmatrix}",
        "\\begin{Bmatrix} a & b \\\\ c & d \\end{Bmatrix}",
        "\\begin{vmatrix} a & b \\\\ c & d \\end{vmatrix}",
        "\\begin{Vmatrix} a & b \\\\ c & d \\end{Vmatrix}",
        "\\begin{cases} 0 & x<0 \\\\ 1 & x\\ge0 \\end{cases}",
        "\\begin{aligned} a &= b \\\\ &= c \\end{aligned}",
        "\\begin{array}{lcr} a & b & c \\\\ d & e & f \\end{array}",
        "a \\\\ b",
        // Fractions, binomials, brace-less arguments, primes.
        "\\frac{a}{b}",
        "\\dfrac{a}{b}",
        "\\tfrac{a}{b}",
        "\\binom{n}{k}",
        "\\dbinom{n}{k}",
        "x^\\frac12",
        "x_\\alpha",
        "f'(x) + f''(x)",
        // Delimiters.
        "\\left( x \\right)",
        "\\left[ x \\right]",
        "\\left\\{ x \\right\\}",
        "\\left| x \\right|",
        "\\left\\| x \\right\\|",
        "\\left\\langle x \\right\\rangle",
        "\\left\\lfloor x \\right\\rfloor",
        "\\left\\lceil x \\right\\rceil",
        "\\left. x \\right|",
        "\\big( x \\big)",
        "\\Big[ x \\Big]",
        "\\bigg\\{ x \\bigg\\}",
        "\\Bigg| x \\Bigg|",
        // Greek letters, relations, arrows, binary operators and symbols.
        "\\alpha\\beta\\gamma\\delta\\epsilon\\varepsilon\\zeta\\eta\\theta\\vartheta\\iota"
        "\\kappa\\lambda\\mu\\nu\\xi\\omicron\\pi\\varpi\\rho\\varrho\\sigma\\varsigma\\tau"
        "\\upsilon\\phi\\varphi\\chi\\psi\\omega",
        "\\Gamma\\Delta\\Theta\\Lambda\\Xi\\Pi\\Sigma\\Upsilon\\Phi\\Psi\\Omega",
        "a \\le b",
        "a \\ge b",
        "a \\ne b",
        "a \\approx b",
        "a \\equiv b",
        "a \\sim b",
        "a \\in A",
        "a \\notin A",
        "A \\subset B",
        "A \\cup B",
        "A \\cap B",
        "x \\to y",
        "p \\Rightarrow q",
        "p \\iff q",
        "\\pm 1",
        "a \\mp b",
        "a \\cdot b",
        "f \\circ g",
        "a \\div b",
        "a \\mid b",
        "\\infty",
        "\\partial f",
        "\\nabla f",
        "\\forall x",
        "\\exists y",
        "a \\lt b",
        "a \\gt b",
        "1, \\dots, n",
        "1, \\ldots, n",
        "1 + \\cdots + n",
        "\\vdots",
        "\\ddots",
        // Spacing, colour, frames.
        "a\\,b",
        "a\\:b",
        "a\\;b",
        "a\\!b",
        "a\\quad b",
        "a\\qquad b",
        "\\color{red} x",
        "\\boxed{x}",
    };
    for (const QString& construct : constructs) {
        // qPrintable gives the row name as 8-bit text. newRow copies it, so the temporary buffer
        // is enough.
        QTest::newRow(qPrintable(construct)) << construct;
    }
}

void TestTexLayout::everyConstructLaysOut() {
    QFETCH(QString, text);
    const tex::ParseResult parsed = tex::parse(text);
    // Unlike layoutOf, a parse failure here fails only this row, with the parser's message, and
    // the other rows still run.
    QVERIFY2(parsed.ok(), qPrintable(parsed.error->text()));
    const tex::Font font{QStringLiteral("Liberation Serif"), 16, false, false};
    const tex::Layout l = tex::layout(parsed.nodes, font);
    const tex::Metrics m = tex::metricsOf(l);
    QVERIFY(m.width > 0 && m.height() > 0);
    for (const Placed& p : all(l, Box::Kind::Glyphs)) {
        const QRawFont raw = QRawFont::fromFont(l.faces[p.box->face]);
        for (char32_t c : p.box->text.toUcs4()) {
            // Every character of every glyph box must be in the font resolved for its face.
            QVERIFY(raw.supportsCharacter(c));
        }
    }
    const QPoint topLeft(4, 4);
    // The image is painted at ratio 2 with a 4 px logical margin.
    const QImage image = paintAt(l, 2, topLeft, QSize(int(m.width) + 8, int(m.height()) + 8));
    int outside = 0;
    const QRect ink =
        inkRect(image, QRect(topLeft * 2, QSize(int(m.width), int(m.height())) * 2), &outside);
    QVERIFY(!ink.isEmpty());
    QCOMPARE(outside, 0);
}

// Creates the application object and runs every test slot. The .moc include is needed because the
// Q_OBJECT class is declared in this source file.
QTEST_MAIN(TestTexLayout)
#include "tst_tex_layout.moc"
