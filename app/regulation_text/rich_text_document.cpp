#include "regulation_text/rich_text_document.h"

#include "platform/tex/tex_layout.h"

#include <QAbstractTextDocumentLayout>
#include <QFontMetricsF>
#include <QImage>
#include <QTextBlock>
#include <QTextBoundaryFinder>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextLayout>
#include <QTextOption>
#include <QUrl>

#include <algorithm>
#include <array>
#include <cmath>
#include <unordered_map>

namespace rich_text {

namespace {

// The placeholders' image: a null image, so Qt Quick draws nothing there and never tries to load
// one; the format's width and height reserve the room.
const QUrl& placeholderUrl() {
    static const QUrl url(QStringLiteral("kavorind-placeholder:"));
    return url;
}

// Where Qt puts an inline object aligned to the middle: it reserves height / 2 + q above the
// baseline and height / 2 - q below it, q being a quarter of the font's x-height.
double middleShift(const QFont& font) {
    return QFontMetricsF(font).xHeight() / 4;
}

// The offset of a text's middle above the baseline.
double textMiddle(const QFont& font) {
    const QFontMetricsF m(font);
    return (m.ascent() - m.descent()) / 2;
}

// The text as the document draws it: line breaks within the paragraph, a tab as a blank (tab
// stops have no place in flowing text and would widen narrow blocks), and no other control
// characters (they have no glyph: each would draw as a box and never let the line break).
QString drawableText(QString text) {
    bool clean = true;
    for (QChar c : text) {
        if (c.unicode() < 0x20 || c.unicode() == 0x7F) {
            clean = false;
            break;
        }
    }
    if (clean)
        return text;
    text.replace(QStringLiteral("\r\n"), QString(QChar::LineSeparator));
    QString out;
    out.reserve(text.size());
    for (QChar c : text) {
        if (c == u'\n' || c == u'\r')
            out += QChar::LineSeparator;
        else if (c == u'\t')
            out += u' ';
        else if (c.unicode() >= 0x20 && c.unicode() != 0x7F)
            out += c;
    }
    return out;
}

// Calls f(start, end, blank) for each stretch of text, blanks and the rest in turn.
template <typename F> void forEachStretch(const QString& text, F f) {
    qsizetype start = 0;
    while (start < text.size()) {
        qsizetype end = start;
        const bool blank = text[start].isSpace();
        while (end < text.size() && text[end].isSpace() == blank)
            ++end;
        f(start, end, blank);
        start = end;
    }
}

} // namespace

QFont fontFor(const TextStyle& style, RunStyle flags, double pixelSize) {
    QFont font;
    if (!style.family.isEmpty())
        font.setFamilies({style.family});
    const double size = pixelSize > 0 ? pixelSize : (style.pixelSize > 0 ? style.pixelSize : 14);
    font.setPixelSize(std::max(1, int(std::lround(size))));
    font.setBold(style.bold || flags.bold);
    font.setItalic(style.italic || flags.italic);
    font.setUnderline(flags.underline);
    return font;
}

// The document is one flow of paragraphs; a block is drawn as the paragraphs of its content with
// its left and right edges as paragraph margins, never as a frame or a table (Qt widens those to
// their longest word, past their paragraph). A marker column is a hanging first line: the first
// line starts at the marker and a tab stop puts the content at the column's edge; blocks that
// start on the same line (a list item whose first content is another list) share that line, one
// tab stop each.
class Builder {
public:
    Builder(QTextDocument& doc, const LayoutOptions& options, DocumentBuild& out)
        : doc_(doc)
        , o_(options)
        , out_(out)
        , baseFont_(fontFor(options.style, {})) {}

