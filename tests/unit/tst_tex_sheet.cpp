// A sheet of formulas, one of each construct family the TeX layer sets, painted as the viewer
// paints a formula (at pixel ratio 2) in the light and the dark theme at two text sizes. The
// pictures go to KAVORIND_SCREENSHOT_DIR (scripts/screenshot-viewer) for a look; the test itself
// checks that every formula of the sheet is set.
#include "platform/tex/tex_layout.h"
#include "platform/tex/tex_painter.h"

#include <QDir>
#include <QImage>
#include <QPainter>
#include <QtTest>

namespace {

// Each entry is parsed and laid out in paintSheet. If the parser rejects an entry, that row fails,
// and the message shows the formula and the parser's error text. The last entry holds a top-level
// line break, so one entry can set more than one line.
const QStringList sheet = {
    QStringLiteral("\\sqrt{x^2+y^2} + \\sqrt[3]{\\frac{a}{b}} - \\sqrt{\\sqrt{2}}"),
    QStringLiteral("\\sum_{i=1}^{n} i^2 = \\frac{n(n+1)(2n+1)}{6}, \\quad \\prod_{k=1}^{\\infty} "
                   "\\left(1-\\frac{1}{k^2}\\right)"),
    QStringLiteral("\\int_0^1 x\\,dx \\quad \\int\\limits_a^b f \\quad \\oint_C \\vec{F}\\cdot "
                   "d\\vec{r} \\quad \\bigcup_{i\\in I} A_i \\cap \\bigcap_{j} B_j"),
    QStringLiteral("\\lim_{n\\to\\infty}\\left(1+\\frac{1}{n}\\right)^n = e, \\quad "
                   "\\max_{x\\in X} f(x) \\ge \\min_{y} g(y), \\quad \\sup_n a_n, \\inf S"),
    QStringLiteral("\\log_2 8 + \\ln e - \\exp(0) + \\sin^2\\theta + \\cos^2\\theta = \\det A "
                   "\\gcd(a,b)"),
    QStringLiteral("a \\equiv b \\pmod{n}, \\quad a \\bmod b, \\quad \\operatorname{Tarif}(x) = "
                   "\\operatorname*{arg\\,max}_{t} u(t)"),
    QStringLiteral("\\mathrm{d}x, \\mathbf{v}, \\mathit{abc}, \\mathsf{S}, \\mathtt{id}, "
                   "\\mathcal{L}, \\mathbb{R}, \\boldsymbol{\\alpha}, \\text{tarif}, "
                   "\\textbf{Pasal}, \\textit{et al.}, \\textrm{m}"),
    QStringLiteral("\\bar{x}, \\hat{y}, \\widehat{xyz}, \\tilde{n}, \\widetilde{abc}, \\vec{v}, "
                   "\\dot{x}, \\ddot{x}, \\overline{AB}, \\underline{cd}"),
    QStringLiteral("\\overbrace{1+2+\\cdots+n}^{n\\text{ suku}} = \\underbrace{a+b}_{\\text{dua}}"),
    QStringLiteral("\\begin{pmatrix} 1 & 0 \\\\ 0 & 1 \\end{pmatrix} \\begin{bmatrix} a & b "
                   "\\\\ c & d \\end{bmatrix} \\begin{vmatrix} x & y \\\\ z & w \\end{vmatrix} "
                   "\\begin{Vmatrix} 1 \\end{Vmatrix} \\begin{Bmatrix} p \\end{Bmatrix} "
                   "\\begin{matrix} 1 & 2 \\\\ 3 & 4 \\end{matrix}"),
    QStringLiteral("f(x) = \\begin{cases} 0, & x < 0 \\\\ \\frac{x}{2}, & 0 \\le x \\le 1 \\\\ "
                   "1, & \\text{lainnya} \\end{cases}"),
    QStringLiteral("\\begin{aligned} a &= b + c \\\\ &= d \\end{aligned} \\qquad "
                   "\\begin{array}{l|cr} \\text{kiri} & 1 & 10 \\\\ \\hline x & 22 & 3 "
                   "\\end{array}"),
    QStringLiteral("\\frac{a}{b} + \\dfrac{1}{2} + \\tfrac{1}{2} + \\binom{n}{k} + "
                   "\\dbinom{n}{2} + x^\\frac12 + x_\\alpha + f'(x) + g''"),
    QStringLiteral("\\left( \\right) \\left[ \\right] \\left\\{ \\frac{a}{b} \\right\\} "
                   "\\left| x \\right| \\left\\| v \\right\\| \\left\\langle u \\right\\rangle "
                   "\\left\\lfloor \\frac{n}{2} \\right\\rfloor \\left\\lceil x \\right\\rceil "
                   "\\left. \\frac{df}{dx} \\right|_{x=0}"),
    QStringLiteral("\\big( \\Big( \\bigg( \\Bigg( x \\Bigg) \\bigg) \\Big) \\big) \\quad "
                   "\\Bigl[ \\bigl\\langle a \\bigr\\rangle \\Bigr]"),
    QStringLiteral("\\alpha\\beta\\gamma\\delta\\epsilon\\varepsilon\\zeta\\eta\\theta"
                   "\\vartheta\\iota\\kappa\\lambda\\mu\\nu\\xi\\pi\\varpi\\rho\\varrho\\sigma"
                   "\\varsigma\\tau\\upsilon\\phi\\varphi\\chi\\psi\\omega"),
    QStringLiteral("\\Gamma\\Delta\\Theta\\Lambda\\Xi\\Pi\\Sigma\\Upsilon\\Phi\\Psi\\Omega "
                   "\\varGamma\\varDelta"),
    QStringLiteral("a \\le b \\ge c \\ne d \\approx e \\equiv f \\sim g \\in A \\notin B "
                   "\\subset C \\subseteq D \\lt 1 \\gt 0 \\mid n"),
    QStringLiteral("A \\cup B \\cap C, \\; x \\to y \\Rightarrow z \\iff w, \\; \\pm 1 \\mp 2 "
                   "\\cdot 3 \\circ 4 \\div 5 \\times 6"),
    QStringLiteral("\\infty, \\partial, \\nabla, \\forall x \\exists y, \\dots, \\ldots, "
                   "\\cdots, \\vdots, \\ddots, 10\\%, 5 %"),
    QStringLiteral("a\\,b\\:c\\;d\\!e\\quad f\\qquad g, \\quad {\\color{red} x^2 +} "
                   "\\textcolor{blue}{y}, \\quad \\boxed{E = mc^2}"),
    QStringLiteral("\\text{UM}_{t+1} = \\text{UM}_{t} + \\left[\\text{UM}_{t} \\times "
                   "\\frac{\\text{Inflasi}_{t} + \\text{PE}_{t}}{100}\\right]"),
    QStringLiteral("x = \\frac{-b \\pm \\sqrt{b^2 - 4ac}}{2a} \\\\ e^{i\\pi} + 1 = 0"),
};

// The colours of one theme: the page fill, the ink passed to tex::paint, and the pen for the thin
// rules drawn between formulas (held in source).
struct Theme {
    const char* name;
    QColor background;
    QColor text;
    QColor source;
};

} // namespace

