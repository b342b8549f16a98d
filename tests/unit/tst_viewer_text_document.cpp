// Drawing the piece tree as a QTextDocument: block widths, placeholders of inline boxes and where
// the items laid over them go, link anchors, formulas that do not parse, empty blocks.
#include "regulation_text/rich_text_document.h"

#include "platform/tex/tex_layout.h"

#include <QAbstractTextDocumentLayout>
#include <QFontMetricsF>
#include <QTextBlock>
#include <QTextDocument>
#include <QTextLayout>

#include <QtTest>
#include <algorithm>

using namespace Qt::StringLiterals;
using rich_text::Overlay;

namespace {

rich_text::LayoutOptions options(double width, double windowWidth = 1280) {
    rich_text::LayoutOptions o;
    o.style.family = u"DejaVu Serif"_s;
    o.style.pixelSize = 14;
    o.width = width;
    o.windowWidth = windowWidth;
    return o;
}

struct Built {
    std::unique_ptr<QTextDocument> doc = std::make_unique<QTextDocument>();
    rich_text::DocumentBuild build;
    std::vector<Overlay> overlays;
};

std::unique_ptr<Built> draw(const QString& html, const rich_text::LayoutOptions& o,
                            rich_text::ParseOptions parse = {}) {
    auto b = std::make_unique<Built>();
    b->doc->setDocumentMargin(0);
    b->build.build(*b->doc, rich_text::parseHtmlToTextSpans(html, parse), o);
    b->doc->setTextWidth(o.width);
    b->overlays = b->build.overlays(*b->doc);
    return b;
}

// Every line of text lies inside the paragraph, and so does what it draws.
void checkLinesInside(QTextDocument& doc, double width) {
    for (QTextBlock block = doc.begin(); block.isValid(); block = block.next()) {
        const QRectF r = doc.documentLayout()->blockBoundingRect(block);
        QTextLayout* layout = block.layout();
        for (int i = 0; layout && i < layout->lineCount(); ++i) {
            const QTextLine line = layout->lineAt(i);
            const double left = r.x() + line.x();
            const double right = left + std::max(line.width(), line.naturalTextWidth());
            QVERIFY2(left >= -0.01 && right <= width + 0.01,
                     qPrintable(u"line %1..%2 in %3: \"%4\""_s.arg(left).arg(right).arg(width).arg(
                         block.text().mid(line.textStart(), line.textLength()))));
        }
    }
    QVERIFY(doc.size().width() <= width + 0.01);
}

// The x of a document position.
double xAt(QTextDocument& doc, int position) {
    const QTextBlock block = doc.findBlock(position);
    const QTextLine line = block.layout()->lineForTextPosition(position - block.position());
    return doc.documentLayout()->blockBoundingRect(block).x() +
           line.cursorToX(position - block.position());
}

// The line that holds a document position, and its top and bottom in the document.
struct LineBox {
    double top = 0;
    double baseline = 0;
    double bottom = 0;
};

LineBox lineAt(QTextDocument& doc, int position) {
    const QTextBlock block = doc.findBlock(position);
    const QTextLine line = block.layout()->lineForTextPosition(position - block.position());
    const double y = doc.documentLayout()->blockBoundingRect(block).y() + line.y();
    return {y, y + line.ascent(), y + line.height()};
}

} // namespace

class TestViewerTextDocument : public QObject {
    Q_OBJECT
private slots:
    void blocksNeverWiderThanTheirParagraph_data();
    void blocksNeverWiderThanTheirParagraph();
    void blockWidthFromTheWindow();
    void markerColumn();
    void nestedMarkersShareTheFirstLine();
    void wideMarkerPushesItsText();
    void formulaPlaceholder();
    void unparsableFormulaInRed();
    void scriptsKeepTheLineHeight();
    void overlaysInsideBlocks_data();
    void overlaysInsideBlocks();
    void overlayInRightToLeftRun_data();
    void overlayInRightToLeftRun();
    void wideFormulaFitsItsParagraph();
    void longScriptWrapsByWords();
    void trailingBoxes();
    void boxesWrapAfterAnOpeningBracket();
    void smallBoxesKeepTheLineHeight();
    void linksAreAnchors();
    void leadingBlockLeavesNoEmptyLine();
    void rebuildReplacesTheContent();
    void deeplyNestedBlocksStayInside();
    void linesBeforeAWrappedFormulaAreNotSpread_data();
    void linesBeforeAWrappedFormulaAreNotSpread();
    void justifiedBetweenWords();
    void foundInputsStayInside_data();
    void foundInputsStayInside();
    void formulaGluedToABracketWraps();
};

