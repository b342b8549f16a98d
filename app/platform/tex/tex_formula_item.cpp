/*
 * Keeps a QML item's formula text and text style in step with its parsed form, its layout and its
 * implicit size. Setting the text reparses it, and a reparse always ends in a relayout; setting
 * the family, size, weight or slant only relays out; setting the colour only repaints. Both steps
 * return early until componentComplete runs the first parse, so a declaration that sets several
 * properties is parsed and laid out once instead of once per property.
 */
#include "platform/tex/tex_formula_item.h"

#include "platform/tex/tex_painter.h"

#include <QPainter>

TexFormula::TexFormula(QQuickItem* parent)
    : QQuickPaintedItem(parent) {
    setAntialiasing(true);
}

void TexFormula::setTex(const QString& tex) {
    if (tex_ == tex) {
        return;
    }
    tex_ = tex;
    emit texChanged();
    reparse();
}

void TexFormula::setFontFamily(const QString& family) {
    if (font_.family == family) {
        return;
    }
    font_.family = family;
    emit fontFamilyChanged();
    relayout();
}

void TexFormula::setPixelSize(qreal size) {
    if (font_.pixelSize == size) {
        return;
    }
    font_.pixelSize = size;
    emit pixelSizeChanged();
    relayout();
}

void TexFormula::setColor(const QColor& color) {
    if (color_ == color) {
        return;
    }
    color_ = color;
    emit colorChanged();
    update();
}

void TexFormula::setBold(bool bold) {
    if (font_.bold == bold) {
        return;
    }
    font_.bold = bold;
    emit boldChanged();
    relayout();
}

void TexFormula::setItalic(bool italic) {
    if (font_.italic == italic) {
        return;
    }
    font_.italic = italic;
    emit italicChanged();
    relayout();
}

void TexFormula::componentComplete() {
    QQuickPaintedItem::componentComplete();
    reparse();
}

// The valid and error signals fire only after relayout, so a handler that reads the item already
// sees its new size.
void TexFormula::reparse() {
    if (!isComponentComplete()) {
        return;
    }
    parsed_ = tex::parse(tex_);
    const bool valid = parsed_.ok();
    const QString error = valid ? QString() : parsed_.error->text();
    const bool validChange = valid != valid_;
    const bool errorChange = error != errorText_;
    valid_ = valid;
    errorText_ = error;
    relayout();
    if (validChange) {
        emit validChanged();
    }
    if (errorChange) {
        emit errorTextChanged();
    }
}

void TexFormula::relayout() {
    if (!isComponentComplete()) {
        return;
    }
    // An invalid text gets an empty layout, so metricsOf gives no size and the caller's fallback
    // can take the space.
    if (valid_) {
        layout_ = tex::layout(parsed_.nodes, font_);
    } else {
        layout_ = tex::Layout();
    }
    const tex::Metrics m = tex::metricsOf(layout_);
    setImplicitSize(m.width, m.height());
    setBaselineOffset(m.ascent);
    update();
}

// The origin's y is the rounded-up ascent minus the exact one, e.g. ascent 11.3 gives
// baselineOffset 12 and an origin at 0.7.
void TexFormula::paint(QPainter* painter) {
    if (!valid_) {
        return;
    }
    // The baseline sits on a whole pixel (baselineOffset); the painted area hangs from it.
    tex::paint(*painter, layout_, QPointF(0, baselineOffset() - layout_.ascent), color_);
}