    void build(const Pieces& pieces) {
        QTextCursor cursor(&doc_);
        cursor.beginEditBlock();
        cursor.select(QTextCursor::Document);
        cursor.removeSelectedText();
        cursor.setBlockFormat(collapsedFormat(0));
        cursor.setCharFormat(charFormat({}, {}));
        const Area root{0, std::max(1.0, o_.width), o_.alignment};
        emitPieces(cursor, pieces, root);
        for (const InlineBox& box : o_.trailing) {
            beginContent(cursor, root);
            // A break opportunity between the text and the first box: text that allows none
            // after it (an opening bracket) would otherwise take the boxes along past the edge.
            // Only there: a line of boxes alone keeps the height of its boxes.
            if (&box == &o_.trailing.front() && !lineStarts_)
                insertText(cursor, QString(QChar(0x200B)), charFormat({}, {}));
            Overlay overlay;
            overlay.kind = Overlay::Kind::Box;
            overlay.boxId = box.id;
            overlay.rect = QRectF(box.gapBefore, 0, box.width, box.height);
            insertMiddlePlaceholder(cursor, overlay, box.gapBefore + box.width, box.height);
        }
        finish(cursor);
        cursor.endEditBlock();
    }

private:
    // Where a block's content goes: its left and right edges in document coordinates.
    struct Area {
        double left = 0;
        double right = 0;
        Qt::Alignment alignment = Qt::AlignJustify;
        double width() const { return std::max(1.0, right - left); }
    };

    // Whether a formula or a script needs a break opportunity before or after it: Qt allows no
    // break between an object and the text it touches after an opening bracket or before a
    // closing one, so a word glued to an object can be wider than the line.
    struct Glue {
        bool breakBefore = false;
        bool breakAfter = false;
    };

    // The paragraph the cursor stands in.
    enum class Para {
        Empty,   // nothing in it yet
        Markers, // only the markers of blocks that start here
        Content, // text; its format is set
        Closed,  // its block has ended: what follows starts a new paragraph
    };

    QTextBlockFormat collapsedFormat(double topMargin) const {
        QTextBlockFormat format;
        format.setLineHeight(0, QTextBlockFormat::FixedHeight);
        format.setTopMargin(topMargin);
        return format;
    }

    QTextCharFormat charFormat(RunStyle flags, const QString& linkTarget) {
        const int index = (flags.bold ? 1 : 0) | (flags.italic ? 2 : 0) | (flags.underline ? 4 : 0);
        if (!fonts_[std::size_t(index)])
            fonts_[std::size_t(index)] = fontFor(o_.style, flags);
        QTextCharFormat format;
        format.setFont(*fonts_[std::size_t(index)], QTextCharFormat::FontPropertiesAll);
        if (flags.link) {
            format.setForeground(o_.linkColor);
            if (!linkTarget.isEmpty()) {
                format.setAnchor(true);
                format.setAnchorHref(linkTarget);
            }
        }
        return format;
    }

    // A new paragraph when the current one holds text or belongs to a block that has ended.
    void openParagraph(QTextCursor& cursor) {
        if (para_ != Para::Content && para_ != Para::Closed)
            return;
        cursor.insertBlock(collapsedFormat(0), charFormat({}, {}));
        para_ = Para::Empty;
        lineStarts_ = true;
        tabs_.clear();
    }

    // Before anything that draws in the area: the paragraph gets the area's margins, the tab to
    // the area's left edge after the markers, and the space owed above it.
    void beginContent(QTextCursor& cursor, const Area& area) {
        if (para_ == Para::Content)
            return;
        if (para_ == Para::Closed)
            openParagraph(cursor);
        if (para_ == Para::Empty)
            lineStart_ = area.left;
        else
            tabTo(cursor, area.left);
        setParagraphFormat(cursor, area);
    }

    // A paragraph that ends holding only markers (an item without text) takes its block's
    // margins all the same.
    void endMarkers(QTextCursor& cursor, const Area& area) {
        if (para_ == Para::Markers)
            setParagraphFormat(cursor, area);
    }

    void setParagraphFormat(QTextCursor& cursor, const Area& area) {
        QTextBlockFormat format;
        // Left to right whatever the first letter is: the margins, the hanging first line and
        // the marker columns stand on the left (right-to-left words still read right to left
        // within the line).
        format.setLayoutDirection(Qt::LeftToRight);
        format.setAlignment(area.alignment);
        format.setLineHeight(o_.style.lineHeight * baseFont_.pixelSize(),
                             QTextBlockFormat::MinimumHeight);
        format.setLeftMargin(area.left);
        format.setRightMargin(std::max(0.0, o_.width - area.right));
        format.setTextIndent(lineStart_ - area.left);
        format.setTopMargin(owed_);
        if (!tabs_.isEmpty())
            format.setTabPositions(tabs_);
        cursor.setBlockFormat(format);
        owed_ = 0;
        para_ = Para::Content;
    }