void TestViewerTextDocument::blocksNeverWiderThanTheirParagraph_data() {
    QTest::addColumn<QString>("html");
    QTest::addColumn<double>("width");
    QTest::addColumn<double>("fontSize");
    QTest::newRow("list in a narrow paragraph")
        << u"<ol><li>satu dua tiga empat lima enam tujuh</li></ol>"_s << 300.0 << 14.0;
    QTest::newRow("padded division")
        << u"<div style='margin-left: 4em'>teks teks teks</div>"_s << 240.0 << 14.0;
    QTest::newRow("list inside a division")
        << u"<div style='margin-left: 2em'>a<ol><ol><li>b c d e f g</li></ol></ol></div>"_s << 200.0
        << 14.0;
    QTest::newRow("padding wider than the paragraph")
        << u"<div style='margin-left: 40em'>teks</div>"_s << 120.0 << 14.0;
    QTest::newRow("marker columns give way in a narrow paragraph")
        << u"<div class='li-paragraph'><p>1. <ol><li>a<ol><li>b</li></ol></li></ol></p></div>"_s
        << 90.0 << 14.0;
    QTest::newRow("tab in a narrow list") << u"<ol><li>a\tb\tc</li></ol>"_s << 90.0 << 14.0;
    QTest::newRow("long word in a nested list")
        << u"<ol><li>a<ol><li>b<ol><li>Penyelenggaraanketenagalistrikansebagaimana "
           u"dimaksud</li></ol></li></ol></li></ol>"_s
        << 160.0 << 16.0;
    QTest::newRow("long word split between runs")
        << u"<div style='margin-left: 2em'><p>1. Ketenaga<b>listrikan</b><i>nasional</i>"
           u"Indonesia</p></div>"_s
        << 120.0 << 16.0;
    QTest::newRow("formula glued to the text in a narrow block")
        << u"<ol><li>nilai`UM_(t+1)=UM_(t)+(Max(PE_(t),Inflasi_(t))xxUM_(t))`x</li></ol>"_s << 110.0
        << 16.0;
    QTest::newRow("blanks before a formula")
        << u"<div style='margin-left: 1em'>                              `x^2`</div>"_s << 90.0
        << 16.0;
    // Qt's line breaking lets such words run past the edge; these letters show it.
    const QString odd = QString(16, QChar(0xFFFD));
    QTest::newRow("word of several styles wider than the line")
        << u"mu%1mula<u>\uFFFDg\\\uFFFD\uFFFD\uFFFD\uFFFD</u>"_s.arg(odd) << 90.0 << 16.0;
    QTest::newRow("raw formula text inside a long word")
        << u"mu%1mula`\uFFFDg\\\uFFFD\uFFFD\uFFFD\uFFFD"_s.arg(odd) << 90.0 << 16.0;
    QTest::newRow("blank after a line break before a wide formula")
        << u"nilai<br> `UM_(t+1) = UM_(t) + (Max(PE_(t), Inflasi_(t)) xx UM_(t))`"_s << 90.0
        << 16.0;
    QTest::newRow("right-to-left letters after a marker")
        << u"<ol><li>\u068Cxoo \u0627\u0644\u0639\u0631\u0628\u064A\u0629 teks</li></ol>"_s << 600.0
        << 16.0;
    QTest::newRow("table in a list item")
        << u"<ol><li><table><tr><td>Golongan</td><td>Tarif paling tinggi per bulan</td></tr>"
           u"<tr><td>A</td><td>Rp10.000</td></tr></table></li></ol>"_s
        << 160.0 << 16.0;
    QTest::newRow("wide marker in large letters")
        << u"<p>(12) menjamin keautentikan dan keutuhan</p>"_s << 200.0 << 30.0;
}

