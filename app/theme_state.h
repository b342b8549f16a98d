#pragma once

#include "platform/color_scheme.h"
#include "utils/qml_instances.h"

#include <QColor>
#include <QObject>
#include <QQmlEngine>

class SettingsProvider;
class SystemTheme;

// The application's light and dark themes, and the one in effect: the theme mode of the reader
// settings, where "system" follows the operating system. A theme is the colour scheme generated
// from the seed colour deep purple and, beside it, the design's own colours. QML reaches it as
// the singleton "AppTheme"; screens take every colour from here.
class ThemeState : public QObject {
    Q_OBJECT
    QML_NAMED_ELEMENT(AppTheme)
    QML_SINGLETON
    KAVORIND_QML_INSTANCE(ThemeState)
    Q_PROPERTY(bool dark READ dark NOTIFY themeChanged)
    Q_PROPERTY(QColor seed READ seed CONSTANT)
    Q_PROPERTY(QColor appBarBackground READ appBarBackground NOTIFY themeChanged)
    Q_PROPERTY(QColor appBarForeground READ appBarForeground NOTIFY themeChanged)
    Q_PROPERTY(QColor primary READ primary NOTIFY themeChanged)
    Q_PROPERTY(QColor onPrimary READ onPrimary NOTIFY themeChanged)
    Q_PROPERTY(QColor primaryContainer READ primaryContainer NOTIFY themeChanged)
    Q_PROPERTY(QColor onPrimaryContainer READ onPrimaryContainer NOTIFY themeChanged)
    Q_PROPERTY(QColor secondary READ secondary NOTIFY themeChanged)
    Q_PROPERTY(QColor secondaryContainer READ secondaryContainer NOTIFY themeChanged)
    Q_PROPERTY(QColor onSecondaryContainer READ onSecondaryContainer NOTIFY themeChanged)
    Q_PROPERTY(QColor tertiary READ tertiary NOTIFY themeChanged)
    Q_PROPERTY(QColor error READ error NOTIFY themeChanged)
    Q_PROPERTY(QColor background READ background NOTIFY themeChanged)
    Q_PROPERTY(QColor surface READ surface NOTIFY themeChanged)
    Q_PROPERTY(QColor onSurface READ onSurface NOTIFY themeChanged)
    Q_PROPERTY(QColor surfaceVariant READ surfaceVariant NOTIFY themeChanged)
    Q_PROPERTY(QColor onSurfaceVariant READ onSurfaceVariant NOTIFY themeChanged)
    Q_PROPERTY(QColor outline READ outline NOTIFY themeChanged)
    Q_PROPERTY(QColor outlineVariant READ outlineVariant NOTIFY themeChanged)

    // The roles of the design beside the scheme: Material palette colours that the screens draw
    // with, each with its value in the light and in the dark theme; a fixed role (CONSTANT) is the
    // same in both.

    // The reading page of the viewer and what the regulation's text draws on it: a link, a part
    // that could not be drawn (a formula), a provision that carries a note.
    Q_PROPERTY(QColor pageSurface READ pageSurface NOTIFY themeChanged)
    Q_PROPERTY(QColor pageLink READ pageLink NOTIFY themeChanged)
    Q_PROPERTY(QColor pageError READ pageError NOTIFY themeChanged)
    Q_PROPERTY(QColor noteHighlight READ noteHighlight NOTIFY themeChanged)

    // Marks of the reading page in blue accent: the banner of the focused provision (its accent,
    // fill, border and caption), the amendment badge, the explanation's box, label, toggle and
    // rules. The explanation box's fill and the texts of the badge and the explanation follow the
    // theme.
    Q_PROPERTY(QColor focusAccent READ focusAccent CONSTANT)
    Q_PROPERTY(QColor focusContainer READ focusContainer CONSTANT)
    Q_PROPERTY(QColor focusOutline READ focusOutline CONSTANT)
    Q_PROPERTY(QColor focusLabel READ focusLabel CONSTANT)
    Q_PROPERTY(QColor amendmentBadge READ amendmentBadge CONSTANT)
    Q_PROPERTY(QColor onAmendmentBadge READ onAmendmentBadge NOTIFY themeChanged)
    Q_PROPERTY(QColor explanationContainer READ explanationContainer NOTIFY themeChanged)
    Q_PROPERTY(QColor explanationRule READ explanationRule CONSTANT)
    Q_PROPERTY(QColor explanationLabel READ explanationLabel NOTIFY themeChanged)
    Q_PROPERTY(QColor explanationToggle READ explanationToggle CONSTANT)
    Q_PROPERTY(QColor explanationItemRule READ explanationItemRule CONSTANT)

