// Renders arbitrary text as regulation markup: parses it into the viewer's piece tree (as a
// provision and as an article explanation), draws the tree into a text document at a width the
// input picks, and measures where the inline items go. No crash, no stack overflow, no leak;
// every block keeps inside its paragraph and every item has a finite, non-negative size.
#include "regulation_text/rich_text_document.h"
#include "regulation_text/rich_text_renderer.h"

#include <QAbstractTextDocumentLayout>
#include <QGuiApplication>
#include <QTextBlock>
#include <QTextDocument>
#include <QTextLayout>

#include <algorithm>

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>

namespace {

// A failed check names its line, so a crash found in CI tells which rule the input broke.
void check(bool condition, unsigned line = __builtin_LINE()) {
    if (!condition) {
        std::fprintf(stderr, "fuzz_viewer_text: check failed at line %u\n", line);
        std::abort();
    }
}

void checkPieces(const rich_text::Pieces& pieces, int depth) {
    check(depth <= rich_text::maxBlockDepth + 1);
    for (const rich_text::Piece& p : pieces) {
        check(std::isfinite(p.leftPadding) && p.leftPadding >= 0);
        check(p.markerWidth == 0 || p.markerWidth == 28 || p.markerWidth == 32);
        if (p.kind == rich_text::Piece::Kind::Block) {
            checkPieces(p.marker, depth + 1);
            checkPieces(p.content, depth + 1);
        }
    }
}

// Every paragraph, at any depth of blocks, keeps its margins inside the document's width: a
// block never reaches past the paragraph that holds it.
void checkParagraphs(QTextDocument& doc, double width) {
    for (QTextBlock block = doc.begin(); block.isValid(); block = block.next()) {
        const QTextBlockFormat f = block.blockFormat();
        check(f.rightMargin() >= 0 && f.leftMargin() + f.textIndent() >= -0.01);
        check(f.leftMargin() + f.rightMargin() <= width + 0.01);
    }
}

// Text of Latin letters only: Qt's own line breaking lets a word that mixes scripts (or the
// replacement letters of other fonts) pass the edge by a few pixels, which is not the layout's.
bool latinText(const QString& text) {
    for (QChar c : text)
        if (c.unicode() >= 0x0250 && c != QChar(0x200B) && c != QChar::LineSeparator &&
            c != QChar::ObjectReplacementCharacter)
            return false;
    return true;
}

// Where the line's text ends: the right edge of its last character that draws anything (trailing
// blanks hang past the edge, as in any flowing text), in the layout's coordinates.
double lineEnd(const QString& text, const QTextLine& line) {
    for (int i = line.textStart() + line.textLength() - 1; i >= line.textStart(); --i) {
        const QChar c = text[i];
        if (c == u' ' || c == u'\t' || c == QChar(0x200B) || c == QChar::LineSeparator)
            continue;
        return std::max(line.cursorToX(i), line.cursorToX(i + 1));
    }
    return line.x();
}

// Every line of text, at any depth of blocks, lies inside the paragraph, and so does what it
// draws; the document is no wider than its lines.
void checkLines(QTextDocument& doc, double width) {
    // Qt breaks lines by the letters' advances, to its fixed-point rounding. A letter's ink may
    // reach past its advance (a slanted letter, an angle bracket: 2 px at 10 px), and Qt's own
    // width of a line counts that overhang, even for the letter before an object that ends the
    // line; the text's advances are what must stay inside.
    const double slack = 1.0;
    double widest = 0;
    for (QTextBlock block = doc.begin(); block.isValid(); block = block.next()) {
        const QRectF r = doc.documentLayout()->blockBoundingRect(block);
        QTextLayout* layout = block.layout();
        for (int i = 0; layout && i < layout->lineCount(); ++i) {
            const QTextLine line = layout->lineAt(i);
            const double left = r.x() + line.x();
            check(left >= -0.01);
            widest = std::max(widest, left + std::max(line.width(), line.naturalTextWidth()));
            check(r.x() + lineEnd(block.text(), line) <= width + slack);
        }
    }
    check(doc.size().width() <= std::max(width + slack, widest + 0.01));
}

QGuiApplication* application = nullptr;

// Ends the application object at exit while Qt's per-thread state still stands (see
// fuzz_tex.cpp), so the leak check sees only what is really lost.
struct ApplicationEnd {
    ~ApplicationEnd() {
        delete application;
        application = nullptr;
    }
};

} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    static int argc = 1;
    static char name[] = "fuzz_viewer_text";
    static char* argv[] = {name, nullptr};
    application = new QGuiApplication(argc, argv);
    static thread_local ApplicationEnd end;
    (void)end;
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const QString html = QString::fromUtf8(reinterpret_cast<const char*>(data), qsizetype(size));
    const unsigned pick = size > 0 ? data[0] ^ data[size - 1] : 0;
    const rich_text::Pieces pieces = rich_text::parseHtmlToTextSpans(html, {(pick & 1) != 0});
    checkPieces(pieces, 0);
    (void)rich_text::linkTargetRegulationId(html);

    rich_text::LayoutOptions options;
    options.style.family = QStringLiteral("DejaVu Serif");
    options.style.pixelSize = (pick & 2) ? 10 : 16;
    options.width = (pick & 4) ? 90 : 600;
    options.windowWidth = (pick & 8) ? 320 : 1280;
    options.parentLeftPadding = (pick & 16) ? 52 : 0;
    options.trailing = {{0, 60, 14, 6}, {1, 20, 14, 5}};
    QTextDocument doc;
    doc.setDocumentMargin(0);
    rich_text::DocumentBuild build;
    build.build(doc, pieces, options);
    doc.setTextWidth(options.width);
    checkParagraphs(doc, options.width);
    if (latinText(doc.toPlainText()))
        checkLines(doc, options.width);
    for (const rich_text::Overlay& o : build.overlays(doc)) {
        check(std::isfinite(o.rect.x()) && std::isfinite(o.rect.y()));
        check(std::isfinite(o.rect.width()) && o.rect.width() >= 0);
        check(std::isfinite(o.rect.height()) && o.rect.height() >= 0);
        check(o.rect.left() >= -0.5 && o.rect.right() <= options.width + 0.5);
    }
    return 0;
}