void TestViewerTextDocument::blocksNeverWiderThanTheirParagraph() {
    // The window is wide (blocks would be 760 - paddings), the paragraph is not. Action boxes
    // follow the text as on every provision row.
    QFETCH(QString, html);
    QFETCH(double, width);
    QFETCH(double, fontSize);
    rich_text::LayoutOptions o = options(width);
    o.style.pixelSize = fontSize;
    o.trailing = {{0, 60, 14, 6}, {1, 20, 14, 5}};
    auto b = draw(html, o);
    checkLinesInside(*b->doc, width);
    for (const Overlay& overlay : b->overlays)
        QVERIFY2(
            overlay.rect.left() >= -0.01 && overlay.rect.right() <= width + 0.01,
            qPrintable(u"overlay %1..%2"_s.arg(overlay.rect.left()).arg(overlay.rect.right())));
}

void TestViewerTextDocument::blockWidthFromTheWindow() {
    // Window 1000, paddings 52 and 0: the block is 708 wide, padding included; the item's
    // marker stands at its padding, the text after the 28-pixel marker column.
    rich_text::LayoutOptions o = options(760, 1000);
    o.parentLeftPadding = 52;
    auto b = draw(u"<ol><li>x</li></ol>"_s, o);
    const QTextBlock block = b->doc->begin();
    QCOMPARE(block.text(), u"1.\tx"_s);
    QCOMPARE(block.blockFormat().leftMargin(), 16.0 + 28.0);
    QCOMPARE(block.blockFormat().rightMargin(), 760.0 - 708.0);
    QCOMPARE(xAt(*b->doc, 0), 16.0);
    QCOMPARE(xAt(*b->doc, 3), 44.0);
}

void TestViewerTextDocument::markerColumn() {
    // A hanging first line: the bold marker in its 32-pixel column, the justified text after it,
    // every further line at the column's edge.
    auto b = draw(u"<p>1. menjamin keautentikan dan keutuhan data elektronik yang dikirim "
                  u"melalui sistem elektronik milik penyelenggara</p>"_s,
                  options(300));
    const QTextBlock block = b->doc->begin();
    QVERIFY(block.text().startsWith(u"1.\tmenjamin"_s));
    QCOMPARE(block.blockFormat().alignment(), Qt::AlignJustify);
    QCOMPARE(xAt(*b->doc, 0), 0.0);
    QCOMPARE(xAt(*b->doc, 3), 32.0);
    QVERIFY(block.layout()->lineCount() > 1);
    for (int i = 1; i < block.layout()->lineCount(); ++i)
        QCOMPARE(block.layout()->lineAt(i).x(), 32.0);
    QTextCursor c(block);
    c.setPosition(1);
    QVERIFY(c.charFormat().font().bold());
    c.setPosition(5);
    QVERIFY(!c.charFormat().font().bold());
}

void TestViewerTextDocument::nestedMarkersShareTheFirstLine() {
    // A paragraph whose text starts with another paragraph: both markers on the first line, each
    // in its own column.
    auto b = draw(u"<p>1. <p>a. isi pertama</p></p><p>2. isi kedua</p>"_s, options(600));
    const QString text = b->doc->toPlainText();
    QVERIFY(text.startsWith(u"1.\ta.\tisi pertama"_s));
    QCOMPARE(xAt(*b->doc, 0), 0.0);
    QCOMPARE(xAt(*b->doc, 3), 32.0);
    QCOMPARE(xAt(*b->doc, 6), 64.0);
    const int second = text.indexOf(u"isi kedua"_s);
    QCOMPARE(text.mid(second - 3, 3), u"2.\t"_s);
    QCOMPARE(xAt(*b->doc, second - 3), 0.0);
    QCOMPARE(xAt(*b->doc, second), 32.0);
}

void TestViewerTextDocument::wideMarkerPushesItsText() {
    // In large letters "(12)" is wider than its column: the text of the first line starts a
    // blank after it, the further lines at the column's edge.
    rich_text::LayoutOptions o = options(400);
    o.style.pixelSize = 30;
    auto b = draw(u"<p>(12) menjamin keautentikan dan keutuhan data</p>"_s, o);
    const QTextBlock block = b->doc->begin();
    QVERIFY(block.text().startsWith(u"(12)\tmenjamin"_s));
    const double markerEnd = xAt(*b->doc, 4);
    QVERIFY(xAt(*b->doc, 5) > markerEnd + 1);
    QVERIFY(xAt(*b->doc, 5) > 32);
    QCOMPARE(block.layout()->lineAt(1).x(), 32.0);
}

