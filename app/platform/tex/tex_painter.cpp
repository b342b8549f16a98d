/*
 * Turns a laid-out formula into paint calls, and builds the vector outlines of drawn delimiters,
 * root signs, accents and horizontal braces. paint() saves the painter, turns on antialiasing and
 * walks the box tree from the layout's baseline origin. BoxPainter adds each child's x and y to
 * its parent's origin, passes colours down, and changes font and pen only when they differ.
 * Delimiter boxes get their outline from delimiterPath, which turns height and depth into a top
 * and bottom around the baseline; right-hand shapes are the left-hand ones flipped. Rules are
 * snapped to whole device pixels when the transform only scales and translates.
 */
#include "platform/tex/tex_painter.h"

#include <QPainter>
#include <QPainterPathStroker>
#include <QTransform>

#include <algorithm>
#include <cmath>
#include <numbers>
#include <vector>

namespace tex {

namespace {

// Flips across the vertical line x = width/2, so a shape spanning 0..width still spans 0..width;
// with width 10, x 2.8 becomes 7.2.
QPainterPath mirrored(const QPainterPath& path, double width) {
    return QTransform(-1, 0, 0, 1, width, 0).map(path);
}

// "[": a stem on the left with serifs to the right at both ends (only at the bottom for a
// floor bracket, only at the top for a ceiling bracket).
QPainterPath bracket(double width, double top, double bottom, double stroke, bool upper = true,
                     bool lower = true) {
    const double x0 = width * 0.28;
    const double x1 = width * 0.88;
    // The serif weight is capped at a third of the height, so the two serifs leave room for the
    // stem between them: stroke 2 and height 4.5 give s = 1.5.
    const double s = std::min(stroke, (bottom - top) / 3);
    // Without a serif, that end stops at the stem's inner edge, leaving a square corner.
    const double xt = upper ? x1 : x0 + s;
    const double xb = lower ? x1 : x0 + s;
    QPainterPath path;
    path.moveTo(x0, top);
    path.lineTo(xt, top);
    path.lineTo(xt, top + s);
    path.lineTo(x0 + s, top + s);
    path.lineTo(x0 + s, bottom - s);
    path.lineTo(xb, bottom - s);
    path.lineTo(xb, bottom);
    path.lineTo(x0, bottom);
    path.closeSubpath();
    return path;
}

// A polyline of straight strokes, each of its own weight, drawn as one filled shape: each
// stroke a quadrilateral, all turning the same way and lengthened a little past the joints so
// that they meet without a notch.
QPainterPath strokes(const std::vector<QPointF>& points, const std::vector<double>& weights) {
    QPainterPath path;
    // Every quadrilateral is wound the same way, so with winding fill their overlaps at the joints
    // stay filled instead of cancelling.
    path.setFillRule(Qt::WindingFill);
    for (std::size_t i = 0; i + 1 < points.size(); ++i) {
        const QPointF a = points[i];
        const QPointF b = points[i + 1];
        const QPointF d = b - a;
        const double length = std::hypot(d.x(), d.y());
        // Skips zero-length segments from repeated points; the negated test also skips NaN
        // lengths.
        if (!(length > 0)) {
            continue;
        }
        // With fewer weights than segments the last weight is reused, so {s} weights every segment
        // of a tilde or breve.
        const double w = weights[std::min(i, weights.size() - 1)];
        const QPointF along = d / length * (w / 2);
        const QPointF across(-along.y(), along.x());
        // Only inner joints are lengthened, by half the weight; the first and last points stay
        // flush so the shape keeps to its ends.
        const QPointF from = i > 0 ? a - along : a;
        const QPointF to = i + 2 < points.size() ? b + along : b;
        path.moveTo(from + across);
        path.lineTo(to + across);
        path.lineTo(to - across);
        path.lineTo(from - across);
        path.closeSubpath();
    }
    return path;
}

// The part of a path inside its box.
QPainterPath clipped(const QPainterPath& path, double width, double top, double bottom) {
    QPainterPath box;
    box.addRect(QRectF(0, top, width, bottom - top));
    return path.intersected(box);
}

// A root's sign: a short rising tick, a heavy stroke down and a long thin stroke up to the top
// right corner, where the bar over the radicand starts.
QPainterPath surd(double width, double top, double bottom, double stroke) {
    const double h = bottom - top;
    // Caps the height used for the tick and the heavy stroke at 1.7 widths, so a tall sign keeps
    // its tick low and only the thin stroke grows: width 10, height 40 gives v = 17 and a tick
    // starting 8.5 above the bottom.
    const double v = std::min(h, 1.7 * width);
    return strokes({{0.02 * width, bottom - 0.5 * v},
                    {0.2 * width, bottom - 0.58 * v},
                    {0.5 * width, bottom - stroke * 0.3},
                    {width - stroke * 0.3, top + stroke * 0.35}},
                   {stroke * 0.8, stroke * 1.5, stroke * 0.7});
}

// An accent over a box (width by top..bottom), its strokes of the given weight.
QPainterPath accentPath(char16_t mark, double width, double top, double bottom, double stroke) {
    // The weight is at most half the box height, so a stroke fits inside it.
    const double s = std::min(stroke, (bottom - top) / 2);
    const double mid = (top + bottom) / 2;
    switch (mark) {
    case u'\u0302': // hat
        return strokes(
            {{s / 2, bottom - s / 2}, {width / 2, top + s / 2}, {width - s / 2, bottom - s / 2}},
            {s});
    case u'\u030C': // check
        return strokes(
            {{s / 2, top + s / 2}, {width / 2, bottom - s / 2}, {width - s / 2, top + s / 2}}, {s});
    case u'\u0303': { // tilde: one wave
        std::vector<QPointF> points;
        // With the centre line at mid, the wave swings from top + s/2 to bottom - s/2, keeping the
        // whole stroke inside the box.
        const double amplitude = (bottom - top - s) / 2;
        // Seventeen points give sixteen segments over one full period; since y grows downwards,
        // the first half rises and the second half dips.
        for (int i = 0; i <= 16; ++i) {
            const double t = i / 16.0;
            points.emplace_back(s / 2 + t * (width - s),
                                mid - amplitude * std::sin(2 * std::numbers::pi * t));
        }
        return strokes(points, {s});
    }
    case u'\u0306': { // breve: a bowl
        std::vector<QPointF> points;
        for (int i = 0; i <= 12; ++i) {
            // t runs from 0 to pi: cos moves x from left to right and sin takes y from the top
            // down to bottom - s/2 at the centre and back, a bowl open at the top.
            const double t = std::numbers::pi * i / 12.0;
            points.emplace_back(width / 2 - (width - s) / 2 * std::cos(t),
                                top + s / 2 + (bottom - top - s) * std::sin(t));
        }
        return strokes(points, {s});
    }
    case u'\u0307':
    case u'\u0308': { // one dot or two
        QPainterPath path;
        const double r = std::min(width, bottom - top) / 2;
        // Each of the two dots is at most 0.45 of the width across, so a gap stays between dots
        // touching the left and right edges.
        const double d = std::min(bottom - top, 0.45 * width) / 2;
        if (mark == u'\u0307') {
            path.addEllipse(QPointF(width / 2, mid), r, r);
        } else {
            path.addEllipse(QPointF(d, mid), d, d);
            path.addEllipse(QPointF(width - d, mid), d, d);
        }
        return path;
    }
    case u'\u20D6': // arrow to the left
        // Built as the rightward arrow and flipped, so both arrows share one shape.
        return mirrored(accentPath(u'\u2192', width, top, bottom, stroke), width);
    default: { // an arrow to the right
        // The head's half-height is at most 0.45 of the box height and its length at most half the
        // width.
        const double head = std::min(0.45 * (bottom - top), width / 2);
        QPainterPath path = strokes({{0, mid}, {width - s / 2, mid}}, {s});
        path.addPath(strokes({{width - head * 1.1, mid - head},
                              {width - s / 2, mid},
                              {width - head * 1.1, mid + head}},
                             {s}));
        return path;
    }
    }
}

// "(": a crescent, thickest in the middle and thin at its tips.
QPainterPath parenthesis(double width, double top, double bottom, double stroke) {
    const double h = bottom - top;
    const double mid = (top + bottom) / 2;
    const double xr = width * 0.85;
    const double xl = width * 0.18;
    // The thickest point takes at most 60% of the crescent's horizontal span, the tips at most a
    // sixth of its height.
    const double thick = std::min(stroke * 1.3, (xr - xl) * 0.6);
    const double tip = std::min(stroke * 0.8, h / 6);
    const double xi = xl + thick;
    QPainterPath path;
    path.moveTo(xr, top);
    // Outer curve from top tip through the middle to bottom tip, then the inner curve back, inset
    // by thick at the middle and by tip at the ends; closing it forms the crescent.
    path.cubicTo(xr - (xr - xl) * 0.65, top + h * 0.08, xl, mid - h * 0.28, xl, mid);
    path.cubicTo(xl, mid + h * 0.28, xr - (xr - xl) * 0.65, bottom - h * 0.08, xr, bottom);
    path.lineTo(xr, bottom - tip);
    path.cubicTo(xr - (xr - xi) * 0.65, bottom - tip - h * 0.07, xi, mid + h * 0.26, xi, mid);
    path.cubicTo(xi, mid - h * 0.26, xr - (xr - xi) * 0.65, top + tip + h * 0.07, xr, top + tip);
    path.closeSubpath();
    return path;
}

// "{": a stroked centre line with a point to the left in the middle.
QPainterPath brace(double width, double top, double bottom, double stroke) {
    // The stroke takes at most a third of the width.
    const double s = std::min(stroke, width / 3);
    const double t = top + s / 2;
    const double b = bottom - s / 2;
    const double mid = (top + bottom) / 2;
    // Ends are inset by half a stroke so the round caps stay inside the width.
    const double xl = width * 0.12 + s / 2;
    const double xr = width * 0.88 - s / 2;
    const double xm = (xl + xr) / 2;
    // q, the corner size, is at most a quarter of the height between the ends, so the four curves
    // and two straight runs fit.
    const double q = std::min((b - t) / 4, (xr - xl) * 0.9);
    QPainterPath line;
    line.moveTo(xr, t);
    line.quadTo(xm, t, xm, t + q);
    line.lineTo(xm, mid - q);
    line.quadTo(xm, mid, xl, mid);
    line.quadTo(xm, mid, xm, mid + q);
    line.lineTo(xm, b - q);
    line.quadTo(xm, b, xr, b);
    QPainterPathStroker stroker;
    stroker.setWidth(s);
    stroker.setCapStyle(Qt::RoundCap);
    stroker.setJoinStyle(Qt::RoundJoin);
    // Merges the overlapping stroke pieces into one outline for filling.
    return stroker.createStroke(line).simplified();
}

// A horizontal brace (over or under what it marks): the brace "{" turned on its side, its point
// up (over) or down (under).
QPainterPath horizontalBrace(bool over, double width, double top, double bottom, double stroke) {
    const double thickness = bottom - top;
    // The brace is built upright, its width the box's thickness and its height the box's width,
    // then turned by swapping x and y.
    QPainterPath upright = brace(thickness, 0, width, std::min(stroke, thickness / 2));
    if (!over) {
        // Flipped, the point faces right, which becomes down after the swap; unflipped, the left
        // point becomes up.
        upright = mirrored(upright, thickness);
    }
    // (x, y) to (y, top + x): across the diagonal.
    return QTransform(0, 1, 1, 0, 0, top).map(upright);
}

void fillRule(QPainter& painter, const QRectF& rect, const QColor& color) {
    const QTransform device = painter.deviceTransform();
    // Rotated, sheared or singular transforms are not snapped; the rect is filled as given.
    if (device.type() > QTransform::TxScale || !device.isInvertible()) {
        painter.fillRect(rect, color);
        return;
    }
    // Whole device pixels top and bottom, at least one pixel tall.
    const QRectF mapped = device.mapRect(rect);
    double top = std::round(mapped.top());
    double bottom = std::round(mapped.bottom());
    // Rounding can collapse a thin rule: mapped top 10.6 and bottom 11.4 both round to 11, so it
    // becomes one pixel from floor(11.0) = 11 to 12.
    if (bottom - top < 1) {
        top = std::floor((mapped.top() + mapped.bottom()) / 2);
        bottom = top + 1;
    }
    const QRectF snapped(mapped.left(), top, mapped.width(), bottom - top);
    // Mapped back to logical coordinates so the painter's own transform lands it on those pixels.
    painter.fillRect(device.inverted().mapRect(snapped), color);
}

class BoxPainter {
public:
    BoxPainter(QPainter& painter, const Layout& layout, const QColor& color)
        : painter_(painter)
        , layout_(layout)
        , pen_(color) {}

