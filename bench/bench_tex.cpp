// Times the TeX math layer on the formulas regulations carry: parsing, layout (fonts already
// made), measuring (both), the first layout in a new style (fonts made), and painting at pixel
// ratio 2; then the larger constructs one by one (roots, operators with limits, matrices, cases,
// aligned rows, accents and braces, a formula with all of them). Each figure is the median over
// batches, in microseconds per formula.
#include "platform/tex/tex_layout.h"
#include "platform/tex/tex_painter.h"

#include <QGuiApplication>
#include <QImage>
#include <QPainter>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <functional>
#include <utility>
#include <vector>

namespace {

// Five formulas. The loops cycle through them with i % n, so a batch of 2000 calls handles each
// formula 400 times.
const QStringList formulas = {
    QStringLiteral("\\frac{a+b}{c-d}"),
    QStringLiteral("x_{i+1}"),
    QStringLiteral("\\text{UM} \\times 2"),
    QStringLiteral("\\left[\\text{Batas atas} - \\text{Batas bawah}\\right]"),
    QStringLiteral("\\text{UM}_{t+1} = \\text{UM}_{t} + \\left[\\text{UM}_{t} \\times "
                   "\\frac{\\text{Inflasi}_{t} + \\text{PE}_{t}}{100}\\right]"),
};

// The larger constructs, each timed on its own: name and formula.
const std::vector<std::pair<const char*, QString>> largeConstructs = {
    {"roots", QStringLiteral("\\sqrt{x^2+y^2} + \\sqrt[3]{\\frac{a+b}{\\sqrt{c}}}")},
    {"limits", QStringLiteral("\\sum_{i=1}^{n} \\prod_{k=1}^{m} a_{ik} + \\lim_{n\\to\\infty} "
                              "\\int\\limits_0^1 f_n(x)\\,dx")},
    {"matrix", QStringLiteral("\\begin{pmatrix} a_{11} & a_{12} & a_{13} \\\\ a_{21} & a_{22} & "
                              "a_{23} \\\\ a_{31} & a_{32} & a_{33} \\end{pmatrix}")},
    {"cases", QStringLiteral("T(x) = \\begin{cases} 0, & x \\le 50 \\\\ 5\\% \\times (x - 50), "
                             "& 50 < x \\le 250 \\\\ 15\\% \\times (x - 250), & \\text{lainnya} "
                             "\\end{cases}")},
    {"aligned", QStringLiteral("\\begin{aligned} P &= \\frac{A}{B} \\times 100\\% \\\\ &= "
                               "\\left\\lfloor \\frac{n}{2} \\right\\rfloor + \\binom{n}{k} "
                               "\\end{aligned}")},
    {"accents", QStringLiteral("\\overbrace{\\hat{x}_1 + \\bar{x}_2 + \\cdots + "
                               "\\widetilde{x}_n}^{n} = \\underbrace{\\vec{v}\\cdot\\vec{w}}_{"
                               "\\text{skalar}}")},
    {"everything",
     QStringLiteral("\\boxed{\\sum_{i=1}^{n} \\sqrt[3]{\\frac{\\mathbf{x}_i}{\\mathcal{L}}} + "
                    "\\begin{bmatrix} \\alpha & \\beta \\\\ \\gamma & \\delta \\end{bmatrix} "
                    "\\color{blue} \\Bigg( \\lim_{n \\to \\infty} \\left\\langle f'(x), "
                    "\\hat{g} \\right\\rangle \\Bigg) \\le \\operatorname{Tarif} \\pmod{7}}")},
};

// Median over batches of the time per call of `work`, which handles one formula per call.
double medianMicroseconds(const std::function<void(int)>& work, int perBatch) {
    std::vector<double> batches;
    // Runs fifteen batches, each timed as a whole and divided by perBatch. After sorting, index 7
    // is the median; 2000 calls taking 3 ms give 1.5 us.
    for (int b = 0; b < 15; ++b) {
        const auto start = std::chrono::steady_clock::now();
        for (int i = 0; i < perBatch; ++i) {
            work(i);
        }
        const std::chrono::duration<double, std::micro> spent =
            std::chrono::steady_clock::now() - start;
        batches.push_back(spent.count() / perBatch);
    }
    std::sort(batches.begin(), batches.end());
    return batches[batches.size() / 2];
}

// Prints two decimals, in microseconds.
void print(const char* name, double value) {
    std::printf("%s: %.2f us\n", name, value);
}

} // namespace

