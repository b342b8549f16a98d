// Parses, lays out and paints arbitrary text as a TeX formula: no crash, no stack overflow, no
// leak, and every layout has finite, non-negative metrics.
#include "platform/tex/tex_layout.h"
#include "platform/tex/tex_painter.h"

#include <QGuiApplication>
#include <QImage>
#include <QPainter>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdlib>

namespace {

bool sound(double v) {
    return std::isfinite(v) && v >= 0;
}

void check(bool condition) {
    if (!condition) {
        std::abort();
    }
}

void checkBox(const tex::Box& b) {
    check(std::isfinite(b.x) && std::isfinite(b.y) && std::isfinite(b.width));
    check(sound(b.height) && sound(b.depth));
    for (const tex::Box& child : b.children) {
        checkBox(child);
    }
}

QGuiApplication* application = nullptr;

// Ends the application object at exit while Qt's per-thread state still stands, as returning
// from main() does: exit() ends thread-local objects before atexit handlers, and this one is
// made after the application, so it goes first. Qt then releases its fonts and fontconfig's
// patterns, and the leak check sees only what is really lost.
struct ApplicationEnd {
    ~ApplicationEnd() {
        delete application;
        application = nullptr;
    }
};

} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    static int argc = 1;
    static char name[] = "fuzz_tex";
    static char* argv[] = {name, nullptr};
    application = new QGuiApplication(argc, argv);
    static thread_local ApplicationEnd end;
    (void)end;
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const QString text = QString::fromUtf8(reinterpret_cast<const char*>(data), qsizetype(size));
    const tex::ParseResult parsed = tex::parse(text);
    if (!parsed.ok()) {
        check(parsed.nodes.empty());
        check(parsed.error->position >= 0 && parsed.error->position <= text.size());
        check(!parsed.error->message.isEmpty());
        return 0;
    }

    // The style varies with the input, so sizes, weights and slants all get their turn.
    const unsigned pick = size > 0 ? data[0] ^ data[size - 1] : 0;
    const tex::Font font{QStringLiteral("DejaVu Sans"), (pick & 1) ? 9.0 : 14.0, (pick & 2) != 0,
                         (pick & 4) != 0};
    const tex::Layout layout = tex::layout(parsed.nodes, font);
    checkBox(layout.box);
    check(sound(layout.left) && sound(layout.width) && sound(layout.ascent) &&
          sound(layout.descent));
    check(layout.width >= layout.left + layout.box.width - 1e-6);
    const tex::Metrics m = tex::metricsOf(layout);
    // Whole pixels rounded up, within the millionth of a pixel that rounding forgives.
    check(m.ok && m.width >= layout.width - 1e-5 && m.ascent >= layout.ascent - 1e-5 &&
          m.descent >= layout.descent - 1e-5);

    QImage image(64, 32, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    QPainter painter(&image);
    const double scale =
        std::min({1.0, 64 / std::max(1.0, m.width), 32 / std::max(1.0, m.height())});
    painter.scale(scale, scale);
    tex::paint(painter, layout, QPointF(0, 0), Qt::black);
    return 0;
}