void TestViewerTextDocument::formulaPlaceholder() {
    auto b = draw(u"biaya `B = (V xx T)/(12)` per bulan"_s, options(600));
    QCOMPARE(b->overlays.size(), std::size_t(1));
    const Overlay& o = b->overlays[0];
    QCOMPARE(o.kind, Overlay::Kind::Formula);
    QCOMPARE(o.text, u"B = (V xx T)/(12)"_s);
    // The formula's box with 2 of room across and 4 down.
    const tex::Metrics m = tex::measure(o.tex, {u"DejaVu Serif"_s, 14, false, false});
    QVERIFY(m.ok);
    QCOMPARE(o.rect.size(), QSizeF(m.width + 4, m.height() + 8));
    // A fraction is taller than the text: its line grows to hold it.
    const LineBox line = lineAt(*b->doc, o.position);
    QVERIFY(o.rect.top() >= line.top - 0.01);
    QVERIFY(o.rect.bottom() <= line.bottom + 0.01);
    QVERIFY(line.bottom - line.top >= o.rect.height());
    // It stands after "biaya ".
    QFontMetricsF fm(rich_text::fontFor(options(600).style, {}));
    QVERIFY(qAbs(o.rect.left() - fm.horizontalAdvance(u"biaya "_s)) < 1.5);
}

void TestViewerTextDocument::unparsableFormulaInRed() {
    rich_text::LayoutOptions o = options(600);
    o.errorColor = QColor(0xFFC62828);
    // Unbalanced braces cannot be set: the text as written, in red.
    auto b = draw(u"nilai `{a` akhir"_s, o);
    QVERIFY(b->overlays.empty());
    QTextCursor c(b->doc.get());
    const int at = b->doc->toPlainText().indexOf(u"{a"_s);
    QVERIFY(at > 0);
    c.setPosition(at + 1);
    QCOMPARE(c.charFormat().foreground().color(), o.errorColor);
}

void TestViewerTextDocument::scriptsKeepTheLineHeight() {
    auto plain = draw(u"luas m2 dan H2O"_s, options(600));
    auto scripts = draw(u"luas m<sup>2</sup> dan H<sub>2</sub>O"_s, options(600));
    QCOMPARE(scripts->doc->size().height(), plain->doc->size().height());
    QCOMPARE(scripts->overlays.size(), std::size_t(2));
    const Overlay& sup = scripts->overlays[0];
    const Overlay& sub = scripts->overlays[1];
    QCOMPARE(sup.kind, Overlay::Kind::Superscript);
    QCOMPARE(sub.kind, Overlay::Kind::Subscript);
    QCOMPARE(sup.pixelSize, 11.0); // 0.75 of 14, whole pixels
    const LineBox line = lineAt(*scripts->doc, sup.position);
    QFontMetricsF small(rich_text::fontFor(options(600).style, {}, sup.pixelSize));
    const double supBaseline = sup.rect.top() + small.ascent();
    const double subBaseline = sub.rect.top() + small.ascent();
    QVERIFY(supBaseline < line.baseline - 4);
    QVERIFY(subBaseline > line.baseline + 1);
    QVERIFY(sub.rect.left() > sup.rect.right());
}

void TestViewerTextDocument::overlaysInsideBlocks_data() {
    QTest::addColumn<QString>("html");
    QTest::addColumn<double>("left"); // where the text before the formula starts
    QTest::addColumn<QString>("before");
    QTest::newRow("in a division")
        << u"<div style='margin-left: 2em'>nilai `x^2` tetap</div>"_s << 32.0 << u"nilai "_s;
    QTest::newRow("in a marker table") << u"<p>1. nilai `x^2` tetap</p>"_s << 32.0 << u"nilai "_s;
    QTest::newRow("in a nested block")
        << u"<p>1. <div style='margin-left: 1em'>nilai m<sup>2</sup></div></p>"_s << 48.0
        << u"nilai m"_s;
}

void TestViewerTextDocument::overlaysInsideBlocks() {
    QFETCH(QString, html);
    QFETCH(double, left);
    QFETCH(QString, before);
    auto b = draw(html, options(600));
    QCOMPARE(b->overlays.size(), std::size_t(1));
    const QFontMetricsF fm(rich_text::fontFor(options(600).style, {}));
    const double expected = left + fm.horizontalAdvance(before);
    QVERIFY2(qAbs(b->overlays[0].rect.left() - expected) < 1.5,
             qPrintable(u"at %1, expected %2"_s.arg(b->overlays[0].rect.left()).arg(expected)));
    // On its line, not above or below it.
    const LineBox line = lineAt(*b->doc, b->overlays[0].position);
    QVERIFY(b->overlays[0].rect.bottom() > line.top && b->overlays[0].rect.top() < line.bottom);
}