    // A tab from the end of the markers so far to x (document coordinates), or, when the markers
    // already reach past x, to a blank's width after them.
    void tabTo(QTextCursor& cursor, double x) {
        const double stop =
            std::max(x, markersEnd_ + QFontMetricsF(baseFont_).horizontalAdvance(u' '));
        tabs_.append(QTextOption::Tab(stop - lineStart_, QTextOption::LeftTab));
        cursor.insertText(QStringLiteral("\t"), charFormat({}, {}));
        markersEnd_ = stop;
    }

    // Blanks at the start of a line are left out, as in flowing text: they would push the line
    // in (past the edge when a wide box follows), or stand alone on a line before a block. Text
    // after a block that has ended starts a new paragraph, so a new line.
    QString withoutLeadingBlanks(const QString& text) const {
        bool start = lineStarts_ || para_ == Para::Closed;
        QString out;
        out.reserve(text.size());
        for (QChar c : text) {
            if (start && c == u' ')
                continue;
            out += c;
            start = c == QChar::LineSeparator;
        }
        return out;
    }

    void insertText(QTextCursor& cursor, const QString& text, const QTextCharFormat& format) {
        if (text.isEmpty())
            return;
        cursor.insertText(text, format);
        lineStarts_ = text.back() == QChar::LineSeparator;
    }

    double markerAdvance(const Pieces& marker) {
        double width = 0;
        for (const Piece& p : marker) {
            if (p.kind == Piece::Kind::Run)
                width += QFontMetricsF(p.styled ? charFormat(p.style, {}).font() : baseFont_)
                             .horizontalAdvance(drawableText(p.text));
            else
                width += QFontMetricsF(baseFont_).horizontalAdvance(p.text);
        }
        return width;
    }

    // A transparent object of the given size centred on the line; overlay.rect holds the
    // visible box relative to the object's left edge.
    void insertMiddlePlaceholder(QTextCursor& cursor, Overlay overlay, double width,
                                 double visibleHeight) {
        // The visible box is centred on the text's middle; Qt centres the reserved height a
        // little lower (middleShift). A box that fits within the text's own height reserves
        // nothing, so a badge or an icon line does not make its line taller.
        const QFontMetricsF metrics(baseFont_);
        const double m = textMiddle(baseFont_);
        const double q = middleShift(baseFont_);
        const bool fits =
            m + visibleHeight / 2 <= metrics.ascent() && visibleHeight / 2 - m <= metrics.descent();
        const double reserved = fits ? 1.0 : std::ceil(visibleHeight + 2 * std::abs(m - q));
        insertPlaceholder(cursor, std::move(overlay), width, reserved, 0);
    }

    void insertPlaceholder(QTextCursor& cursor, Overlay overlay, double width, double reserved,
                           double rise) {
        QTextImageFormat format;
        format.setFont(baseFont_, QTextCharFormat::FontPropertiesAll);
        format.setName(placeholderUrl().toString());
        format.setWidth(std::ceil(width));
        format.setHeight(reserved);
        format.setVerticalAlignment(QTextCharFormat::AlignMiddle);
        overlay.position = cursor.position();
        cursor.insertImage(format);
        lineStarts_ = false;
        out_.placeholders_.push_back({std::move(overlay), reserved, rise});
    }

    // Text at 0.75 of the font size.
    QFont scriptFont(const Piece& piece) const {
        return fontFor(o_.style, piece.style,
                       0.75 * (o_.style.pixelSize > 0 ? o_.style.pixelSize : 14));
    }

    // The width of a word of a superscript or subscript: a word wider than the paragraph is cut
    // to it.
    static double scriptWordWidth(const QFontMetricsF& sm, QStringView word, double available) {
        return std::min(std::ceil(sm.horizontalAdvance(word.toString())),
                        std::max(1.0, std::floor(available) - 1));
    }

    // A zero-width break opportunity, where Qt would allow none.
    void insertBreakOpportunity(QTextCursor& cursor) {
        insertText(cursor, QString(QChar(0x200B)), charFormat({}, {}));
    }