int main(int argc, char** argv) {
    // A QGuiApplication, because font metrics and painting into a QImage need the GUI side of Qt.
    QGuiApplication app(argc, argv);
    const tex::Font font{QStringLiteral("DejaVu Sans"), 16, false, false};
    const int n = int(formulas.size());

    // Parsed and laid out once here, so the layout bench reuses the parsed nodes and the paint
    // bench reuses the layouts.
    std::vector<tex::ParseResult> parsed;
    std::vector<tex::Layout> layouts;
    for (const QString& f : formulas) {
        parsed.push_back(tex::parse(f));
        layouts.push_back(tex::layout(parsed.back().nodes, font));
    }

    // Every result is written to a volatile, so the work of each timed call must actually be done.
    volatile double sink = 0;
    print("tex_parse_us",
          medianMicroseconds(
              [&](int i) { sink = double(tex::parse(formulas[i % n]).nodes.size()); }, 2000));
    print("tex_layout_us",
          medianMicroseconds([&](int i) { sink = tex::layout(parsed[i % n].nodes, font).width; },
                             2000));
    // measure takes the formula text, so its time includes parsing as well as layout.
    print(
        "tex_measure_us",
        medianMicroseconds([&](int i) { sink = tex::measure(formulas[i % n], font).width; }, 2000));
    // formulas.back() is the longest of the five.
    const QString longest = formulas.back();
    print("tex_measure_regulation_formula_us",
          medianMicroseconds([&](int) { sink = tex::measure(longest, font).width; }, 2000));

    // A style not seen before: its six fonts are made and their metrics read.
    int size = 100;
    print("tex_layout_new_style_us",
          medianMicroseconds(
              [&](int) {
                  // Each call raises the point size by one, starting at 100, so every layout meets
                  // a style not seen before. With 20 calls in each of 15 batches, the sizes run
                  // from 100 to 399.
                  const tex::Font fresh{font.family, double(size++), false, false};
                  sink = tex::layout(parsed[0].nodes, fresh).width;
              },
              20));

    // 1200 by 160 device pixels at ratio 2, which is 600 by 80 logical. The fill and a new painter
    // on each call are part of the time.
    QImage image(QSize(600, 80) * 2, QImage::Format_ARGB32_Premultiplied);
    image.setDevicePixelRatio(2);
    print("tex_paint_dpr2_us", medianMicroseconds(
                                   [&](int i) {
                                       image.fill(Qt::transparent);
                                       QPainter painter(&image);
                                       tex::paint(painter, layouts[i % n], QPointF(0, 0),
                                                  Qt::black);
                                   },
                                   200));
    // 1600 by 400 device pixels, 800 by 200 logical, for the larger constructs.
    QImage large(QSize(800, 200) * 2, QImage::Format_ARGB32_Premultiplied);
    large.setDevicePixelRatio(2);
    for (const auto& [name, formula] : largeConstructs) {
        const tex::ParseResult one = tex::parse(formula);
        // A construct that fails to parse prints the parser's error and ends with status 1 before
        // any of its figures.
        if (!one.ok()) {
            std::fprintf(stderr, "bench_tex: %s does not parse: %s\n", name,
                         qPrintable(one.error->text()));
            return 1;
        }
        // The figure name carries the construct's name, as in tex_parse_roots_us.
        print(qPrintable(QStringLiteral("tex_parse_%1_us").arg(QLatin1String(name))),
              medianMicroseconds([&](int) { sink = double(tex::parse(formula).nodes.size()); },
                                 1000));
        print(qPrintable(QStringLiteral("tex_layout_%1_us").arg(QLatin1String(name))),
              medianMicroseconds([&](int) { sink = tex::layout(one.nodes, font).width; }, 1000));
        // Laid out once here, so the paint bench below times painting alone.
        const tex::Layout laidOut = tex::layout(one.nodes, font);
        print(qPrintable(QStringLiteral("tex_paint_dpr2_%1_us").arg(QLatin1String(name))),
              medianMicroseconds(
                  [&](int) {
                      large.fill(Qt::transparent);
                      QPainter painter(&large);
                      tex::paint(painter, laidOut, QPointF(0, 0), Qt::black);
                  },
                  100));
    }
    (void)sink;
    return 0;
}
