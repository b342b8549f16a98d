#pragma once

#include "platform/tex/tex_parser.h"

#include <QFont>
#include <QRectF>
#include <QString>

#include <array>
#include <cstdint>
#include <optional>
#include <vector>

// Setting a parsed formula in boxes, as TeX does in display style: atoms spaced by their classes,
// scripts and fraction parts at reduced sizes, fraction rules on the math axis, \left/\right
// delimiters grown to their content, large operators with their limits, roots, accents and
// arrays. Letters are set in the text's font; a symbol that font lacks comes from the math font
// (mathFamily), or else from sansFamily. Sizes are logical pixels; y grows downwards.
namespace tex {

// The font of large operators, of the symbols the text's font lacks and of \mathcal and
// \mathbb letters (Debian's fonts-dejavu-extra); \mathsf and \mathtt use sansFamily and
// monoFamily.
inline constexpr const char* mathFamily = "DejaVu Math TeX Gyre";
inline constexpr const char* sansFamily = "DejaVu Sans";
inline constexpr const char* monoFamily = "DejaVu Sans Mono";

// The text style a formula is set in.
struct Font {
    QString family;        // empty: the application's font
    double pixelSize = 14; // of the formula's main size; not above 0 counts as 14
    bool bold = false;     // every glyph and delimiter heavier
    bool italic = false;   // \text content in italics (math letters are always italic)

    bool operator==(const Font&) const = default;
};

struct Box {
    enum class Kind : std::uint8_t {
        List,      // children side by side (each placed by its x and y)
        Glyphs,    // text drawn with faces[face], origin on its baseline
        Rule,      // a filled bar: the box itself (fraction lines, roots' bars, frames)
        Delimiter, // a drawn shape filling the box: a stretchy delimiter, a root's sign, an
                   // accent or a horizontal brace (see delimiterPath)
    };
    Kind kind = Kind::List;
    double x = 0;                // left edge from the parent's left edge
    double y = 0;                // baseline below the parent's baseline (negative: raised)
    double width = 0;            // advance
    double height = 0;           // extent above the baseline
    double depth = 0;            // extent below the baseline
    QString text;                // Glyphs
    std::uint8_t face = 0;       // Glyphs: index into Layout::faces
    double italicCorrection = 0; // Glyphs, and the List of a large operator: right overhang of
                                 // an italic or slanted glyph, included in width
    QRectF ink;                  // Glyphs: the inked area relative to the origin
    char16_t delimiter = 0;      // Delimiter: what is drawn (see delimiterPath)
    double stroke = 0;           // Delimiter: weight of its strokes
    std::uint32_t color = 0;     // #AARRGGBB this box and its children are painted in; 0:
                                 // the colour around it
    std::vector<Box> children;   // List
};

struct Layout {
    // The formula with TeX's metrics: glyphs are as tall as their ink, so "a" is lower than "b".
    Box box;
    // The area to paint, the box grown to hold every glyph's ink (an italic overhang at either
    // end): the box's origin is `left` from its left edge and `ascent` below its top.
    double left = 0;
    double width = 0;
    double ascent = 0;
    double descent = 0;
    // The faces glyph boxes refer to (Box::face), each font once.
    std::vector<QFont> faces;
};

// Lays out a parsed formula. Never fails: every node list that parse() returns can be set.
Layout layout(const NodeList& nodes, const Font& font);

// What a caller needs to reserve room for a formula without drawing it.
struct Metrics {
    bool ok = false;
    // Whole logical pixels, rounded up: the same as TexFormula's implicitWidth, baselineOffset
    // and implicitHeight - baselineOffset. All 0 when the text cannot be parsed.
    double width = 0;
    double ascent = 0;
    double descent = 0;
    std::optional<ParseError> error;

    double height() const { return ascent + descent; }
    QString errorText() const { return error ? error->text() : QString(); }
};

Metrics measure(const QString& tex, const Font& font);

// The whole-pixel geometry of a laid-out formula (the Metrics of measure()).
Metrics metricsOf(const Layout& layout);

} // namespace tex