    void emitScript(QTextCursor& cursor, const Piece& piece, double available, Glue glue) {
        // A superscript sits at the top of the line, raised 4 more; a subscript at its bottom,
        // lowered 2 more. Lines keep their height.
        const QFont small = scriptFont(piece);
        const QFontMetricsF sm(small);
        const QFontMetricsF bm(baseFont_);
        const double lineHeight = o_.style.lineHeight * baseFont_.pixelSize();
        const double halfLeading = (lineHeight - bm.ascent() - bm.descent()) / 2;
        const double smallHalfLeading =
            (o_.style.lineHeight * small.pixelSize() - sm.ascent() - sm.descent()) / 2;
        const bool superscript = piece.kind == Piece::Kind::Superscript;
        const double rise =
            superscript ? halfLeading + bm.ascent() - smallHalfLeading - sm.ascent() + 4
                        : -(halfLeading + bm.descent() - smallHalfLeading - sm.descent() + 2);
        Overlay overlay;
        overlay.kind = superscript ? Overlay::Kind::Superscript : Overlay::Kind::Subscript;
        overlay.style = piece.style;
        overlay.style.bold = overlay.style.bold || o_.style.bold;
        overlay.style.italic = overlay.style.italic || o_.style.italic;
        overlay.pixelSize = small.pixelSize();
        // One box per word, so that a long script text wraps with the line; the blanks between
        // are small text. A word wider than the paragraph is cut to it.
        QTextCharFormat blank;
        blank.setFont(small, QTextCharFormat::FontPropertiesAll);
        const QString text = drawableText(piece.text);
        forEachStretch(text, [&](qsizetype start, qsizetype end, bool space) {
            const QString part = text.mid(start, end - start);
            if (space) {
                insertText(cursor, withoutLeadingBlanks(part), blank);
                return;
            }
            if (start == 0 && glue.breakBefore && !lineStarts_)
                insertBreakOpportunity(cursor);
            Overlay word = overlay;
            word.text = part;
            const double width = scriptWordWidth(sm, part, available);
            word.rect = QRectF(0, 0, width, std::ceil(sm.ascent() + sm.descent()));
            insertPlaceholder(cursor, std::move(word), width, 1, rise);
            if (end == text.size() && glue.breakAfter)
                insertBreakOpportunity(cursor);
        });
    }

    tex::Font formulaFont(const Piece& piece) const {
        return {o_.style.family, double(baseFont_.pixelSize()), o_.style.bold || piece.style.bold,
                o_.style.italic || piece.style.italic};
    }

    // Measured once, for the words it makes (overwideWords) and for its placeholder.
    const tex::Metrics& formulaMetrics(const Piece& piece) {
        auto found = formulaMetrics_.find(&piece);
        if (found == formulaMetrics_.end())
            found =
                formulaMetrics_.emplace(&piece, tex::measure(piece.tex, formulaFont(piece))).first;
        return found->second;
    }

    // The formula with 2 of room left and right, never wider than the paragraph.
    static double formulaWidth(const tex::Metrics& metrics, double available) {
        return std::min(metrics.width + 4, std::max(1.0, std::floor(available) - 1));
    }

    void emitFormula(QTextCursor& cursor, const Piece& piece, double available, Glue glue) {
        const RunStyle flags = piece.style;
        const tex::Font font = formulaFont(piece);
        // Always at the text's size: a formula wider than its paragraph takes the paragraph's
        // width and scrolls sideways within it.
        const tex::Metrics& metrics = formulaMetrics(piece);
        if (!metrics.ok) {
            QTextCharFormat format = charFormat(flags, {});
            format.setForeground(o_.errorColor);
            // The raw text may join the words around it: break opportunities on both sides,
            // and within its own words that are too wide (see overwideWords).
            const Pieces raw{Piece::run(piece.text, flags)};
            QString text = withoutLeadingBlanks(
                withBreaks(drawableText(piece.text), overwideWords(raw, available).stretches[0]));
            if (text.isEmpty())
                return;
            if (!lineStarts_)
                text.prepend(QChar(0x200B));
            text.append(QChar(0x200B));
            insertText(cursor, text, format);
            return;
        }
        Overlay overlay;
        overlay.kind = Overlay::Kind::Formula;
        overlay.text = piece.text;
        overlay.tex = piece.tex;
        overlay.style = flags;
        overlay.style.bold = font.bold;
        overlay.style.italic = font.italic;
        overlay.pixelSize = font.pixelSize;
        // The formula with 2 of room left and right and 4 above and below.
        overlay.contentWidth = metrics.width + 4;
        const double width = formulaWidth(metrics, available);
        const double height = metrics.height() + 8;
        overlay.rect = QRectF(0, 0, width, height);
        if (glue.breakBefore && !lineStarts_)
            insertBreakOpportunity(cursor);
        insertMiddlePlaceholder(cursor, std::move(overlay), width, height);
        if (glue.breakAfter)
            insertBreakOpportunity(cursor);
    }

