// Drawing the piece tree as a QTextDocument: block widths, placeholders of inline boxes and where
// the items laid over them go, link anchors, formulas that do not parse, empty blocks.
#include "screens/viewer_screen/rich_text_document.h"

#include "platform/tex/tex_layout.h"

#include <QAbstractTextDocumentLayout>
#include <QFontMetricsF>
#include <QTextBlock>
#include <QTextDocument>
#include <QTextFrame>
#include <QTextLayout>
#include <QTextTable>
#include <QtTest>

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

std::unique_ptr<Built> draw(const QString& html, const rich_text::LayoutOptions& o) {
    auto b = std::make_unique<Built>();
    b->doc->setDocumentMargin(0);
    b->build.build(*b->doc, rich_text::parseHtmlToTextSpans(html), o);
    b->doc->setTextWidth(o.width);
    b->overlays = b->build.overlays(*b->doc);
    return b;
}

// Every child frame (tables included) at any depth, with its rectangle in the document.
void collectFrames(QTextDocument& doc, QTextFrame* frame, QList<QRectF>& out) {
    for (QTextFrame* child : frame->childFrames()) {
        out << doc.documentLayout()->frameBoundingRect(child);
        collectFrames(doc, child, out);
    }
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
    void formulaPlaceholder();
    void unparsableFormulaInRed();
    void scriptsKeepTheLineHeight();
    void overlaysInsideBlocks_data();
    void overlaysInsideBlocks();
    void wideFormulaFitsItsParagraph();
    void longScriptWrapsByWords();
    void trailingBoxes();
    void smallBoxesKeepTheLineHeight();
    void linksAreAnchors();
    void leadingBlockLeavesNoEmptyLine();
    void rebuildReplacesTheContent();
    void deeplyNestedBlocksStayInside();
};

void TestViewerTextDocument::blocksNeverWiderThanTheirParagraph_data() {
    QTest::addColumn<QString>("html");
    QTest::addColumn<double>("width");
    QTest::newRow("list in a narrow paragraph")
        << u"<ol><li>satu dua tiga empat lima enam tujuh</li></ol>"_s << 300.0;
    QTest::newRow("padded division")
        << u"<div style='margin-left: 4em'>teks teks teks</div>"_s << 240.0;
    QTest::newRow("list inside a division")
        << u"<div style='margin-left: 2em'>a<ol><ol><li>b c d e f g</li></ol></ol></div>"_s
        << 200.0;
    QTest::newRow("padding wider than the paragraph")
        << u"<div style='margin-left: 40em'>teks</div>"_s << 120.0;
    QTest::newRow("marker columns give way in a narrow paragraph")
        << u"<div class='li-paragraph'><p>1. <ol><li>a<ol><li>b</li></ol></li></ol></p></div>"_s
        << 90.0;
    QTest::newRow("tab in a narrow list") << u"<ol><li>a\tb\tc</li></ol>"_s << 90.0;
}

void TestViewerTextDocument::blocksNeverWiderThanTheirParagraph() {
    // The window is wide (blocks would be 760 - paddings), the paragraph is not.
    QFETCH(QString, html);
    QFETCH(double, width);
    auto b = draw(html, options(width));
    QVERIFY(!b->doc->rootFrame()->childFrames().isEmpty());
    // Every line of text, at any depth of blocks, lies inside the paragraph.
    for (QTextBlock block = b->doc->begin(); block.isValid(); block = block.next()) {
        if (block.length() <= 1)
            continue; // an empty block beside a table holds nothing and takes no room
        const QRectF r = b->doc->documentLayout()->blockBoundingRect(block);
        QVERIFY2(r.left() >= -0.01 && r.right() <= width + 0.01,
                 qPrintable(u"block %1..%2 in %3"_s.arg(r.left()).arg(r.right()).arg(width)));
    }
    // So do the blocks themselves.
    QList<QRectF> frames;
    collectFrames(*b->doc, b->doc->rootFrame(), frames);
    for (const QRectF& r : frames)
        QVERIFY(r.left() >= -0.01);
    QVERIFY(b->doc->size().width() <= width + 0.01);
}

void TestViewerTextDocument::blockWidthFromTheWindow() {
    // Window 1000, paddings 52 and 0: the block is 708 wide, padding included.
    rich_text::LayoutOptions o = options(760, 1000);
    o.parentLeftPadding = 52;
    auto b = draw(u"<ol><li>x</li></ol>"_s, o);
    QTextTable* table = qobject_cast<QTextTable*>(b->doc->rootFrame()->childFrames().value(0));
    QVERIFY(table);
    QCOMPARE(table->format().leftMargin(), 16.0);
    QCOMPARE(table->format().width().rawValue() + table->format().leftMargin(), 708.0);
}

void TestViewerTextDocument::markerColumn() {
    auto b = draw(u"<p>1. menjamin keautentikan</p>"_s, options(500));
    QTextTable* table = qobject_cast<QTextTable*>(b->doc->rootFrame()->childFrames().value(0));
    QVERIFY(table);
    QCOMPARE(table->columns(), 2);
    QCOMPARE(table->format().columnWidthConstraints().value(0).rawValue(), 32.0);
    QCOMPARE(table->cellAt(0, 0).firstCursorPosition().block().text(), u"1."_s);
    QCOMPARE(table->cellAt(0, 1).firstCursorPosition().block().text(), u"menjamin keautentikan"_s);
    QCOMPARE(table->cellAt(0, 1).firstCursorPosition().blockFormat().alignment(), Qt::AlignJustify);
    QVERIFY(table->cellAt(0, 0).firstCursorPosition().charFormat().font().bold());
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

void TestViewerTextDocument::wideFormulaFitsItsParagraph() {
    const QString formula = u"`UM_(t+1) = UM_(t) + (Max(PE_(t), Inflasi_(t)) xx UM_(t))`"_s;
    auto wide = draw(formula, options(700));
    auto narrow = draw(formula, options(160));
    QCOMPARE(narrow->overlays.size(), std::size_t(1));
    QVERIFY(narrow->overlays[0].pixelSize < wide->overlays[0].pixelSize);
    QVERIFY(narrow->overlays[0].rect.right() <= 160.01);
    QVERIFY(narrow->doc->size().width() <= 160.01);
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
    QVERIFY(doc.rootFrame()->childFrames().isEmpty());
    QVERIFY(build.overlays(doc).empty());
    QVERIFY(!doc.isUndoAvailable());
}

void TestViewerTextDocument::deeplyNestedBlocksStayInside() {
    QString html;
    for (int i = 0; i < 200; ++i)
        html += u"<div style='margin-left: 1em'>"_s;
    html += u"dalam"_s;
    auto b = draw(html, options(300));
    QVERIFY(b->doc->toPlainText().contains(u"dalam"_s));
    QVERIFY(b->doc->size().width() <= 300.01);
}

QTEST_MAIN(TestViewerTextDocument)
#include "tst_viewer_text_document.moc"
