#pragma once

#include "platform/tex/tex_layout.h"

#include <QColor>
#include <QPainterPath>
#include <QPointF>

class QPainter;

namespace tex {

// Paints a laid-out formula in one colour with the top-left corner of its painted area
// (Layout::width by ascent + descent) at topLeft. Works under any painter transform: glyphs and
// paths are drawn at the resolution of the device (twice the pixels on a device with pixel
// ratio 2), and fraction rules are snapped to whole device pixels so they stay sharp.
void paint(QPainter& painter, const Layout& layout, const QPointF& topLeft, const QColor& color);

// The filled outline of a drawn shape in a box of the given width, reaching height above and
// depth below the baseline (y = 0), with strokes of the given weight: the delimiters ( ) [ ] { }
// | / \ U+2016 (double bar) U+27E8 U+27E9 (angles) U+230A U+230B (floor) U+2308 U+2309
// (ceiling), a root's sign U+221A, the accents U+0302 (hat) U+030C (check) U+0303 (tilde)
// U+0306 (breve) U+0307 (dot) U+0308 (two dots) U+20D7 and U+2192 (arrow to the right) U+20D6
// (arrow to the left), and the horizontal braces U+23DE (over) and U+23DF (under).
QPainterPath delimiterPath(char16_t delimiter, double width, double height, double depth,
                           double stroke);

} // namespace tex