    // The amber cards: the regulation's metadata in the viewer; the library's disclaimer, whose
    // title and link the legal screen's disclaimer shares; the fill of that warning card.
    Q_PROPERTY(QColor metadataContainer READ metadataContainer NOTIFY themeChanged)
    Q_PROPERTY(QColor metadataOutline READ metadataOutline NOTIFY themeChanged)
    Q_PROPERTY(QColor metadataTitle READ metadataTitle NOTIFY themeChanged)
    Q_PROPERTY(QColor metadataText READ metadataText NOTIFY themeChanged)
    Q_PROPERTY(QColor metadataLink READ metadataLink NOTIFY themeChanged)
    Q_PROPERTY(QColor disclaimerContainer READ disclaimerContainer NOTIFY themeChanged)
    Q_PROPERTY(QColor disclaimerOutline READ disclaimerOutline NOTIFY themeChanged)
    Q_PROPERTY(QColor disclaimerIcon READ disclaimerIcon NOTIFY themeChanged)
    Q_PROPERTY(QColor onDisclaimerContainer READ onDisclaimerContainer NOTIFY themeChanged)
    Q_PROPERTY(QColor disclaimerLink READ disclaimerLink NOTIFY themeChanged)
    Q_PROPERTY(QColor warningContainer READ warningContainer NOTIFY themeChanged)

    // Cards, bars and fields that follow the theme: a raised card with its border and secondary
    // text, a bottom action bar, a filled text field, a blue information badge; and teal (text and
    // icons, a chip's fill, a filled button).
    Q_PROPERTY(QColor cardSurface READ cardSurface NOTIFY themeChanged)
    Q_PROPERTY(QColor cardOutline READ cardOutline NOTIFY themeChanged)
    Q_PROPERTY(QColor secondaryText READ secondaryText NOTIFY themeChanged)
    Q_PROPERTY(QColor bottomBarSurface READ bottomBarSurface NOTIFY themeChanged)
    Q_PROPERTY(QColor fieldContainer READ fieldContainer NOTIFY themeChanged)
    Q_PROPERTY(QColor infoContainer READ infoContainer NOTIFY themeChanged)
    Q_PROPERTY(QColor teal READ teal NOTIFY themeChanged)
    // The main buttons' fill and text; accent text on the page (the new-folder button, the
    // selected breadcrumb) and in a dialog; a tappable text; the information card of the request
    // screen with its text and icon; the dimming behind a modal dialog or sheet; the fill of a
    // deep-purple badge (under accent text).
    Q_PROPERTY(QColor filledButton READ filledButton NOTIFY themeChanged)
    Q_PROPERTY(QColor onFilledButton READ onFilledButton CONSTANT)
    Q_PROPERTY(QColor accentText READ accentText NOTIFY themeChanged)
    Q_PROPERTY(QColor dialogAccentText READ dialogAccentText NOTIFY themeChanged)
    Q_PROPERTY(QColor linkText READ linkText NOTIFY themeChanged)
    Q_PROPERTY(QColor noticeContainer READ noticeContainer NOTIFY themeChanged)
    Q_PROPERTY(QColor onNoticeContainer READ onNoticeContainer NOTIFY themeChanged)
    Q_PROPERTY(QColor noticeIcon READ noticeIcon NOTIFY themeChanged)
    Q_PROPERTY(QColor modalScrim READ modalScrim NOTIFY themeChanged)
    Q_PROPERTY(QColor tealContainer READ tealContainer NOTIFY themeChanged)
    Q_PROPERTY(QColor tealButton READ tealButton NOTIFY themeChanged)
    Q_PROPERTY(QColor accentBadge READ accentBadge NOTIFY themeChanged)

