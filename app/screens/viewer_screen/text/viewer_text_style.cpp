/*
 * Derives the reading font family from the font setting, and the sizes of the viewer's small
 * inline controls from the font size, clamping the icon sizes to fixed ranges.
 */
#include "screens/viewer_screen/text/viewer_text_style.h"

#include <QFontMetricsF>
#include <QGuiApplication>

#include <algorithm>
#include <cmath>

namespace viewer_style {

QString readingFamily(const QString& fontName) {
    if (fontName == u"Times New Roman")
        return QStringLiteral("serif");
    if (fontName == u"Courier New")
        return QStringLiteral("monospace");
    return QStringLiteral("sans-serif");
}

double inlineActionIconSize(double fontSize) {
    // For example, font size 16 gives 13.6, font size 10 gives 11 and font size 20 gives 14.
    return std::clamp(fontSize * 0.85, 11.0, 14.0);
}

QSizeF inlineActionsSize(double fontSize) {
    const double icon = inlineActionIconSize(fontSize);
    // This makes room for four icons with 6 px each. Font size 16 gives an icon of 13.6 and a box
    // of 79 by 16.
    return QSizeF(std::ceil(4 * (icon + 6)), std::ceil(icon + 2));
}

double actionIconSize(double fontSize) {
    return std::clamp(fontSize * 0.95, 12.0, 16.0);
}

QFont smallLabelFont(double pixelSize) {
    QFont font = QGuiApplication::font();
    font.setPixelSize(int(std::lround(pixelSize)));
    font.setBold(true);
    return font;
}

QSizeF inlineToggleSize() {
    const QFontMetricsF m(smallLabelFont(10));
    const double text = m.horizontalAdvance(QStringLiteral("Penjelasan"));
    // Fixed margins of 5, 10, 2 and 5 px around the label's advance, rounded up.
    return QSizeF(std::ceil(5 + 10 + 2 + text + 5), std::ceil(std::max(10.0, m.height()) + 3));
}

QSizeF badgeSize(const QString& symbol) {
    const QFontMetricsF m(smallLabelFont(10));
    return QSizeF(std::ceil(4 + m.horizontalAdvance(symbol) + 4), std::ceil(m.height() + 4));
}

} // namespace viewer_style
