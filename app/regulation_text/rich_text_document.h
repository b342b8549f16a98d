#pragma once

#include "regulation_text/rich_text_renderer.h"

#include <QColor>
#include <QFont>
#include <QRectF>
#include <QString>

#include <vector>

class QTextDocument;

// Drawing a piece tree (rich_text_renderer.h) as a QTextDocument, built through QTextCursor:
// runs become formatted text, blocks become paragraphs whose margins are the block's edges (a
// marker column is a hanging first line with a tab stop), and every inline box (formula,
// superscript, subscript, and the boxes a row appends: action icons, the explanation toggle,
// amendment badges) becomes a transparent placeholder of its size. The caller lays its own items
// over the placeholders at the rectangles overlays() reports, so formulas and icons are drawn by Qt
// Quick at the screen's resolution.
namespace rich_text {

// The row's reading style.
struct TextStyle {
    QString family;
    double pixelSize = 14;
    bool bold = false;
    bool italic = false;
    double lineHeight = 1.6; // times the font size; lines grow for taller inline boxes
};

// An inline box that the row appends after the text, centred on the line.
struct InlineBox {
    int id = 0;       // the caller's name for the box
    double width = 0; // the box itself
    double height = 0;
    double gapBefore = 0; // space between the text before and the box
};

struct LayoutOptions {
    TextStyle style;
    // The paragraph's alignment: Qt::AlignJustify, Qt::AlignHCenter or Qt::AlignLeft.
    Qt::Alignment alignment = Qt::AlignJustify;
    // Block widths: blockWidth(windowWidth, parentLeftPadding, parentRightPadding), never more
    // than the width of the paragraph that holds the block.
    double windowWidth = 800;
    double parentLeftPadding = 0;
    double parentRightPadding = 0;
    double width = 760; // the document's text width (the paragraph's width)
    QColor linkColor = QColor(0xFF448AFF);
    QColor errorColor = QColor(0xFFD32F2F);
    std::vector<InlineBox> trailing;
};

// An item to lay over the document.
struct Overlay {
    enum class Kind { Formula, Superscript, Subscript, Box };
    Kind kind = Kind::Box;
    QRectF rect;          // document coordinates, logical pixels
    QString text;         // Superscript, Subscript: the text; Formula: the formula as written
    QString tex;          // Formula
    RunStyle style;       // Formula, Superscript, Subscript (base style added)
    double pixelSize = 0; // Formula, Superscript, Subscript
    // Formula: the width it takes whole at the text's size; one wider than rect scrolls
    // sideways within rect.
    double contentWidth = 0;
    int boxId = -1;   // Box: InlineBox::id
    int position = 0; // the placeholder's position in the document

    bool operator==(const Overlay&) const = default;
};

// A document built from a piece tree. Keeps the placeholders so that the overlays can be
// measured again after the document is laid out anew (another text width).
class DocumentBuild {
public:
    // Replaces the whole content of doc in one edit block (one change notification; a second
    // when some lines must be kept from being justified) and lays it out at the options' width.
    void build(QTextDocument& doc, const Pieces& pieces, const LayoutOptions& options);
    // Where the placeholders are in the document as it is laid out now.
    std::vector<Overlay> overlays(QTextDocument& doc) const;

    struct Placeholder {
        Overlay overlay;     // rect holds the size only
        double reserved = 0; // height the line reserves for it (Qt centres that on the line)
        double riseFromBaseline = 0; // Superscript/Subscript: baseline shift of the text
    };
    const std::vector<Placeholder>& placeholders() const { return placeholders_; }

private:
    friend class Builder;
    void keepLinesUnspread(QTextDocument& doc, double width);
    std::vector<Placeholder> placeholders_;
    TextStyle style_;
};

// The baseline of the document's first line that holds something, from the document's top;
// 0 when it holds nothing.
double firstBaseline(QTextDocument& doc);

// The font of a piece drawn in the style with the given flags.
QFont fontFor(const TextStyle& style, RunStyle flags, double pixelSize = 0);

} // namespace rich_text
