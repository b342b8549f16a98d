#pragma once

#include <QFont>
#include <QSizeF>
#include <QString>

// The viewer's reading style and the sizes of the small inline pieces that rows append to their
// text (the action icons, the explanation toggle, amendment badges). The views draw those pieces
// in Qt Quick at exactly these sizes, so the text leaves the right room for them.
namespace viewer_style {

// The reading font family for the reader's font setting: "serif" for "Times New Roman",
// "monospace" for "Courier New", "sans-serif" for any other name.
QString readingFamily(const QString& fontName);

inline constexpr double lineHeight = 1.6;

// The four action icons in a paragraph: icon size fontSize x 0.85 held to [11, 14], 3 of room
// left and right and 1 above and below each; 6 from the text before them.
double inlineActionIconSize(double fontSize);
QSizeF inlineActionsSize(double fontSize);
inline constexpr double inlineActionsGap = 6;
// The free-standing line of the four icons: fontSize x 0.95 held to [12, 16], 4 of room left and
// right and 2 above and below each.
double actionIconSize(double fontSize);

// The small labels' font: the application's font at the given pixel size, bold.
QFont smallLabelFont(double pixelSize);
// The explanation toggle inside a paragraph: an information icon (10), 2 of space and
// "Penjelasan" (10, bold), padded 5 across and 1.5 down; 8 from the text before it.
QSizeF inlineToggleSize();
inline constexpr double inlineToggleGap = 8;
// An amendment badge: its symbol (10, bold), padded 4 across and 2 down; 5 from what precedes it.
QSizeF badgeSize(const QString& symbol);
inline constexpr double badgeGap = 5;

} // namespace viewer_style
