#include "platform/tex/tex_painter.h"

#include <QPainter>
#include <QPainterPathStroker>
#include <QTransform>

#include <algorithm>
#include <cmath>

namespace tex {

namespace {

QPainterPath mirrored(const QPainterPath& path, double width) {
    return QTransform(-1, 0, 0, 1, width, 0).map(path);
}

// "[": a stem on the left with serifs to the right at both ends.
QPainterPath bracket(double width, double top, double bottom, double stroke) {
    const double x0 = width * 0.28;
    const double x1 = width * 0.88;
    const double s = std::min(stroke, (bottom - top) / 3);
    QPainterPath path;
    path.moveTo(x0, top);
    path.lineTo(x1, top);
    path.lineTo(x1, top + s);
    path.lineTo(x0 + s, top + s);
    path.lineTo(x0 + s, bottom - s);
    path.lineTo(x1, bottom - s);
    path.lineTo(x1, bottom);
    path.lineTo(x0, bottom);
    path.closeSubpath();
    return path;
}

// "(": a crescent, thickest in the middle and thin at its tips.
QPainterPath parenthesis(double width, double top, double bottom, double stroke) {
    const double h = bottom - top;
    const double mid = (top + bottom) / 2;
    const double xr = width * 0.85;
    const double xl = width * 0.18;
    const double thick = std::min(stroke * 1.3, (xr - xl) * 0.6);
    const double tip = std::min(stroke * 0.8, h / 6);
    const double xi = xl + thick;
    QPainterPath path;
    path.moveTo(xr, top);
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
    const double s = std::min(stroke, width / 3);
    const double t = top + s / 2;
    const double b = bottom - s / 2;
    const double mid = (top + bottom) / 2;
    const double xl = width * 0.12 + s / 2;
    const double xr = width * 0.88 - s / 2;
    const double xm = (xl + xr) / 2;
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
    return stroker.createStroke(line).simplified();
}

void fillRule(QPainter& painter, const QRectF& rect, const QColor& color) {
    const QTransform device = painter.deviceTransform();
    if (device.type() > QTransform::TxScale || !device.isInvertible()) {
        painter.fillRect(rect, color);
        return;
    }
    // Whole device pixels top and bottom, at least one pixel tall.
    const QRectF mapped = device.mapRect(rect);
    double top = std::round(mapped.top());
    double bottom = std::round(mapped.bottom());
    if (bottom - top < 1) {
        top = std::floor((mapped.top() + mapped.bottom()) / 2);
        bottom = top + 1;
    }
    const QRectF snapped(mapped.left(), top, mapped.width(), bottom - top);
    painter.fillRect(device.inverted().mapRect(snapped), color);
}

class BoxPainter {
public:
    BoxPainter(QPainter& painter, const Layout& layout, const QColor& color)
        : painter_(painter)
        , layout_(layout)
        , color_(color) {}

    void paint(const Box& b, double ox, double oy) {
        switch (b.kind) {
        case Box::Kind::Glyphs:
            if (b.ink.isNull()) {
                return;
            }
            if (face_ != b.face) {
                face_ = b.face;
                painter_.setFont(layout_.faces[b.face]);
            }
            painter_.drawText(QPointF(ox, oy), b.text);
            return;
        case Box::Kind::Rule:
            if (b.width > 0) {
                fillRule(painter_, QRectF(ox, oy - b.height, b.width, b.height + b.depth), color_);
            }
            return;
        case Box::Kind::Delimiter:
            painter_.fillPath(
                delimiterPath(b.delimiter, b.width, b.height, b.depth, b.stroke).translated(ox, oy),
                color_);
            return;
        case Box::Kind::List:
            for (const Box& child : b.children) {
                paint(child, ox + child.x, oy + child.y);
            }
            return;
        }
    }

private:
    QPainter& painter_;
    const Layout& layout_;
    QColor color_;
    int face_ = -1;
};

} // namespace

QPainterPath delimiterPath(char16_t delimiter, double width, double height, double depth,
                           double stroke) {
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
        path.addRect(QRectF((width - s) / 2, top, s, bottom - top));
        return path;
    }
    default:
        return QPainterPath();
    }
}

void paint(QPainter& painter, const Layout& layout, const QPointF& topLeft, const QColor& color) {
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing, true);
    painter.setRenderHint(QPainter::TextAntialiasing, true);
    painter.setPen(color);
    BoxPainter(painter, layout, color)
        .paint(layout.box, topLeft.x() + layout.left, topLeft.y() + layout.ascent);
    painter.restore();
}

} // namespace tex
