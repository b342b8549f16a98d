#pragma once

#include "platform/tex/tex_layout.h"

#include <QColor>
#include <QQmlEngine>
#include <QQuickPaintedItem>
#include <QString>

// A TeX math formula as a QML item, set in display style in the given text style:
//
//     TexFormula { tex: "\\frac{a+b}{c-d}"; fontFamily: "Liberation Serif"; pixelSize: 16 }
//
// Its implicit size is the formula's size in whole logical pixels and its baselineOffset the
// formula's baseline, the same figures tex::measure() gives. A text that cannot be parsed makes
// `valid` false with the reason in `errorText`; the item then has no size and paints nothing, so
// the caller shows its own fallback. The texture is painted at the window's device pixel ratio.
class TexFormula : public QQuickPaintedItem {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QString tex READ tex WRITE setTex NOTIFY texChanged)
    Q_PROPERTY(QString fontFamily READ fontFamily WRITE setFontFamily NOTIFY fontFamilyChanged)
    Q_PROPERTY(qreal pixelSize READ pixelSize WRITE setPixelSize NOTIFY pixelSizeChanged)
    Q_PROPERTY(QColor color READ color WRITE setColor NOTIFY colorChanged)
    Q_PROPERTY(bool bold READ bold WRITE setBold NOTIFY boldChanged)
    Q_PROPERTY(bool italic READ italic WRITE setItalic NOTIFY italicChanged)
    Q_PROPERTY(bool valid READ valid NOTIFY validChanged)
    Q_PROPERTY(QString errorText READ errorText NOTIFY errorTextChanged)
public:
    explicit TexFormula(QQuickItem* parent = nullptr);

    QString tex() const { return tex_; }
    void setTex(const QString& tex);
    QString fontFamily() const { return font_.family; }
    void setFontFamily(const QString& family);
    qreal pixelSize() const { return font_.pixelSize; }
    void setPixelSize(qreal size);
    QColor color() const { return color_; }
    void setColor(const QColor& color);
    bool bold() const { return font_.bold; }
    void setBold(bool bold);
    bool italic() const { return font_.italic; }
    void setItalic(bool italic);
    bool valid() const { return valid_; }
    QString errorText() const { return errorText_; }

    // The layout painted, in logical pixels (empty while the text is not valid).
    const tex::Layout& formulaLayout() const { return layout_; }

    void paint(QPainter* painter) override;

signals:
    void texChanged();
    void fontFamilyChanged();
    void pixelSizeChanged();
    void colorChanged();
    void boldChanged();
    void italicChanged();
    void validChanged();
    void errorTextChanged();

protected:
    void componentComplete() override;

private:
    void reparse();
    void relayout();

    QString tex_;
    tex::Font font_;
    QColor color_ = Qt::black;
    tex::ParseResult parsed_;
    tex::Layout layout_;
    bool valid_ = true;
    QString errorText_;
};