    // Fixed: the brand's deep purples (accents of dialogs and controls, filled buttons, action
    // icons, selected chips, a badge's fill), the content drawn on filled colours, and purple with
    // its container.
    Q_PROPERTY(QColor accent READ accent CONSTANT)
    Q_PROPERTY(QColor accentStrong READ accentStrong CONSTANT)
    Q_PROPERTY(QColor accentDeep READ accentDeep CONSTANT)
    Q_PROPERTY(QColor accentMedium READ accentMedium CONSTANT)
    Q_PROPERTY(QColor accentLight READ accentLight CONSTANT)
    Q_PROPERTY(QColor onAccent READ onAccent CONSTANT)
    Q_PROPERTY(QColor purple READ purple CONSTANT)
    Q_PROPERTY(QColor purpleContainer READ purpleContainer CONSTANT)
    Q_PROPERTY(QColor onPurpleContainer READ onPurpleContainer CONSTANT)
    Q_PROPERTY(QColor onPurpleContainerVariant READ onPurpleContainerVariant CONSTANT)

    // Fixed: the diagonal gradient of the library's bars and drawer headers, the tab bar under it,
    // the translucent shapes drawn on it, the shadow under a bar, and the search field that takes
    // the place of a bar's title.
    Q_PROPERTY(QColor gradientStart READ gradientStart CONSTANT)
    Q_PROPERTY(QColor gradientEnd READ gradientEnd CONSTANT)
    Q_PROPERTY(QColor gradientTabBar READ gradientTabBar CONSTANT)
    Q_PROPERTY(QColor onGradientContainer READ onGradientContainer CONSTANT)
    Q_PROPERTY(QColor onGradientOutline READ onGradientOutline CONSTANT)
    Q_PROPERTY(QColor avatarRing READ avatarRing CONSTANT)
    Q_PROPERTY(QColor avatarRingOutline READ avatarRingOutline CONSTANT)
    Q_PROPERTY(QColor barShadow READ barShadow CONSTANT)
    Q_PROPERTY(QColor searchField READ searchField CONSTANT)
    Q_PROPERTY(QColor onSearchField READ onSearchField CONSTANT)

    // Greys: secondary text and icons, captions and empty states, faint large icons, a quoted
    // excerpt, the loading placeholders and their shimmer (these six follow the theme); fixed: the
    // box that shows a code, the snack bar, and the scrim over the page behind a modal drawer.
    Q_PROPERTY(QColor mutedText READ mutedText NOTIFY themeChanged)
    Q_PROPERTY(QColor hintText READ hintText NOTIFY themeChanged)
    Q_PROPERTY(QColor faintIcon READ faintIcon NOTIFY themeChanged)
    Q_PROPERTY(QColor excerptText READ excerptText NOTIFY themeChanged)
    Q_PROPERTY(QColor shimmerBase READ shimmerBase NOTIFY themeChanged)
    Q_PROPERTY(QColor shimmerHighlight READ shimmerHighlight NOTIFY themeChanged)
    Q_PROPERTY(QColor codeContainer READ codeContainer CONSTANT)
    Q_PROPERTY(QColor codeOutline READ codeOutline CONSTANT)
    Q_PROPERTY(QColor snackBar READ snackBar CONSTANT)
    Q_PROPERTY(QColor scrim READ scrim CONSTANT)