void TestViewerTextDocument::overlayInRightToLeftRun_data() {
    QTest::addColumn<QString>("html");
    // Between a right-to-left letter and a number the object's character is laid out right to
    // left: its left edge is where the cursor after it stands.
    QTest::newRow("formula") << u"<p>\u0627\u0644\u0639 `x^2+y^2` 2024 teks</p>"_s;
    QTest::newRow("superscript") << u"<p>\u0627\u0644\u0639 <sup>2</sup> 2024 teks</p>"_s;
    QTest::newRow("left to right") << u"<p>nilai `x^2+y^2` 2024 teks</p>"_s;
}

void TestViewerTextDocument::overlayInRightToLeftRun() {
    QFETCH(QString, html);
    auto b = draw(html, options(600));
    QCOMPARE(b->overlays.size(), std::size_t(1));
    const Overlay& overlay = b->overlays[0];
    // Drawn in the room left for it: no other character of the paragraph stands inside it.
    const QTextBlock block = b->doc->findBlock(overlay.position);
    for (int q = block.position(); q < block.position() + block.length() - 1; ++q) {
        if (q == overlay.position || q == overlay.position + 1)
            continue;
        const double x = xAt(*b->doc, q);
        QVERIFY2(x <= overlay.rect.left() + 0.5 || x >= overlay.rect.right() - 0.5,
                 qPrintable(u"position %1 at %2 inside the overlay %3..%4"_s.arg(q)
                                .arg(x)
                                .arg(overlay.rect.left())
                                .arg(overlay.rect.right())));
    }
}

void TestViewerTextDocument::wideFormulaFitsItsParagraph() {
    const QString formula = u"`UM_(t+1) = UM_(t) + (Max(PE_(t), Inflasi_(t)) xx UM_(t))`"_s;
    // At the text's size however narrow the paragraph (at 600 and font 20 too): the formula
    // takes the paragraph's width and scrolls sideways through the rest.
    auto wide = draw(formula, options(700));
    auto narrow = draw(formula, options(160));
    QCOMPARE(narrow->overlays.size(), std::size_t(1));
    QCOMPARE(narrow->overlays[0].pixelSize, 14.0);
    QCOMPARE(narrow->overlays[0].pixelSize, wide->overlays[0].pixelSize);
    QCOMPARE(narrow->overlays[0].contentWidth, wide->overlays[0].contentWidth);
    QVERIFY(narrow->overlays[0].contentWidth > 160);
    QVERIFY(narrow->overlays[0].rect.right() <= 160.01);
    QVERIFY(narrow->doc->size().width() <= 160.01);
    QCOMPARE(wide->overlays[0].rect.width(), wide->overlays[0].contentWidth);
    rich_text::LayoutOptions large = options(600);
    large.style.pixelSize = 20;
    auto wage = draw(formula, large);
    QCOMPARE(wage->overlays[0].pixelSize, 20.0);
    QVERIFY(wage->overlays[0].rect.height() > 20);
}

void TestViewerTextDocument::longScriptWrapsByWords() {
    auto b = draw(u"catatan<sup>satu dua tiga empat lima enam tujuh delapan sembilan</sup>"_s,
                  options(120));
    QCOMPARE(b->overlays.size(), std::size_t(9));
    QCOMPARE(b->overlays[0].text, u"satu"_s);
    QVERIFY(b->overlays.back().rect.top() > b->overlays.front().rect.top());
    QVERIFY(b->doc->size().width() <= 120.01);
}

