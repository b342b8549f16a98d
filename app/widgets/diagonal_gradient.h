#pragma once

#include <QColor>
#include <QQmlEngine>
#include <QQuickPaintedItem>

// A rectangle filled with a linear gradient from its top left corner to its bottom right corner
// (Qt Quick's own gradients run only vertically or horizontally).
class DiagonalGradient : public QQuickPaintedItem {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QColor startColor READ startColor WRITE setStartColor NOTIFY startColorChanged)
    Q_PROPERTY(QColor endColor READ endColor WRITE setEndColor NOTIFY endColorChanged)
public:
    explicit DiagonalGradient(QQuickItem* parent = nullptr);

    QColor startColor() const { return start_; }
    void setStartColor(const QColor& c);
    QColor endColor() const { return end_; }
    void setEndColor(const QColor& c);

    void paint(QPainter* painter) override;

signals:
    void startColorChanged();
    void endColorChanged();

private:
    QColor start_{0xFF311B92};
    QColor end_{0xFF1A237E};
};