    // A stretch of a run's text (in drawableText's terms) that belongs to one word.
    struct Stretch {
        qsizetype start = 0;
        qsizetype end = 0;
    };

    // What overwideWords finds, per piece.
    struct Overwide {
        std::vector<std::vector<Stretch>> stretches; // runs: the words wider than the line
        std::vector<Glue> glue;                      // formulas and scripts
    };

    double textWidth(const Piece& piece, Stretch stretch) {
        const QFontMetricsF metrics(piece.styled ? charFormat(piece.style, {}).font() : baseFont_);
        return metrics.horizontalAdvance(
            drawableText(piece.text).mid(stretch.start, stretch.end - stretch.start));
    }

    // Qt breaks a word wider than its line anywhere only within one item of text (one style,
    // script and direction): a word that crosses such a boundary (runs of other styles, a letter
    // of another script) runs past the edge. So the words wider than the line are found here,
    // per run, and drawn with a zero-width break opportunity before every letter; words that fit
    // are left whole. A word that holds a formula or a script is measured whole too: when it is
    // wider than the line, its objects get a break opportunity on both sides, and its text
    // between them is a word of its own.
    Overwide overwideWords(const Pieces& pieces, double width) {
        Overwide out{std::vector<std::vector<Stretch>>(pieces.size()),
                     std::vector<Glue>(pieces.size())};
        struct Part {
            std::size_t piece;
            Stretch stretch;
        };
        std::vector<Part> word;
        qsizetype letters = 0;
        const double bound =
            std::max(QFontMetricsF(baseFont_).maxWidth(), 2.0 * baseFont_.pixelSize());
        const auto endWord = [&] {
            // Only a word with enough letters can be too wide; measure only those.
            if (!word.empty() && double(letters) * bound > width) {
                double wordWidth = 0;
                for (const Part& part : word)
                    wordWidth += textWidth(pieces[part.piece], part.stretch);
                if (wordWidth > width)
                    for (const Part& part : word)
                        out.stretches[part.piece].push_back(part.stretch);
            }
            word.clear();
            letters = 0;
        };

        // The word across objects: its text parts and its objects (a formula, or a word of a
        // script, first and last telling whether it starts or ends its script).
        struct UnitPart {
            std::size_t piece;
            Stretch stretch;    // text
            double objectWidth; // an object: its placeholder's width; text: -1
            bool first = false;
            bool last = false;
        };
        std::vector<UnitPart> unit;
        bool unitHasObject = false;
        const auto endUnit = [&] {
            // An object alone always fits: it is never wider than the line.
            if (unitHasObject && unit.size() > 1) {
                double unitWidth = 0;
                for (const UnitPart& part : unit)
                    unitWidth += part.objectWidth >= 0
                                     ? part.objectWidth
                                     : textWidth(pieces[part.piece], part.stretch);
                if (unitWidth > width)
                    for (const UnitPart& part : unit) {
                        if (part.objectWidth < 0)
                            continue;
                        out.glue[part.piece].breakBefore |= part.first;
                        out.glue[part.piece].breakAfter |= part.last;
                    }
            }
            unit.clear();
            unitHasObject = false;
        };
        const auto addObject = [&](std::size_t piece, double objectWidth, bool first, bool last) {
            unit.push_back({piece, {}, objectWidth, first, last});
            unitHasObject = true;
        };

        for (std::size_t i = 0; i < pieces.size(); ++i) {
            const Piece& piece = pieces[i];
            switch (piece.kind) {
            case Piece::Kind::Block:
                endWord();
                endUnit();
                continue;
            case Piece::Kind::Formula: {
                endWord();
                const tex::Metrics& metrics = formulaMetrics(piece);
                if (metrics.ok) {
                    addObject(i, formulaWidth(metrics, width), true, true);
                } else {
                    // Its raw text is drawn with break opportunities on both sides.
                    endUnit();
                }
                continue;
            }
            case Piece::Kind::Superscript:
            case Piece::Kind::Subscript: {
                endWord();
                const QFontMetricsF sm(scriptFont(piece));
                const QString text = drawableText(piece.text);
                forEachStretch(text, [&](qsizetype start, qsizetype end, bool space) {
                    if (space)
                        endUnit();
                    else
                        addObject(
                            i,
                            scriptWordWidth(sm, QStringView(text).mid(start, end - start), width),
                            start == 0, end == text.size());
                });
                continue;
            }
            case Piece::Kind::Run:
                break;
            }
            const QString text = drawableText(piece.text);
            qsizetype pos = 0;
            while (pos < text.size()) {
                if (text[pos] == u' ' || text[pos] == QChar::LineSeparator) {
                    endWord();
                    endUnit();
                    ++pos;
                    continue;
                }
                qsizetype end = pos;
                while (end < text.size() && text[end] != u' ' && text[end] != QChar::LineSeparator)
                    ++end;
                word.push_back({i, {pos, end}});
                unit.push_back({i, {pos, end}, -1});
                letters += end - pos;
                pos = end;
            }
        }
        endWord();
        endUnit();
        return out;
    }