    // Status colours: success (a dialog's icon, a check mark, a reply's text and fill), a warning
    // dialog's icon, alert (error icons, a reset action), danger (destructive actions as text and
    // icons; the fill of a destructive button, fixed), and the message under a field that failed
    // its check. The success mark is fixed; the others follow the theme (a reply's fill is a deep
    // green in the dark theme, its text a light one).
    Q_PROPERTY(QColor successIcon READ successIcon NOTIFY themeChanged)
    Q_PROPERTY(QColor successMark READ successMark CONSTANT)
    Q_PROPERTY(QColor successText READ successText NOTIFY themeChanged)
    Q_PROPERTY(QColor successContainer READ successContainer NOTIFY themeChanged)
    Q_PROPERTY(QColor warningIcon READ warningIcon NOTIFY themeChanged)
    Q_PROPERTY(QColor alert READ alert NOTIFY themeChanged)
    Q_PROPERTY(QColor danger READ danger NOTIFY themeChanged)
    Q_PROPERTY(QColor dangerButton READ dangerButton CONSTANT)
    Q_PROPERTY(QColor errorText READ errorText NOTIFY themeChanged)

    // Amber and blue marks: amber (a star, a highlight icon, the border of what is edited or warned
    // of), amber badges and chips with their border and text, folder icons, the fill of a note
    // being edited; blue for the text and icons of links and information, a link's fill. The fill
    // of a note being edited is fixed; the others follow the theme (the badges, the chips and the
    // link's fill are tints of their colour on the dark page).
    Q_PROPERTY(QColor amber READ amber NOTIFY themeChanged)
    Q_PROPERTY(QColor amberContainer READ amberContainer NOTIFY themeChanged)
    Q_PROPERTY(QColor amberOutline READ amberOutline NOTIFY themeChanged)
    Q_PROPERTY(QColor onAmberContainer READ onAmberContainer NOTIFY themeChanged)
    Q_PROPERTY(QColor onAmberContainerVariant READ onAmberContainerVariant NOTIFY themeChanged)
    Q_PROPERTY(QColor folderIcon READ folderIcon NOTIFY themeChanged)
    Q_PROPERTY(QColor editingContainer READ editingContainer CONSTANT)
    Q_PROPERTY(QColor info READ info NOTIFY themeChanged)
    Q_PROPERTY(QColor linkContainer READ linkContainer NOTIFY themeChanged)

    Q_PROPERTY(int transitionMs READ transitionMs CONSTANT)
public:
    ThemeState(SettingsProvider* settings, SystemTheme* system, QObject* parent = nullptr);

    bool dark() const { return dark_; }
    QColor seed() const { return QColor(0xFF673AB7); }
    QColor appBarBackground() const { return dark_ ? QColor(0xFF212121) : QColor(0xFF673AB7); }
    QColor appBarForeground() const { return QColor(Qt::white); }
    const ColorScheme& scheme() const { return dark_ ? darkScheme_ : lightScheme_; }
    QColor primary() const { return scheme().primary; }
    QColor onPrimary() const { return scheme().onPrimary; }
    QColor primaryContainer() const { return scheme().primaryContainer; }
    QColor onPrimaryContainer() const { return scheme().onPrimaryContainer; }
    QColor secondary() const { return scheme().secondary; }
    QColor secondaryContainer() const { return scheme().secondaryContainer; }
    QColor onSecondaryContainer() const { return scheme().onSecondaryContainer; }
    QColor tertiary() const { return scheme().tertiary; }
    QColor error() const { return scheme().error; }
    QColor background() const { return scheme().background; }
    QColor surface() const { return scheme().surface; }
    QColor onSurface() const { return scheme().onSurface; }
    QColor surfaceVariant() const { return scheme().surfaceVariant; }
    QColor onSurfaceVariant() const { return scheme().onSurfaceVariant; }
    QColor outline() const { return scheme().outline; }
    QColor outlineVariant() const { return scheme().outlineVariant; }

    // The values of the design roles (Material palette names in the comments).

    // White; a blue-tinted dark grey
    QColor pageSurface() const { return themed(0xFFFFFFFF, 0xFF1E1E26); }
    QColor pageLink() const { return themed(0xFF2962FF, 0xFF82B1FF); }  // blue A700, A100
    QColor pageError() const { return themed(0xFFD32F2F, 0xFFEF9A9A); } // red 700, 200
    // Deep purple 700, purple A100
    QColor noteHighlight() const { return themed(0xFF512DA8, 0xFFEA80FC); }

