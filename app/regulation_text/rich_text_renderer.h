#pragma once

#include <QString>

#include <optional>
#include <vector>

// The viewer's renderer of regulation markup: a fragment of the service's HTML (and of the
// explanation formatters' HTML) becomes a tree of pieces for one rich-text paragraph: text runs,
// superscript, subscript and formula boxes, and blocks (list items, sub-rows, divisions,
// paragraphs) with an optional marker column. The tree is pure data: no widths and no colours,
// so one cached tree serves every window size and theme; the drawing (rich_text_document.h)
// computes block widths when it lays the tree out.
namespace rich_text {

// Style flags of a piece, added to the row's base style when it is drawn.
struct RunStyle {
    bool bold = false;
    bool italic = false;
    bool underline = false;
    bool link = false; // a link's text: accent colour, bold and underlined

    bool operator==(const RunStyle&) const = default;
};

struct Piece {
    enum class Kind {
        Run,         // text (a line break is a run holding "\n", without style)
        Superscript, // text at 0.75 of the font size, raised, at the top of the line
        Subscript,   // text at 0.75 of the font size, lowered
        Formula,     // TeX, drawn by the TeX layer; `text` is the formula as written
        Block,       // a list item, sub-row, division or paragraph block
    };
    enum class Align { Justify, Left };

    Kind kind = Kind::Run;
    QString text;
    QString tex;        // Formula
    RunStyle style;     // Run, Superscript, Subscript, Formula
    bool styled = true; // false: a run without style (line breaks)
    QString linkTarget; // Run inside a link with a target: tapping it opens the target
    // Block
    double leftPadding = 0; // inside the block's width
    double topMargin = 0;
    double bottomMargin = 0;
    double markerWidth = 0; // 0: no marker column; else 28 or 32
    Align align = Align::Justify;
    std::vector<Piece> marker;
    std::vector<Piece> content;

    bool operator==(const Piece&) const = default;

    static Piece run(QString text, RunStyle style = {}, QString linkTarget = {});
    static Piece lineBreak();
};

using Pieces = std::vector<Piece>;

struct ParseOptions {
    bool isPasalExplanation = false; // the fragment is the explanation of an article
};

// How deeply divisions and paragraphs may nest. A deeper division or paragraph is read as part
// of the one around it (its text is kept), so no markup can exhaust the stack.
inline constexpr int maxBlockDepth = 32;

// Parses a fragment. Never fails: unknown tags are ignored, a "<" that no letter, "/" or "!"
// follows is text, one that opens a tag that never closes is dropped, a level
// whose close tag never comes ends with the fragment. Formulas between backquotes are converted
// to TeX here (MathConverter), once per parse.
Pieces parseHtmlToTextSpans(const QString& html, const ParseOptions& options = {});

// The width of every block of one paragraph, from the window's width and the row's paddings:
// the window width held to [0, 800], less parentLeftPadding + 20 and parentRightPadding + 20,
// held to [50, 800]. The drawing narrows a block further when its paragraph is narrower.
double blockWidth(double windowWidth, double parentLeftPadding, double parentRightPadding);

// The regulation id a rendered link opens: the "id" query parameter of the link's address when
// the address parses and the id is not empty and not made of dots only; none otherwise.
std::optional<QString> linkTargetRegulationId(const QString& url);

// All text of the pieces in reading order (marker before content), for tests and logs.
QString plainText(const Pieces& pieces);

} // namespace rich_text
