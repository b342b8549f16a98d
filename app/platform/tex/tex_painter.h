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

// The filled outline of a stretchy delimiter in a box of the given width, reaching height above
// and depth below the baseline (y = 0), with strokes of the given weight.
QPainterPath delimiterPath(char16_t delimiter, double width, double height, double depth,
                           double stroke);

} // namespace tex