    QColor focusAccent() const { return QColor(0xFF448AFF); }                  // blue A200
    QColor focusContainer() const { return withAlpha(0xFF448AFF, 0.06); }      // blue A200 at 6 %
    QColor focusOutline() const { return withAlpha(0xFF448AFF, 0.2); }         // at 20 %
    QColor focusLabel() const { return withAlpha(0xFF448AFF, 0.8); }           // at 80 %
    QColor amendmentBadge() const { return withAlpha(0xFF448AFF, 0.20); }      // at 20 %
    QColor onAmendmentBadge() const { return themed(0xFF1565C0, 0xFF64B5F6); } // blue 800, 300
    // Blue 500 at 4 %; blue grey 500 at 10 %
    QColor explanationContainer() const {
        return dark_ ? withAlpha(0xFF607D8B, 0.10) : withAlpha(0xFF2196F3, 0.04);
    }
    QColor explanationRule() const { return QColor(0xFF42A5F5); }              // blue 400
    QColor explanationLabel() const { return themed(0xFF1565C0, 0xFF64B5F6); } // blue 800, 300
    QColor explanationToggle() const { return withAlpha(0xFF448AFF, 0.12); }   // at 12 %
    QColor explanationItemRule() const { return withAlpha(0xFF448AFF, 0.24); } // at 24 %

    // Amber 50; amber 900 at 15 %
    QColor metadataContainer() const {
        return dark_ ? withAlpha(0xFFFF6F00, 0.15) : QColor(0xFFFFF8E1);
    }
    // Amber 300; amber 800 at 50 %
    QColor metadataOutline() const {
        return dark_ ? withAlpha(0xFFFF8F00, 0.5) : QColor(0xFFFFD54F);
    }
    // Amber 900 darkened to read on amber 50; amber 300, 200
    QColor metadataTitle() const { return themed(0xFFA85500, 0xFFFFD54F); }
    QColor metadataText() const { return themed(0xFFA85500, 0xFFFFE082); }
    QColor metadataLink() const { return themed(0xFF1565C0, 0xFF64B5F6); } // blue 800, 300
    // Amber 50; nearly amber 900 at 15 %
    QColor disclaimerContainer() const {
        return dark_ ? rgba(1.0, 0.435, 0.0, 0.15) : QColor(0xFFFFF8E1);
    }
    // Amber 300; nearly amber 800 at 50 %
    QColor disclaimerOutline() const {
        return dark_ ? rgba(1.0, 0.561, 0.0, 0.5) : QColor(0xFFFFD54F);
    }
    QColor disclaimerIcon() const {
        return themed(0xFFE65100, 0xFFFFB300);
    } // orange 900, amber 600
    // Brown 700, amber 200
    QColor onDisclaimerContainer() const { return themed(0xFF5D4037, 0xFFFFE082); }
    QColor disclaimerLink() const { return themed(0xFF1565C0, 0xFF90CAF9); } // blue 800, 200
    // Amber 50; nearly amber 900 at 12 %
    QColor warningContainer() const {
        return dark_ ? rgba(1.0, 0.435, 0.0, 0.12) : QColor(0xFFFFF8E1);
    }

    QColor cardSurface() const { return themed(0xFFFFFFFF, 0xFF2A2A32); }
    QColor cardOutline() const { return themed(0xFFE0E0E0, 0xFF3A3A44); }      // grey 300
    QColor secondaryText() const { return themed(0xFF616161, 0xFFBDBDBD); }    // grey 700, 400
    QColor bottomBarSurface() const { return themed(0xFFFFFFFF, 0xFF212121); } // white, grey 900
    QColor fieldContainer() const { return themed(0xFFF5F3FA, 0xFF2A2A2E); }
    // Blue 50; nearly blue A200 at 18 %
    QColor infoContainer() const { return dark_ ? rgba(0.27, 0.54, 1, 0.18) : QColor(0xFFE3F2FD); }
    QColor teal() const { return themed(0xFF00796B, 0xFF4DB6AC); }          // teal 700, 300
    QColor tealContainer() const { return themed(0xFFE0F2F1, 0xFF004D40); } // teal 50, 900
    QColor tealButton() const { return themed(0xFF009688, 0xFF00897B); }    // teal 500, 600