    // The text with a zero-width break opportunity before every letter of the stretches.
    static QString withBreaks(const QString& text, const std::vector<Stretch>& stretches) {
        if (stretches.empty())
            return text;
        QString out;
        out.reserve(text.size() * 2);
        qsizetype copied = 0;
        for (const Stretch& s : stretches) {
            out += QStringView(text).mid(copied, s.start - copied);
            const QString part = text.mid(s.start, s.end - s.start);
            QTextBoundaryFinder letters(QTextBoundaryFinder::Grapheme, part);
            qsizetype from = 0;
            for (qsizetype to = letters.toNextBoundary(); to > 0; to = letters.toNextBoundary()) {
                out += QChar(0x200B);
                out += QStringView(part).mid(from, to - from);
                from = to;
            }
            copied = s.end;
        }
        out += QStringView(text).mid(copied);
        return out;
    }

    void emitPieces(QTextCursor& cursor, const Pieces& pieces, const Area& area) {
        const Overwide overwide = overwideWords(pieces, area.width());
        for (std::size_t i = 0; i < pieces.size(); ++i) {
            const Piece& piece = pieces[i];
            if (piece.kind == Piece::Kind::Block) {
                emitBlock(cursor, piece, area);
                continue;
            }
            QString text;
            if (piece.kind == Piece::Kind::Run) {
                text = withoutLeadingBlanks(
                    withBreaks(drawableText(piece.text), overwide.stretches[i]));
                if (text.isEmpty())
                    continue;
            }
            beginContent(cursor, area);
            switch (piece.kind) {
            case Piece::Kind::Run:
                insertText(cursor, text,
                           piece.styled ? charFormat(piece.style, piece.linkTarget)
                                        : charFormat({}, {}));
                break;
            case Piece::Kind::Superscript:
            case Piece::Kind::Subscript:
                emitScript(cursor, piece, area.width(), overwide.glue[i]);
                break;
            case Piece::Kind::Formula:
                emitFormula(cursor, piece, area.width(), overwide.glue[i]);
                break;
            case Piece::Kind::Block:
                break;
            }
        }
    }

