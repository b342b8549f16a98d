#include "screens/viewer_screen/rich_text_document.h"

#include "platform/tex/tex_layout.h"

#include <QAbstractTextDocumentLayout>
#include <QFontMetricsF>
#include <QImage>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextFrame>
#include <QTextLayout>
#include <QTextOption>
#include <QTextTable>
#include <QUrl>

#include <algorithm>
#include <array>
#include <cmath>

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
        cursor.setBlockFormat(blockFormat(o_.alignment));
        cursor.setCharFormat(charFormat({}, {}));
        emitPieces(cursor, pieces, o_.width, o_.alignment);
        for (const InlineBox& box : o_.trailing) {
            Overlay overlay;
            overlay.kind = Overlay::Kind::Box;
            overlay.boxId = box.id;
            overlay.rect = QRectF(box.gapBefore, 0, box.width, box.height);
            insertMiddlePlaceholder(cursor, overlay, box.gapBefore + box.width, box.height);
        }
        collapseEmptyBlocks();
        cursor.endEditBlock();
    }

private:
    QTextBlockFormat blockFormat(Qt::Alignment alignment) const {
        QTextBlockFormat format;
        format.setAlignment(alignment);
        format.setLineHeight(o_.style.lineHeight * baseFont_.pixelSize(),
                             QTextBlockFormat::MinimumHeight);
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
        out_.placeholders_.push_back({std::move(overlay), reserved, rise});
    }

    void emitScript(QTextCursor& cursor, const Piece& piece, double available) {
        // Text at 0.75 of the font size. A superscript sits at the top of the line, raised 4
        // more; a subscript at its bottom, lowered 2 more. Lines keep their height.
        const double size = 0.75 * (o_.style.pixelSize > 0 ? o_.style.pixelSize : 14);
        const QFont small = fontFor(o_.style, piece.style, size);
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
        qsizetype start = 0;
        while (start < text.size()) {
            qsizetype end = start;
            const bool space = text[start].isSpace();
            while (end < text.size() && text[end].isSpace() == space)
                ++end;
            const QString part = text.mid(start, end - start);
            if (space) {
                cursor.insertText(part, blank);
            } else {
                Overlay word = overlay;
                word.text = part;
                const double width = std::min(std::ceil(sm.horizontalAdvance(part)),
                                              std::max(1.0, std::floor(available) - 1));
                word.rect = QRectF(0, 0, width, std::ceil(sm.ascent() + sm.descent()));
                insertPlaceholder(cursor, std::move(word), width, 1, rise);
            }
            start = end;
        }
    }

    void emitFormula(QTextCursor& cursor, const Piece& piece, double available) {
        const RunStyle flags = piece.style;
        tex::Font font{o_.style.family, double(baseFont_.pixelSize()), o_.style.bold || flags.bold,
                       o_.style.italic || flags.italic};
        tex::Metrics metrics = tex::measure(piece.tex, font);
        if (metrics.ok && metrics.width + 4 > available) {
            // Wider than its paragraph: set smaller (down to 6 pixels), and what still does not
            // fit is cut at the paragraph's edge.
            const double size = std::max(
                6.0, std::floor(font.pixelSize * (available - 4) / std::max(1.0, metrics.width)));
            if (size < font.pixelSize) {
                font.pixelSize = size;
                metrics = tex::measure(piece.tex, font);
            }
        }
        if (!metrics.ok) {
            QTextCharFormat format = charFormat(flags, {});
            format.setForeground(o_.errorColor);
            cursor.insertText(drawableText(piece.text), format);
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
        const double width = std::min(metrics.width + 4, std::max(1.0, std::floor(available) - 1));
        const double height = metrics.height() + 8;
        overlay.rect = QRectF(0, 0, width, height);
        insertMiddlePlaceholder(cursor, std::move(overlay), width, height);
    }

    void emitPieces(QTextCursor& cursor, const Pieces& pieces, double available,
                    Qt::Alignment alignment) {
        for (const Piece& piece : pieces) {
            switch (piece.kind) {
            case Piece::Kind::Run:
                cursor.insertText(drawableText(piece.text),
                                  piece.styled ? charFormat(piece.style, piece.linkTarget)
                                               : charFormat({}, {}));
                break;
            case Piece::Kind::Superscript:
            case Piece::Kind::Subscript:
                emitScript(cursor, piece, available);
                break;
            case Piece::Kind::Formula:
                emitFormula(cursor, piece, available);
                break;
            case Piece::Kind::Block:
                emitBlock(cursor, piece, available);
                cursor.setBlockFormat(blockFormat(alignment));
                cursor.setCharFormat(charFormat({}, {}));
                break;
            }
        }
    }

    void emitBlock(QTextCursor& cursor, const Piece& block, double available) {
        // The block's width from the window and the row's paddings, never wider than the
        // paragraph it stands in; its padding leaves the content some room.
        const double width = std::max(
            1.0, std::min(blockWidth(o_.windowWidth, o_.parentLeftPadding, o_.parentRightPadding),
                          available));
        // The content always keeps room for a few letters (a narrower frame or cell would grow
        // past its paragraph to hold them): the padding gives way first, then the marker column
        // (its marker then leads the text).
        const double size = baseFont_.pixelSize();
        const bool markerColumn = block.markerWidth > 0 && width >= block.markerWidth + 2 * size;
        const double column = markerColumn ? block.markerWidth : 0;
        const double room = std::min(width, column + std::max(40.0, 3.0 * size));
        const double padding = std::clamp(block.leftPadding, 0.0, std::max(0.0, width - room));
        const double inner = std::max(1.0, width - padding);
        const Qt::Alignment contentAlign =
            block.align == Piece::Align::Left ? Qt::AlignLeft : Qt::AlignJustify;

        if (markerColumn) {
            QTextTableFormat format;
            format.setBorder(0);
            format.setBorderStyle(QTextFrameFormat::BorderStyle_None);
            format.setCellPadding(0);
            format.setCellSpacing(0);
            format.setMargin(0);
            format.setLeftMargin(padding);
            format.setTopMargin(block.topMargin);
            format.setBottomMargin(block.bottomMargin);
            format.setAlignment(Qt::AlignLeft);
            format.setWidth(QTextLength(QTextLength::FixedLength, inner));
            const double markerWidth = std::min(block.markerWidth, inner);
            format.setColumnWidthConstraints({QTextLength(QTextLength::FixedLength, markerWidth),
                                              QTextLength(QTextLength::VariableLength, 0)});
            QTextTable* table = cursor.insertTable(1, 2, format);
            QTextCursor markerCursor = table->cellAt(0, 0).firstCursorPosition();
            markerCursor.setBlockFormat(blockFormat(Qt::AlignLeft));
            emitPieces(markerCursor, block.marker, markerWidth, Qt::AlignLeft);
            QTextCursor contentCursor = table->cellAt(0, 1).firstCursorPosition();
            contentCursor.setBlockFormat(blockFormat(contentAlign));
            emitPieces(contentCursor, block.content, std::max(1.0, inner - markerWidth),
                       contentAlign);
            cursor = table->lastCursorPosition();
        } else {
            QTextFrameFormat format;
            format.setBorder(0);
            format.setPadding(0);
            format.setMargin(0);
            format.setLeftMargin(padding);
            format.setTopMargin(block.topMargin);
            format.setBottomMargin(block.bottomMargin);
            format.setWidth(QTextLength(QTextLength::FixedLength, inner));
            QTextFrame* frame = cursor.insertFrame(format);
            QTextCursor contentCursor = frame->firstCursorPosition();
            contentCursor.setBlockFormat(blockFormat(contentAlign));
            if (!block.marker.empty()) {
                emitPieces(contentCursor, block.marker, inner, contentAlign);
                contentCursor.insertText(QStringLiteral(" "), charFormat({}, {}));
            }
            emitPieces(contentCursor, block.content, inner, contentAlign);
            cursor = frame->lastCursorPosition();
        }
        cursor.movePosition(QTextCursor::NextCharacter);
    }

    // A table or frame stands between blocks; the blocks it leaves empty (before the first one
    // of a paragraph, after the last) take no height.
    void collapseEmptyBlocks() {
        for (QTextBlock block = doc_.begin(); block.isValid(); block = block.next()) {
            if (block.length() > 1)
                continue;
            QTextCursor c(block);
            QTextBlockFormat format = block.blockFormat();
            format.setLineHeight(0, QTextBlockFormat::FixedHeight);
            format.setTopMargin(0);
            format.setBottomMargin(0);
            c.setBlockFormat(format);
        }
    }

    QTextDocument& doc_;
    const LayoutOptions& o_;
    DocumentBuild& out_;
    QFont baseFont_;
    std::array<std::optional<QFont>, 8> fonts_;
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
        const double x = blockRect.x() + line.cursorToX(inBlock);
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