    // The scheme's primary; deep purple 600 in the dark theme (the dark scheme's primary is too
    // light under white text)
    QColor filledButton() const { return dark_ ? QColor(0xFF5E35B1) : scheme().primary; }
    QColor onFilledButton() const { return QColor(Qt::white); }
    QColor accentText() const { return themed(0xFF5E35B1, 0xFFB39DDB); } // deep purple 600, 200
    // Deep purple A200, 200: accent text in a dialog (the folder dialog's "Folder Baru")
    QColor dialogAccentText() const { return themed(0xFF7C4DFF, 0xFFB39DDB); }
    // Blue 800, 300: a tappable text on the page (the breadcrumb's folders)
    QColor linkText() const { return themed(0xFF1565C0, 0xFF64B5F6); }
    // Purple 50, 900 at 35 % on the page; purple 900, 100; purple 800, 200
    QColor noticeContainer() const {
        return dark_ ? withAlpha(0xFF4A148C, 0.35) : QColor(0xFFF3E5F5);
    }
    QColor onNoticeContainer() const { return themed(0xFF4A148C, 0xFFE1BEE7); }
    QColor noticeIcon() const { return themed(0xFF6A1B9A, 0xFFCE93D8); }
    // Grey 850 at 60 % (the toolkit's own in the light theme); black at 60 %
    QColor modalScrim() const { return themed(0x99303030, 0x99000000); }
    // Deep purple 50; deep purple 400 at 25 %
    QColor accentBadge() const { return dark_ ? withAlpha(0xFF7E57C2, 0.25) : QColor(0xFFEDE7F6); }

    QColor accent() const { return QColor(0xFF7C4DFF); }          // deep purple A200
    QColor accentStrong() const { return QColor(0xFF5E35B1); }    // deep purple 600
    QColor accentDeep() const { return QColor(0xFF512DA8); }      // deep purple 700
    QColor accentMedium() const { return QColor(0xFF7E57C2); }    // deep purple 400
    QColor accentLight() const { return QColor(0xFFB39DDB); }     // deep purple 200
    QColor onAccent() const { return QColor(Qt::white); }
    QColor purple() const { return QColor(0xFF9C27B0); }                   // purple 500
    QColor purpleContainer() const { return QColor(0xFFF3E5F5); }          // purple 50
    QColor onPurpleContainer() const { return QColor(0xFF4A148C); }        // purple 900
    QColor onPurpleContainerVariant() const { return QColor(0xFF6A1B9A); } // purple 800

    QColor gradientStart() const { return QColor(0xFF311B92); } // deep purple 900
    QColor gradientEnd() const { return QColor(0xFF1A237E); }   // indigo 900
    QColor gradientTabBar() const { return QColor(0xFF3F2A9E); }
    QColor onGradientContainer() const { return withAlpha(0xFFFFFFFF, 0.16); } // white at 16 %
    QColor onGradientOutline() const { return withAlpha(0xFFFFFFFF, 0.25); }   // white at 25 %
    QColor avatarRing() const { return withAlpha(0xFFFFFFFF, 0.3); }           // white at 30 %
    QColor avatarRingOutline() const { return withAlpha(0xFF000000, 0.12); }   // black at 12 %
    QColor barShadow() const { return QColor::fromRgba(0x33000000); }          // black at 20 %
    QColor searchField() const { return QColor(Qt::white); }
    QColor onSearchField() const { return QColor(0xFF212121); } // grey 900