void TestViewerTextDocument::trailingBoxes() {
    rich_text::LayoutOptions o = options(600);
    o.trailing = {{0, 80, 16, 6}, {1, 30, 14, 5}};
    auto b = draw(u"Undang-Undang ini mulai berlaku."_s, o);
    QCOMPARE(b->overlays.size(), std::size_t(2));
    QCOMPARE(b->overlays[0].boxId, 0);
    QCOMPARE(b->overlays[1].boxId, 1);
    QCOMPARE(b->overlays[0].rect.size(), QSizeF(80, 16));
    const QFontMetricsF fm(rich_text::fontFor(o.style, {}));
    const double textEnd = fm.horizontalAdvance(u"Undang-Undang ini mulai berlaku."_s);
    QVERIFY(qAbs(b->overlays[0].rect.left() - (textEnd + 6)) < 1.5);
    QVERIFY(qAbs(b->overlays[1].rect.left() - (b->overlays[0].rect.right() + 5)) < 1.5);
    // Centred on the text's middle.
    const LineBox line = lineAt(*b->doc, b->overlays[0].position);
    const double middle = line.baseline - (fm.ascent() - fm.descent()) / 2;
    QVERIFY(qAbs(b->overlays[0].rect.center().y() - middle) < 0.5);
}

void TestViewerTextDocument::boxesWrapAfterAnOpeningBracket() {
    // Found by the fuzzer: an unfinished formula whose raw text ends in opening brackets of two
    // styles. No line may break after an opening bracket, and Qt breaks a word too wide for its
    // line only within one run of text, so the boxes went along with it past the edge.
    const QByteArray input = QByteArray::fromBase64(
        "biBmb3ItbWx1YSD///v/YP9nKS8oMFtTaFtbX28tU290eS85/7kui6Loui57e3t7PSZ1OzwvW3RbOzx1W1s=");
    rich_text::LayoutOptions o = options(90);
    o.style.pixelSize = 16;
    o.parentLeftPadding = 52;
    o.trailing = {{0, 60, 14, 6}, {1, 20, 14, 5}};
    auto b = draw(QString::fromUtf8(input), o, {true});
    QCOMPARE(b->overlays.size(), std::size_t(2));
    for (const Overlay& overlay : b->overlays)
        QVERIFY2(
            overlay.rect.left() >= -0.01 && overlay.rect.right() <= 90.01,
            qPrintable(u"overlay %1..%2"_s.arg(overlay.rect.left()).arg(overlay.rect.right())));
}

void TestViewerTextDocument::smallBoxesKeepTheLineHeight() {
    rich_text::LayoutOptions o = options(600);
    auto plain = draw(u"teks"_s, o);
    o.trailing = {{0, 20, 14, 5}};
    auto boxed = draw(u"teks"_s, o);
    QCOMPARE(boxed->doc->size().height(), plain->doc->size().height());
}

void TestViewerTextDocument::linksAreAnchors() {
    rich_text::LayoutOptions o = options(600);
    auto b = draw(u"lihat <a href='https://x.id/p?id=42'>Pasal 4</a>"_s, o);
    QTextCursor c(b->doc.get());
    c.setPosition(b->doc->toPlainText().indexOf(u"Pasal"_s) + 1);
    const QTextCharFormat f = c.charFormat();
    QVERIFY(f.isAnchor());
    QCOMPARE(f.anchorHref(), u"https://x.id/p?id=42"_s);
    QCOMPARE(f.foreground().color(), o.linkColor);
    QVERIFY(f.font().bold() && f.font().underline());
    QCOMPARE(b->doc->documentLayout()->anchorAt(QPointF(1, 5)), QString());
}

void TestViewerTextDocument::leadingBlockLeavesNoEmptyLine() {
    // A paragraph that starts with a block is as tall as the block: the empty text blocks
    // around a frame take no room.
    auto plain = draw(u"satu"_s, options(400));
    auto block = draw(u"<p>satu</p>"_s, options(400));
    QVERIFY(qAbs(block->doc->size().height() - (plain->doc->size().height() + 6)) < 1.01);
    QVERIFY(qAbs(rich_text::firstBaseline(*block->doc) - rich_text::firstBaseline(*plain->doc)) <
            0.01);
}

void TestViewerTextDocument::rebuildReplacesTheContent() {
    QTextDocument doc;
    rich_text::DocumentBuild build;
    build.build(doc, rich_text::parseHtmlToTextSpans(u"<ol><li>a `x` </li></ol>b `y`"_s),
                options(400));
    build.build(doc, rich_text::parseHtmlToTextSpans(u"baru"_s), options(400));
    QCOMPARE(doc.toPlainText(), u"baru"_s);
    QCOMPARE(doc.blockCount(), 1);
    QVERIFY(build.overlays(doc).empty());
    QVERIFY(!doc.isUndoAvailable());
}