class TestTexSheet : public QObject {
    Q_OBJECT
private slots:
    void paintSheet_data();
    void paintSheet();
};

// Builds four rows, one for each pairing of the two themes and the two sizes. %g prints 16.0 as
// 16, so the rows are named "light, 16 px", "light, 24 px", "dark, 16 px" and "dark, 24 px".
void TestTexSheet::paintSheet_data() {
    QTest::addColumn<QString>("theme");
    QTest::addColumn<double>("size");
    for (const char* theme : {"light", "dark"}) {
        for (double size : {16.0, 24.0}) {
            QTest::addRow("%s, %g px", theme, size) << QString::fromLatin1(theme) << size;
        }
    }
}

void TestTexSheet::paintSheet() {
    QFETCH(QString, theme);
    QFETCH(double, size);
    // Any theme value other than "light" gets the dark colours.
    const Theme colors = theme == u"light"
                             ? Theme{"light", QColor(0xFFFBFE), QColor(0x1C1B1F), QColor(0x79747E)}
                             : Theme{"dark", QColor(0x1C1B1F), QColor(0xE6E1E5), QColor(0x938F99)};
    const tex::Font font{QStringLiteral("Liberation Serif"), size, false, false};
    // The first pass lays out every formula before anything is drawn, so the image can be sized to
    // fit. Width is the widest formula. Height starts at a 16-unit top margin and adds each
    // formula's height plus a 24-unit gap. For example, heights 20 and 30 give 16 + 44 + 54 = 114.
    std::vector<tex::Layout> layouts;
    double width = 0;
    double height = 16;
    for (const QString& formula : sheet) {
        const tex::ParseResult parsed = tex::parse(formula);
        // parsed.error is read only when ok() is false, so a successful parse never touches it.
        QVERIFY2(parsed.ok(), qPrintable(formula + QStringLiteral(": ") + parsed.error->text()));
        layouts.push_back(tex::layout(parsed.nodes, font));
        const tex::Metrics m = tex::metricsOf(layouts.back());
        width = std::max(width, m.width);
        height += m.height() + 24;
    }
    // The image is allocated in device pixels at twice the logical size. Setting the ratio
    // afterwards lets every later coordinate stay logical. For example, width 300.7 and height 114
    // give a logical 332 × 114 (int(300.7) plus 16 on each side) and a 664 × 228 pixel image.
    const double ratio = 2;
    QImage image(QSize(int(width) + 32, int(height)) * ratio, QImage::Format_RGB32);
    image.setDevicePixelRatio(ratio);
    image.fill(colors.background);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    // The second pass advances y by the same height-plus-24 step as the sizing pass, so the last
    // formula ends inside the image. Each rule sits 12 units below the formula it follows, in the
    // middle of the gap. It runs from 8 to width + 24, reaching 8 units into each side margin. At
    // ratio 2, a 0.5-unit pen is one device pixel.
    double y = 16;
    for (const tex::Layout& l : layouts) {
        const tex::Metrics m = tex::metricsOf(l);
        tex::paint(painter, l, QPointF(16, y), colors.text);
        y += m.height() + 24;
        painter.setPen(QPen(colors.source, 0.5));
        painter.drawLine(QPointF(8, y - 12), QPointF(width + 24, y - 12));
    }
    // The painter has to be ended before the image is saved, or the file could be written while
    // the painter is still active on it.
    painter.end();
    // Without the variable, the row ends here: only the parse checks and the painting have run,
    // and no file is written.
    const QString dir = qEnvironmentVariable("KAVORIND_SCREENSHOT_DIR");
    if (dir.isEmpty()) {
        return;
    }
    // mkpath also creates any missing parent directories, and it succeeds when the directory
    // already exists.
    QDir().mkpath(dir);
    // The first arg fills %1 and %2, and the second fills %3 with the size as an integer. For
    // example, dir "shots", theme "dark" and size 24.0 give "shots/tex-sheet-dark-24.png".
    const QString file = QStringLiteral("%1/tex-sheet-%2-%3.png").arg(dir, theme).arg(int(size));
    // A failed write fails the row, so a wrong or unwritable directory is reported rather than
    // silently skipped.
    QVERIFY(image.save(file));
    qInfo("saved %s", qPrintable(file));
}

QTEST_MAIN(TestTexSheet)
#include "tst_tex_sheet.moc"