    void paint(const Box& b, double ox, double oy, const QColor& color) {
        // Colour 0 inherits the surrounding colour.
        const QColor own = b.color != 0 ? QColor::fromRgba(b.color) : color;
        switch (b.kind) {
        case Box::Kind::Glyphs:
            // Boxes with no ink, or with a face index outside the layout's faces, draw nothing.
            if (b.ink.isNull() || b.face >= layout_.faces.size()) {
                return;
            }
            // face_ starts at -1, so the first glyph always sets its font.
            if (face_ != b.face) {
                face_ = b.face;
                painter_.setFont(layout_.faces[b.face]);
            }
            // pen_ starts as the colour paint() has already set on the painter, so glyphs in that
            // colour need no setPen.
            if (pen_ != own) {
                pen_ = own;
                painter_.setPen(own);
            }
            painter_.drawText(QPointF(ox, oy), b.text);
            return;
        case Box::Kind::Rule:
            // A rule covers height above and depth below its baseline origin; zero-width rules are
            // skipped.
            if (b.width > 0) {
                fillRule(painter_, QRectF(ox, oy - b.height, b.width, b.height + b.depth), own);
            }
            return;
        case Box::Kind::Delimiter:
            painter_.fillPath(
                delimiterPath(b.delimiter, b.width, b.height, b.depth, b.stroke).translated(ox, oy),
                own);
            return;
        case Box::Kind::List:
            for (const Box& child : b.children) {
                // Each child's x and y are offsets from its parent's origin, so positions
                // accumulate down the tree.
                paint(child, ox + child.x, oy + child.y, own);
            }
            return;
        }
    }

private:
    QPainter& painter_;
    const Layout& layout_;
    QColor pen_;
    // The face index currently set on the painter, -1 before any glyph.
    int face_ = -1;
};

} // namespace

QPainterPath delimiterPath(char16_t delimiter, double width, double height, double depth,
                           double stroke) {
    // Height lies above the baseline, so the top is at negative y; an empty box gives an empty
    // path, which fills nothing.
    const double top = -height;
    const double bottom = depth;
    if (!(width > 0) || !(bottom - top > 0)) {
        return QPainterPath();
    }
    switch (delimiter) {
    case u'[':
        return bracket(width, top, bottom, stroke);
    case u']':
        return mirrored(bracket(width, top, bottom, stroke), width);
    case u'(':
        return parenthesis(width, top, bottom, stroke);
    case u')':
        return mirrored(parenthesis(width, top, bottom, stroke), width);
    case u'{':
        return brace(width, top, bottom, stroke);
    case u'}':
        return mirrored(brace(width, top, bottom, stroke), width);
    case u'|': {
        QPainterPath path;
        const double s = std::min(stroke, width);
        // A single bar, centred and no wider than the box.
        path.addRect(QRectF((width - s) / 2, top, s, bottom - top));
        return path;
    }
    case u'\u2016': {
        QPainterPath path;
        const double s = std::min(stroke, width / 3);
        // Two bars centred at 30% and 70% of the width, each at most a third of it.
        path.addRect(QRectF(width * 0.3 - s / 2, top, s, bottom - top));
        path.addRect(QRectF(width * 0.7 - s / 2, top, s, bottom - top));
        return path;
    }
    case u'\u27E8':
        // Ends are inset by half a stroke so the angle's tips stay within the box vertically.
        return strokes({{width * 0.85, top + stroke / 2},
                        {width * 0.15, (top + bottom) / 2},
                        {width * 0.85, bottom - stroke / 2}},
                       {stroke * 0.9});
    case u'\u27E9':
        return mirrored(delimiterPath(u'\u27E8', width, height, depth, stroke), width);
    case u'\u230A':
        // A floor bracket keeps only its bottom serif, a ceiling bracket only its top one.
        return bracket(width, top, bottom, stroke, false, true);
    case u'\u230B':
        return mirrored(bracket(width, top, bottom, stroke, false, true), width);
    case u'\u2308':
        return bracket(width, top, bottom, stroke, true, false);
    case u'\u2309':
        return mirrored(bracket(width, top, bottom, stroke, true, false), width);
    case u'/':
        // A slash from top right to bottom left, ends inset by half a stroke.
        return strokes({{width * 0.9, top + stroke / 2}, {width * 0.1, bottom - stroke / 2}},
                       {stroke});
    case u'\\':
        return mirrored(delimiterPath(u'/', width, height, depth, stroke), width);
    case u'\u221A':
        // Stroke ends and joints may poke out of the box by a fraction of a stroke: cut off.
        return clipped(surd(width, top, bottom, stroke), width, top, bottom);
    case u'\u23DE':
    case u'\u23DF':
        // U+23DE is the brace over its content; U+23DF the one under it.
        return horizontalBrace(delimiter == u'\u23DE', width, top, bottom, stroke);
    case u'\u0302':
    case u'\u030C':
    case u'\u0303':
    case u'\u0306':
    case u'\u0307':
    case u'\u0308':
    case u'\u20D6':
    case u'\u20D7':
    case u'\u2192':
        // Accents are cut to their box as well.
        return clipped(accentPath(delimiter, width, top, bottom, stroke), width, top, bottom);
    // Characters with no shape here draw nothing.
    default:
        return QPainterPath();
    }
}

void paint(QPainter& painter, const Layout& layout, const QPointF& topLeft, const QColor& color) {
    // Save and restore keep the render hints, pen and font changes of the walk from reaching the
    // caller.
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing, true);
    painter.setRenderHint(QPainter::TextAntialiasing, true);
    // Matches BoxPainter's starting pen, so its cached pen agrees with the painter's.
    painter.setPen(color);
    BoxPainter(painter, layout, color)
        .paint(layout.box, topLeft.x() + layout.left, topLeft.y() + layout.ascent, color);
    painter.restore();
}

} // namespace tex