void TestViewerTextDocument::deeplyNestedBlocksStayInside() {
    QString html;
    for (int i = 0; i < 200; ++i)
        html += u"<div style='margin-left: 1em'>"_s;
    html += u"dalam"_s;
    auto b = draw(html, options(300));
    // The text stays (a word wider than the little room left breaks between its letters).
    QVERIFY(b->doc->toPlainText().remove(QChar(0x200B)).contains(u"dalam"_s));
    checkLinesInside(*b->doc, 300);
}

void TestViewerTextDocument::linesBeforeAWrappedFormulaAreNotSpread_data() {
    // The formula is wider than what is left of the line, so it wraps; the line before it keeps
    // its natural spacing.
    QTest::addColumn<QString>("html");
    QTest::addColumn<QString>("words");
    const QString formula = u"`UM_(t+1) = UM_(t) + (Max(PE_(t), Inflasi_(t)) xx UM_(t))`"_s;
    QTest::newRow("one word") << u"Rumus: "_s + formula << u"Rumus:"_s;
    QTest::newRow("one word after a marker")
        << u"<p>a. Rumus: "_s + formula + u"</p>"_s << u"Rumus:"_s;
    QTest::newRow("words") << u"nilai upah minimum: "_s + formula + u" berlaku"_s
                           << u"nilai upah minimum:"_s;
}

void TestViewerTextDocument::linesBeforeAWrappedFormulaAreNotSpread() {
    QFETCH(QString, html);
    QFETCH(QString, words);
    auto b = draw(html, options(300));
    const QString text = b->doc->toPlainText();
    const int start = int(text.indexOf(words));
    QVERIFY(start >= 0);
    QCOMPARE(b->overlays.size(), std::size_t(1));
    const QFont font = rich_text::fontFor(options(300).style, {});
    const double natural = QFontMetricsF(font).horizontalAdvance(words);
    const double drawn = xAt(*b->doc, start + int(words.size())) - xAt(*b->doc, start);
    QVERIFY2(std::abs(drawn - natural) < 1, qPrintable(u"%1 vs %2"_s.arg(drawn).arg(natural)));
    // The formula starts the next line.
    QVERIFY(b->overlays[0].rect.top() > lineAt(*b->doc, start).bottom - 1);
}

void TestViewerTextDocument::justifiedBetweenWords() {
    // A paragraph of several lines is still justified: its first line reaches the right edge.
    auto b = draw(u"menjamin keautentikan dan keutuhan data elektronik yang dikirim melalui "
                  u"sistem elektronik milik penyelenggara"_s,
                  options(300));
    const QTextLine first = b->doc->begin().layout()->lineAt(0);
    QVERIFY(b->doc->begin().layout()->lineCount() > 1);
    QCOMPARE(b->doc->toPlainText().count(QChar::LineSeparator), 0);
    QVERIFY(first.cursorToX(first.textStart() + first.textLength()) > 299);
}