    // Nearly grey 600 and 500 made darker to read on the light page; grey 500 and 400 on the dark.
    QColor mutedText() const { return themed(0xFF6E6E6E, 0xFF9E9E9E); }
    QColor hintText() const { return themed(0xFF737373, 0xFF9E9E9E); }
    QColor faintIcon() const { return themed(0xFF8E8E8E, 0xFFBDBDBD); }
    QColor excerptText() const { return themed(0xFF616161, 0xFFBDBDBD); } // grey 700, 400
    // Grey 300 and 100; on the dark page a grey a step above the dark card and one brighter
    QColor shimmerBase() const { return themed(0xFFE0E0E0, 0xFF3A3A44); }
    QColor shimmerHighlight() const { return themed(0xFFF5F5F5, 0xFF4C4C58); }
    QColor codeContainer() const { return QColor(0xFFF5F5F5); } // grey 100
    QColor codeOutline() const { return QColor(0xFFBDBDBD); }   // grey 400
    QColor snackBar() const { return QColor(0xFF323232); }
    QColor scrim() const { return QColor::fromRgba(0x8A000000); } // black at 54 %

    QColor successIcon() const { return themed(0xFF43A047, 0xFF4CAF50); } // green 600, 500
    QColor successMark() const { return QColor(0xFF43A047); }             // green 600
    QColor successText() const { return themed(0xFF2E7D32, 0xFFA5D6A7); } // green 800, 200
    // Green 50; green 900 at 40 % in the dark theme.
    QColor successContainer() const {
        return dark() ? withAlpha(0xFF1B5E20, 0.4) : QColor(0xFFE8F5E9);
    }
    QColor warningIcon() const { return themed(0xFFE65100, 0xFFFF9800); } // orange 900, 500
    QColor alert() const { return themed(0xFFD32F2F, 0xFFF44336); }       // red 700, 500
    QColor danger() const { return themed(0xFFD32F2F, 0xFFE57373); }      // red 700, 300
    QColor dangerButton() const { return QColor(0xFFD32F2F); }            // red 700
    QColor errorText() const { return themed(0xFFD32F2F, 0xFFEF9A9A); }   // red 700, 200

    // Amber 800 darkened to stand out on white; amber 600
    QColor amber() const { return themed(0xFFC67C00, 0xFFFFB300); }
    // Amber 50; amber 900 at 15 %
    QColor amberContainer() const {
        return dark_ ? withAlpha(0xFFFF6F00, 0.15) : QColor(0xFFFFF8E1);
    }
    // Amber 200; amber 800 at 50 %
    QColor amberOutline() const { return dark_ ? withAlpha(0xFFFF8F00, 0.5) : QColor(0xFFFFE082); }
    // Amber 900 darkened, amber 300; brown 600, amber 200
    QColor onAmberContainer() const { return themed(0xFFA85500, 0xFFFFD54F); }
    QColor onAmberContainerVariant() const { return themed(0xFF6D4C41, 0xFFFFE082); }
    QColor folderIcon() const { return themed(0xFFC67C00, 0xFFFFA000); } // as amber; amber 700
    QColor editingContainer() const { return rgba(1, 0.70, 0, 0.12); }   // nearly amber 600 at 12 %
    QColor info() const { return themed(0xFF1565C0, 0xFF64B5F6); }       // blue 800, 300
    // Blue 50; blue A200 at 15 %
    QColor linkContainer() const {
        return dark_ ? withAlpha(0xFF448AFF, 0.15) : QColor(0xFFE3F2FD);
    }

    // The animation of a change of theme.
    int transitionMs() const { return 200; }

signals:
    // Light became dark or the other way: every role that depends on it changed.
    void themeChanged();

private:
    void update();
    QColor themed(QRgb light, QRgb dark) const { return QColor::fromRgba(dark_ ? dark : light); }
    // A colour of components from 0 to 1, made as QML's Qt.rgba makes it; an opaque colour with
    // the given opacity (0 to 1).
    static QColor rgba(double r, double g, double b, double a) {
        return QColor::fromRgbF(float(r), float(g), float(b), float(a));
    }
    static QColor withAlpha(QRgb rgb, double alpha) {
        QColor c = QColor::fromRgba(rgb);
        c.setAlphaF(float(alpha));
        return c;
    }

    SettingsProvider* settings_;
    SystemTheme* system_;
    ColorScheme lightScheme_;
    ColorScheme darkScheme_;
    bool dark_ = false;
};
