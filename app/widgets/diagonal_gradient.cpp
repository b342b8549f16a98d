#include "widgets/diagonal_gradient.h"

#include <QLinearGradient>
#include <QPainter>

// Antialiasing smooths the rounded edges set from QML. A non-opaque paint keeps what lies beneath
// visible wherever the gradient has alpha.
DiagonalGradient::DiagonalGradient(QQuickItem* parent)
    : QQuickPaintedItem(parent) {
    setAntialiasing(true);
    setOpaquePainting(false);
}

void DiagonalGradient::setStartColor(const QColor& c) {
    if (c == start_)
        return;
    start_ = c;
    emit startColorChanged();
    // Only a real change repaints and notifies, so rebinding the same colour from QML costs
    // nothing.
    update();
}

void DiagonalGradient::setEndColor(const QColor& c) {
    if (c == end_)
        return;
    end_ = c;
    emit endColorChanged();
    update();
}

void DiagonalGradient::paint(QPainter* painter) {
    const QRectF box = boundingRect();
    // The gradient line runs corner to corner of the current bounds, so resizing keeps it
    // diagonal.
    QLinearGradient gradient(box.topLeft(), box.bottomRight());
    gradient.setColorAt(0, start_);
    gradient.setColorAt(1, end_);
    painter->fillRect(box, gradient);
}