void TestViewerTextDocument::foundInputsStayInside_data() {
    // Inputs that once drew a line past its paragraph's edge, with the layout they were drawn in.
    QTest::addColumn<QByteArray>("input");
    QTest::addColumn<bool>("explanation");
    QTest::addColumn<double>("width");
    QTest::addColumn<double>("fontSize");
    QTest::addColumn<double>("parentLeftPadding");
    QTest::newRow("list markup with tabs, control characters and a backquote")
        << QByteArray::fromBase64(
               "PG9RPGNRbGk+AQAAAgkJCQkJCQkJJgkJCQlgQiAAAAAAAAAAAABsaTo8bGk+eTwvbGk+"
               "PC9vbD48L2xpPjwJCQkJCQkJ")
        << true << 90.0 << 16.0 << 52.0;
    QTest::newRow("blanks after a list, before the boxes")
        << QByteArray("<ol><li>y</li></ol>\t\t\t\t\t\t\t") << false << 90.0 << 16.0 << 52.0;
    // A formula between a right-to-left letter and a number is itself laid out right to left.
    QTest::newRow("formula after unreadable bytes in a narrow column")
        << QByteArray::fromBase64(
               "bz5ERkthaVNodSM8PL5MdWFzIG08c3VwPjE8L3N1cD5odbQjPGI+"
               "TyBkZW5nYWxhIGBCID0gKFYgeFhWICkv"
               "KDA2KWAgZGFuIG4gZm9kZW4CAGdhbtqZkI2SipOeIGBCbF7/39/f39/"
               "f399jPG5zYSBgbGFzcz0nc3VvKURG"
               "39/f39/f399jPCBkYW4gSDxzdWI+Mjwvc3ViPk8gZGVuZ2FuIGZvcm11bGEgYEJsXv/f39/f39/"
               "f32M8bnNh"
               "IGBsYXNzdXA+IGRhbiBIPHN1Yj4ycz0nc3VvKURG39/f39/f399jPG5zYSBgbGFzcz0nc0th")
        << false << 90.0 << 10.0 << 0.0;
    // The same, with the formula alone on its line before blanks: Qt's cursor after it stands
    // well inside the line.
    QTest::newRow("right-to-left formula ending its line")
        << QByteArray::fromBase64(
               "bz5ERkthaVNodSM8PL5MdWFzIG08c3VwPjE8L3N1cD5odbQjPGI+TyAgPSAoViB4WFYgKS8oMDYp"
               "YCBkICkvKDA2KWAgZGFuIG4gZm9kZW4CAGdhbtqZkI2SipOeIGBCbF7/39/f39/f399jPG5zYSBg"
               "bGFzcz0nc3VvKURG3wsAAAAAAAAAPgEAAAIJCQkJCTEJCSYJCQkJYEIgAEAAAAAAAAAAAGxpOjxs"
               "aT55PC9saT48L29sPjwvj5bBw/b29vYJCQk+IGRhtCBIPHN1Yj4zcz0nc3VvKURG39/f39/f399j"
               "PG5zYSBgbGFzcz0nc0th")
        << false << 90.0 << 10.0 << 0.0;
}

void TestViewerTextDocument::foundInputsStayInside() {
    QFETCH(QByteArray, input);
    QFETCH(bool, explanation);
    QFETCH(double, width);
    QFETCH(double, fontSize);
    QFETCH(double, parentLeftPadding);
    rich_text::LayoutOptions o = options(width);
    o.style.pixelSize = fontSize;
    o.parentLeftPadding = parentLeftPadding;
    o.trailing = {{0, 60, 14, 6}, {1, 20, 14, 5}};
    auto b = draw(QString::fromUtf8(input), o, {explanation});
    checkLinesInside(*b->doc, width);
    for (const Overlay& overlay : b->overlays)
        QVERIFY2(
            overlay.rect.left() >= -0.01 && overlay.rect.right() <= width + 0.01,
            qPrintable(u"overlay %1..%2"_s.arg(overlay.rect.left()).arg(overlay.rect.right())));
}

void TestViewerTextDocument::formulaGluedToABracketWraps() {
    // Found by the fuzzer: an unfinished formula glued to an opening bracket, after a word too
    // wide for the line (the bytes are not UTF-8). Qt allowed no break between the bracket and
    // the formula, so the formula went past the edge with the word's last letters. Qt's own
    // rounding lets "H" and its subscript pass the edge by half a pixel: lines get the fuzzer's
    // slack, the formula none.
    const QByteArray input("Luas m updan H<sub>2</sub>O \xff\xff\xff\xff\xff\xff\xff\xffs[`B"
                           "\xff\xff\xff\xff\xff\xff\xffs");
    const double width = 90;
    rich_text::LayoutOptions o = options(width);
    o.style.pixelSize = 10;
    o.parentLeftPadding = 52;
    o.trailing = {{0, 60, 14, 6}, {1, 20, 14, 5}};
    auto b = draw(QString::fromUtf8(input), o, {true});
    for (QTextBlock block = b->doc->begin(); block.isValid(); block = block.next()) {
        const double x = b->doc->documentLayout()->blockBoundingRect(block).x();
        for (int i = 0; i < block.layout()->lineCount(); ++i) {
            const QTextLine line = block.layout()->lineAt(i);
            QVERIFY(x + line.x() + line.naturalTextWidth() <= width + 1);
        }
    }
    bool formula = false;
    for (const Overlay& overlay : b->overlays) {
        formula = formula || overlay.kind == Overlay::Kind::Formula;
        QVERIFY2(
            overlay.rect.left() >= -0.01 && overlay.rect.right() <= width + 0.01,
            qPrintable(u"overlay %1..%2"_s.arg(overlay.rect.left()).arg(overlay.rect.right())));
    }
    QVERIFY(formula);
}

QTEST_MAIN(TestViewerTextDocument)
#include "tst_viewer_text_document.moc"
