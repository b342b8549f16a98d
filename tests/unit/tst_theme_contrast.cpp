// The contrast of the theme's text and icon colours against what they are drawn on, in the light
// and the dark theme: at least 4.5:1 for text, 3:1 for icons, 1.2:1 for placeholders and borders
// (the ratio of relative luminances, translucent colours laid over the page first). And the
// dimming behind a modal dialog darkens.
#include "application.h"
#include "providers/settings_provider.h"
#include "test_support.h"
#include "theme_state.h"

#include <QCoro/QCoroTask>
#include <QtTest>

#include <cmath>

namespace {

// Turns one sRGB component in 0..1 into linear light. At or below 0.04045 it is a straight
// division by 12.92; above that it follows the power curve. For example, 0.5 gives (0.555 /
// 1.055)^2.4 ≈ 0.214, and 0 and 1 map to themselves.
double channel(double c) {
    return c <= 0.04045 ? c / 12.92 : std::pow((c + 0.055) / 1.055, 2.4);
}

// Weights the three linear channels into one luminance: white gives 1 and black gives 0. Alpha is
// not read, so a translucent colour has to go through over() first.
double luminance(const QColor& c) {
    return 0.2126 * channel(c.redF()) + 0.7152 * channel(c.greenF()) + 0.0722 * channel(c.blueF());
}

// A translucent colour laid over an opaque one.
QColor over(const QColor& top, const QColor& below) {
    // The result is always opaque, since fromRgbF leaves alpha at 1, so it can serve as the lower
    // colour of a further over() call. The lower colour's own alpha is not read. For example,
    // black at alpha 0.5 over white gives 0.5 in every channel, and an alpha of 1 returns the top
    // colour's channels unchanged.
    const double a = top.alphaF();
    return QColor::fromRgbF(float(top.redF() * a + below.redF() * (1 - a)),
                            float(top.greenF() * a + below.greenF() * (1 - a)),
                            float(top.blueF() * a + below.blueF() * (1 - a)));
}

// Adding 0.05 to both luminances keeps the ratio finite for black. Ordering them by max and min
// makes the argument order irrelevant. The result runs from 1 for equal luminances to 21 for black
// on white (1.05 / 0.05).
double contrast(const QColor& a, const QColor& b) {
    const double la = luminance(a);
    const double lb = luminance(b);
    return (std::max(la, lb) + 0.05) / (std::min(la, lb) + 0.05);
}

// Looks up a colour role by property name on the ThemeState. A name the object does not have
// yields an invalid QVariant, and qFatal then aborts the whole run. A misspelt table entry
// therefore cannot pass by comparing a default colour.
QColor role(const ThemeState& theme, const char* name) {
    const QVariant v = theme.property(name);
    if (!v.isValid())
        qFatal("no colour role %s", name);
    return v.value<QColor>();
}

} // namespace

class TestThemeContrast : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void pairs_data();
    void pairs();
    void modalScrimDarkens_data();
    void modalScrimDarkens();

private:
    // Waits for the settings coroutine to finish, then checks that the theme has followed. Each
    // row thus starts in the mode it asks for, whatever the previous row left behind.
    void useTheme(bool dark);

    // home_ is declared before app_, so the app is destroyed first and the temporary home outlives
    // it.
    std::unique_ptr<test_support::TempHome> home_;
    std::unique_ptr<test_support::TestApplication> app_;
};

// Runs once before any row: the temporary home is created before the application that uses it, and
// both live until the test object goes away.
void TestThemeContrast::initTestCase() {
    home_ = std::make_unique<test_support::TempHome>();
    app_ = std::make_unique<test_support::TestApplication>();
}

void TestThemeContrast::useTheme(bool dark) {
    QCoro::waitFor(
        (*app_)->settings().setThemeMode(dark ? ThemePreference::dark : ThemePreference::light));
    QCOMPARE((*app_)->theme().dark(), dark);
}