    void emitBlock(QTextCursor& cursor, const Piece& block, const Area& parent) {
        // The block's width from the window and the row's paddings, never wider than the
        // paragraph it stands in; its padding leaves the content some room.
        const double available = parent.width();
        const double width = std::max(
            1.0, std::min(blockWidth(o_.windowWidth, o_.parentLeftPadding, o_.parentRightPadding),
                          available));
        // The content keeps room for a few letters: the padding gives way first, then the
        // marker column (its marker then leads the text).
        const double size = baseFont_.pixelSize();
        const double advance = block.markerWidth > 0 ? markerAdvance(block.marker) : 0;
        const bool markerColumn = block.markerWidth > 0 && width >= block.markerWidth + 2 * size &&
                                  advance <= width - 2 * size;
        const double column = markerColumn ? block.markerWidth : 0;
        const double room = std::min(width, column + std::max(40.0, 3.0 * size));
        const double padding = std::clamp(block.leftPadding, 0.0, std::max(0.0, width - room));
        const Qt::Alignment contentAlign =
            block.align == Piece::Align::Left ? Qt::AlignLeft : Qt::AlignJustify;
        const Area content{parent.left + padding + column, parent.left + width, contentAlign};

        openParagraph(cursor);
        owed_ += block.topMargin;
        if (markerColumn) {
            const double markerX = parent.left + padding;
            if (para_ == Para::Empty)
                lineStart_ = markerX;
            else
                tabTo(cursor, markerX);
            emitMarker(cursor, block.marker);
            para_ = Para::Markers;
            markersEnd_ = markerX + advance;
        } else if (!block.marker.empty()) {
            beginContent(cursor, content);
            emitMarker(cursor, block.marker);
            cursor.insertText(QStringLiteral(" "), charFormat({}, {}));
        }
        emitPieces(cursor, block.content, content);
        endMarkers(cursor, content);
        if (para_ == Para::Content)
            para_ = Para::Closed;
        owed_ += block.bottomMargin;
    }

    void emitMarker(QTextCursor& cursor, const Pieces& marker) {
        for (const Piece& p : marker) {
            if (p.kind == Piece::Kind::Run)
                cursor.insertText(drawableText(p.text),
                                  p.styled ? charFormat(p.style, {}) : charFormat({}, {}));
            else
                cursor.insertText(drawableText(p.text), charFormat(p.style, {}));
        }
    }

    // The space still owed goes below the last paragraph, as the top margin of an empty paragraph
    // that takes no height (Qt leaves the last paragraph's bottom margin out of the document's
    // height).
    void finish(QTextCursor& cursor) {
        if (para_ == Para::Empty)
            cursor.setBlockFormat(collapsedFormat(owed_));
        else if (owed_ > 0)
            cursor.insertBlock(collapsedFormat(owed_), charFormat({}, {}));
        owed_ = 0;
    }