void TestThemeContrast::pairs_data() {
    QTest::addColumn<bool>("dark");
    QTest::addColumn<QByteArray>("foreground");
    QTest::addColumn<QByteArray>("background");
    QTest::addColumn<double>("least");
    // One required pairing: the foreground role, the role it is drawn on, and the smallest ratio
    // that passes.
    struct Pair {
        const char* foreground;
        const char* background;
        double least;
    };
    const Pair pairs[] = {
        // Text.
        {"onSurface", "background", 4.5},
        {"onSurface", "surface", 4.5},
        {"onSurfaceVariant", "surface", 4.5},
        {"onFilledButton", "filledButton", 4.5},
        {"accentText", "background", 4.5},
        {"linkText", "background", 4.5},
        {"dialogAccentText", "surface", 4.5},
        {"onNoticeContainer", "noticeContainer", 4.5},
        {"appBarForeground", "appBarBackground", 4.5},
        {"appBarForeground", "gradientStart", 4.5},
        {"appBarForeground", "gradientEnd", 4.5},
        {"secondaryText", "cardSurface", 4.5},
        {"secondaryText", "background", 4.5},
        {"mutedText", "background", 4.5},
        {"mutedText", "cardSurface", 4.5},
        {"hintText", "background", 4.5},
        {"hintText", "cardSurface", 4.5},
        {"hintText", "surface", 4.5},
        {"excerptText", "cardSurface", 4.5},
        {"errorText", "background", 4.5},
        {"errorText", "surface", 4.5},
        {"error", "background", 4.5},
        {"error", "surface", 4.5},
        {"danger", "surface", 4.5},
        {"danger", "cardSurface", 4.5},
        {"alert", "background", 4.5},
        {"successText", "successContainer", 4.5},
        {"onSurface", "successContainer", 4.5},
        {"info", "cardSurface", 4.5},
        {"info", "background", 4.5},
        {"onAmberContainer", "amberContainer", 4.5},
        {"onAmberContainerVariant", "amberContainer", 4.5},
        {"explanationLabel", "explanationContainer", 4.5},
        {"onAmendmentBadge", "amendmentBadge", 4.5},
        {"teal", "cardSurface", 4.5},
        {"metadataTitle", "metadataContainer", 4.5},
        {"onDisclaimerContainer", "disclaimerContainer", 4.5},
        {"onAccent", "dangerButton", 4.5},
        {"accentDeep", "codeContainer", 4.5},
        {"disclaimerLink", "disclaimerContainer", 4.5},
        {"metadataText", "metadataContainer", 4.5},
        {"metadataLink", "metadataContainer", 4.5},
        {"pageLink", "pageSurface", 4.5},
        {"pageError", "pageSurface", 4.5},
        {"accentText", "accentBadge", 4.5},
        {"accentText", "cardSurface", 4.5},
        {"info", "linkContainer", 4.5},
        {"onAccent", "accentStrong", 4.5},
        // Icons.
        {"noticeIcon", "noticeContainer", 3.0},
        {"accentText", "surface", 3.0},
        {"faintIcon", "background", 3.0},
        {"faintIcon", "pageSurface", 3.0},
        {"folderIcon", "background", 3.0},
        {"folderIcon", "surface", 3.0},
        {"successIcon", "surface", 3.0},
        {"successMark", "surface", 3.0},
        {"successMark", "cardSurface", 3.0},
        {"warningIcon", "surface", 3.0},
        {"amber", "cardSurface", 3.0},
        {"folderIcon", "cardSurface", 3.0},
        {"disclaimerIcon", "warningContainer", 3.0},
        {"accentDeep", "appBarForeground", 3.0},
        {"alert", "surface", 3.0},
        {"focusAccent", "cardSurface", 3.0},
        {"disclaimerIcon", "disclaimerContainer", 3.0},
        {"amber", "surface", 3.0},
        {"info", "surface", 3.0},
        {"danger", "surface", 3.0},
        // Shapes that only have to stand apart from what they lie on: the loading placeholders
        // on the page and on a card, their moving highlight, the border of a note's box, the rule
        // under an app bar.
        {"shimmerBase", "background", 1.2},
        {"shimmerBase", "surface", 1.2},
        {"shimmerHighlight", "shimmerBase", 1.2},
        {"amberOutline", "surface", 1.2},
        {"outlineVariant", "appBarBackground", 1.2},
    };
    // Each pair becomes two rows, all light rows first and then all dark ones, named like "dark:
    // hintText on surface".
    for (bool dark : {false, true})
        for (const Pair& p : pairs)
            QTest::addRow("%s: %s on %s", dark ? "dark" : "light", p.foreground, p.background)
                << dark << QByteArray(p.foreground) << QByteArray(p.background) << p.least;
}

// Colours are composited from the page up. The background role is laid over the page's
// "background" colour, so a translucent container is judged as it actually appears. The foreground
// is then laid over that result. Both sides of the ratio are therefore opaque colours.
void TestThemeContrast::pairs() {
    QFETCH(bool, dark);
    QFETCH(QByteArray, foreground);
    QFETCH(QByteArray, background);
    QFETCH(double, least);
    useTheme(dark);
    const ThemeState& theme = (*app_)->theme();
    const QColor page = role(theme, "background");
    const QColor below = over(role(theme, background.constData()), page);
    const QColor drawn = over(role(theme, foreground.constData()), below);
    const double ratio = contrast(drawn, below);
    // On failure, the message gives the ratio to two decimals and both composited colours as
    // #rrggbb names, so the failing pair can be checked by hand.
    QVERIFY2(ratio >= least,
             qPrintable(QStringLiteral("%1 on %2: %3:1 (%4 on %5)")
                            .arg(QString::fromLatin1(foreground), QString::fromLatin1(background))
                            .arg(ratio, 0, 'f', 2)
                            .arg(drawn.name(), below.name())));
}

// One row per theme; modalScrimDarkens switches to it through useTheme.
void TestThemeContrast::modalScrimDarkens_data() {
    QTest::addColumn<bool>("dark");
    QTest::newRow("light") << false;
    QTest::newRow("dark") << true;
}

// The scrim is laid over each of the two surfaces a dialog can cover, and the result must be
// strictly darker. A fully transparent scrim leaves the luminance equal and fails.
void TestThemeContrast::modalScrimDarkens() {
    QFETCH(bool, dark);
    useTheme(dark);
    const ThemeState& theme = (*app_)->theme();
    for (const char* page : {"background", "surface"}) {
        const QColor below = role(theme, page);
        QVERIFY2(luminance(over(theme.modalScrim(), below)) < luminance(below), page);
    }
}

QTEST_MAIN(TestThemeContrast)
#include "tst_theme_contrast.moc"