    QTextDocument& doc_;
    const LayoutOptions& o_;
    DocumentBuild& out_;
    QFont baseFont_;
    std::array<std::optional<QFont>, 8> fonts_;
    std::unordered_map<const Piece*, tex::Metrics> formulaMetrics_;
    Para para_ = Para::Empty;
    double lineStart_ = 0;   // where the paragraph's first line starts
    double markersEnd_ = 0;  // where the markers drawn on that line end
    double owed_ = 0;        // vertical space owed above the next paragraph
    bool lineStarts_ = true; // nothing drawn yet on the current line
    QList<QTextOption::Tab> tabs_;
};

void DocumentBuild::build(QTextDocument& doc, const Pieces& pieces, const LayoutOptions& options) {
    placeholders_.clear();
    style_ = options.style;
    doc.setUndoRedoEnabled(false);
    // Words longer than a line (or than a narrow block) break anywhere rather than push the
    // block past its paragraph, as the TextEdit's own Wrap mode does.
    QTextOption option = doc.defaultTextOption();
    option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    doc.setDefaultTextOption(option);
    doc.addResource(QTextDocument::ImageResource, placeholderUrl(), QVariant(QImage()));
    Builder(doc, options, *this).build(pieces);
    keepLinesUnspread(doc, std::max(1.0, options.width));
}

// Qt justifies a line of one word by spreading its letters ("R u m u s :"), and justifies a line
// that ends where a formula too wide for it wraps to the next line. Such lines end in a line
// separator instead, which Qt never justifies: the breaks stay where they are. That takes the
// document laid out at its width, and a second edit when any line needs it.
void DocumentBuild::keepLinesUnspread(QTextDocument& doc, double width) {
    std::vector<int> formulas;
    for (const Placeholder& p : placeholders_)
        if (p.overlay.kind == Overlay::Kind::Formula)
            formulas.push_back(p.overlay.position);
    std::sort(formulas.begin(), formulas.end());
    const auto isFormula = [&](int position) {
        return std::binary_search(formulas.begin(), formulas.end(), position);
    };

    doc.setTextWidth(width);
    QAbstractTextDocumentLayout* layout = doc.documentLayout();
    std::vector<int> ends; // document positions where a separator goes
    for (QTextBlock block = doc.begin(); block.isValid(); block = block.next()) {
        if (!(block.blockFormat().alignment() & Qt::AlignJustify))
            continue;
        (void)layout->blockBoundingRect(block);
        const QTextLayout* lines = block.layout();
        const QString text = block.text();
        for (int i = 0; lines && i + 1 < lines->lineCount(); ++i) {
            const QTextLine line = lines->lineAt(i);
            const int next = lines->lineAt(i + 1).textStart();
            if (next <= 0 || next > text.size() || text[next - 1] == QChar::LineSeparator)
                continue;
            const QStringView own = QStringView(text).mid(line.textStart(), line.textLength());
            // A word broken between its letters fills its line anyway.
            const bool oneWord = text[next - 1] == u' ' && !own.trimmed().contains(u' ');
            if (oneWord || isFormula(block.position() + next))
                ends.push_back(block.position() + next);
        }
    }
    if (ends.empty())
        return;

    QTextCharFormat separator;
    separator.setFont(fontFor(style_, {}), QTextCharFormat::FontPropertiesAll);
    QTextCursor cursor(&doc);
    cursor.beginEditBlock();
    for (auto at = ends.rbegin(); at != ends.rend(); ++at) {
        cursor.setPosition(*at);
        cursor.insertText(QString(QChar::LineSeparator), separator);
        for (Placeholder& p : placeholders_)
            if (p.overlay.position >= *at)
                ++p.overlay.position;
    }
    cursor.endEditBlock();
}

std::vector<Overlay> DocumentBuild::overlays(QTextDocument& doc) const {
    std::vector<Overlay> out;
    out.reserve(placeholders_.size());
    QAbstractTextDocumentLayout* layout = doc.documentLayout();
    const QFont base = fontFor(style_, {});
    const double m = textMiddle(base);
    for (const Placeholder& p : placeholders_) {
        const QTextBlock block = doc.findBlock(p.overlay.position);
        if (!block.isValid() || !block.layout())
            continue;
        const int inBlock = p.overlay.position - block.position();
        const QTextLine line = block.layout()->lineForTextPosition(inBlock);
        if (!line.isValid())
            continue;
        const QRectF blockRect = layout->blockBoundingRect(block);
        // The object's left edge: where its position's cursor stands when it is laid out left to
        // right, where the next position's does when it is laid out right to left (as a neutral
        // character between a right-to-left letter and a number is).
        double x = blockRect.x() + std::min(line.cursorToX(inBlock), line.cursorToX(inBlock + 1));
        // Qt places the cursor after such an object oddly when the object ends its line (the
        // line's trailing blanks are laid out left to right): whatever the cursor says, the
        // object stays on its line, as Qt draws it.
        const double lineLeft = blockRect.x() + line.x();
        const double lineRight = lineLeft + line.width();
        x = std::max(lineLeft, std::min(x, lineRight - p.overlay.rect.right()));
        const double baseline = blockRect.y() + line.y() + line.ascent();
        Overlay o = p.overlay;
        const QSizeF size = o.rect.size();
        double top = 0;
        switch (o.kind) {
        case Overlay::Kind::Superscript:
        case Overlay::Kind::Subscript: {
            const QFontMetricsF sm(fontFor(style_, o.style, o.pixelSize));
            top = baseline - p.riseFromBaseline - sm.ascent();
            break;
        }
        case Overlay::Kind::Formula:
        case Overlay::Kind::Box:
            top = baseline - m - size.height() / 2;
            break;
        }
        o.rect = QRectF(QPointF(x + o.rect.x(), top), size);
        out.push_back(std::move(o));
    }
    return out;
}

double firstBaseline(QTextDocument& doc) {
    QAbstractTextDocumentLayout* layout = doc.documentLayout();
    for (QTextBlock block = doc.begin(); block.isValid(); block = block.next()) {
        if (block.length() <= 1 || !block.layout() || block.layout()->lineCount() == 0)
            continue;
        const QTextLine line = block.layout()->lineAt(0);
        return layout->blockBoundingRect(block).y() + line.y() + line.ascent();
    }
    return 0;
}

} // namespace rich_text
