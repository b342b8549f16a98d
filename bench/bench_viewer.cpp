// Times the viewer on the large generated regulation (about 1000 articles, 4 MB): building the
// row list, the time from making the screen to its first drawn frame, and the frame times while
// the list scrolls through the whole document at a steady speed. Run it under a display with GL
// (bench/viewer.sh starts xvfb): offscreen rendering does not show what a user sees.
//
//   rows_build_ms               median time of buildFlatItems over the whole document
//   rows_build_us_per_row_<n>   the same per row, for regulations of n articles (100 to 8000)
//   first_frame_ms              from constructing the screen's state to the first frame swapped,
//                               the viewer warmed before (ViewerScreen::warm, as the program does
//                               while the home screen is idle)
//   frame_p50_ms                median time of a frame while scrolling (the scroll step, building
//   frame_p95_ms                the rows that come into view, the scene graph update, rendering
//                               and the swap)
//
// With an argument n ("bench_viewer 4000") it opens a regulation of n articles and prints only
// first_frame_<n>_ms: each first frame is measured in a process of its own, as the first viewer a
// user opens; with KAVORIND_BENCH_COLD=1 the viewer is not warmed before, and it prints
// first_frame_<n>_cold_ms. KAVORIND_BENCH_SCROLL_STEP sets the scroll per frame in logical pixels
// (default 40, that is 2400 pixels a second at 60 frames a second).
#include "bench_app.h"
#include "frame_timing.h"
#include "models/law.h"
#include "platform/heap_tuning.h"
#include "providers/settings_provider.h"
#include "regulation_generator.h"
#include "screens/viewer_screen/viewer_screen.h"

#include <QElapsedTimer>
#include <QEventLoop>
#include <QFontDatabase>
#include <QGuiApplication>
#include <QQmlComponent>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickStyle>
#include <QQuickWindow>
#include <QTimer>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <memory>
#include <vector>

using bench::percentile;
using bench::showWindow;
using bench::waitForFrame;

namespace {

// The median time of building the rows of the whole document, in milliseconds; rows is their
// count.
double medianRowsBuildMs(const Law& law, std::size_t& rows) {
    std::vector<double> builds;
    for (int i = 0; i < 7; ++i) {
        QElapsedTimer t;
        t.start();
        rows = std::size_t(buildFlatItems(law, std::nullopt, 14).size());
        builds.push_back(double(t.nsecsElapsed()) / 1e6);
    }
    return percentile(builds, 0.5);
}

// The CPU time of this thread so far: what the UI thread did, whatever else the machine runs.
double threadCpuMs() {
    timespec t{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return double(t.tv_sec) * 1e3 + double(t.tv_nsec) / 1e6;
}

Law generatedLaw(int articles) {
    fixture_gen::LargeRegulationOptions options;
    options.articles = articles;
    return Law::fromJson(fixture_gen::largeRegulation(options));
}

} // namespace

int main(int argc, char** argv) {
    QQuickStyle::setStyle(QStringLiteral("Material"));
    QGuiApplication app(argc, argv);
    // The heap grows as the program's does (which tunes it once the toolkit has started).
    heap_tuning::apply();
    QFontDatabase::addApplicationFont(QStringLiteral(":/fonts/MaterialIcons-Regular.ttf"));
    const int articles = argc > 1 ? std::max(1, std::atoi(argv[1])) : 1000;
    const bool firstFrameOnly = argc > 1;

    // The reader settings (defaults: nothing stored) and what the application hands to QML.
    bench::DefaultSettings defaults;
    SettingsProvider& settings = defaults.get();
    const bench::ScreenInstances instances(&settings);

    QQmlEngine engine;
    instances.provideTo(&engine);
    QQuickWindow window;
    if (!showWindow(window, "bench_viewer"))
        return 1;

    // The application is up when a screen opens: its controls (Material style) are loaded, and
    // a screen of them has been drawn (KAVORIND_BENCH_UNDRAWN=1: loaded, never drawn).
    {
        QQmlComponent warm(&engine);
        warm.setData("import QtQuick\nimport QtQuick.Controls\nPage { header: ToolBar { Label { "
                     "text: \"Koleksi Peraturan\" } } ListView { anchors.fill: parent; model: 3; "
                     "delegate: ItemDelegate { text: \"Peraturan \" + index } "
                     "ScrollBar.vertical: ScrollBar {} } }",
                     QUrl());
        std::unique_ptr<QObject> controls(warm.create());
        auto* screen = qobject_cast<QQuickItem*>(controls.get());
        if (screen && qEnvironmentVariableIntValue("KAVORIND_BENCH_UNDRAWN") != 1) {
            screen->setParentItem(window.contentItem());
            screen->setSize(window.contentItem()->size());
            if (!waitForFrame(window))
                return 1;
        }
    }

    // The program warms the viewer while the home screen is idle (KAVORIND_BENCH_COLD=1: not).
    const bool cold = qEnvironmentVariableIntValue("KAVORIND_BENCH_COLD") == 1;
    std::unique_ptr<QQmlComponent> warmPage;
    if (!cold) {
        warmPage = ViewerScreen::warm(&engine, settings.fontName(), settings.fontSize());
        while (warmPage->isLoading())
            QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 20);
    }

    // The regulation as the caller has it: parsed just before the screen opens.
    const Law law = generatedLaw(articles);

    // Building the rows.
    std::size_t rowCount = 0;
    const double rowsBuildMs = firstFrameOnly ? 0 : medianRowsBuildMs(law, rowCount);

    // The screen, from its state to the first frame.
    const double cpuBefore = threadCpuMs();
    QElapsedTimer firstFrame;
    firstFrame.start();
    auto* state = new ViewerScreenState(ViewerScreen(law), ViewerScreenDependencies{});
    std::fprintf(stderr, "bench_viewer: state after %.1f ms\n",
                 double(firstFrame.nsecsElapsed()) / 1e6);
    QQmlComponent component(&engine, ViewerScreen::pageUrl());
    std::unique_ptr<QObject> page(component.createWithInitialProperties(
        {{QStringLiteral("screenState"), QVariant::fromValue(state)}}));
    if (!page) {
        std::fprintf(stderr, "bench_viewer: %s\n", qPrintable(component.errorString()));
        return 1;
    }
    const double createdMs = double(firstFrame.nsecsElapsed()) / 1e6;
    auto* item = qobject_cast<QQuickItem*>(page.get());
    // Where the first frame's time goes: the polish (layout, rows made) ends when the scene graph
    // synchronises; then rendering, then the swap.
    double synchronisingAt = 0;
    double renderedAt = 0;
    const QMetaObject::Connection sync = QObject::connect(
        &window, &QQuickWindow::beforeSynchronizing, &window,
        [&] { synchronisingAt = double(firstFrame.nsecsElapsed()) / 1e6; }, Qt::DirectConnection);
    const QMetaObject::Connection render = QObject::connect(
        &window, &QQuickWindow::afterRendering, &window,
        [&] { renderedAt = double(firstFrame.nsecsElapsed()) / 1e6; }, Qt::DirectConnection);
    item->setParentItem(window.contentItem());
    item->setSize(window.contentItem()->size());
    if (!waitForFrame(window))
        return 1;
    QObject::disconnect(sync);
    QObject::disconnect(render);
    std::fprintf(stderr,
                 "bench_viewer: synchronising after %.1f ms, rendered after %.1f ms; the UI "
                 "thread's own time to the first frame %.1f ms\n",
                 synchronisingAt, renderedAt, threadCpuMs() - cpuBefore);
    std::fprintf(stderr, "bench_viewer: page made after %.1f ms\n", createdMs);
    const double firstFrameMs = double(firstFrame.nsecsElapsed()) / 1e6;
    if (firstFrameOnly) {
        std::printf("first_frame_%d%s_ms: %.2f ms\n", articles, cold ? "_cold" : "", firstFrameMs);
        page.reset();
        return 0;
    }

    QQuickItem* list = item->findChild<QQuickItem*>(QStringLiteral("viewerRowList"));
    if (!list) {
        for (QQuickItem* child : item->childItems())
            if (child->objectName() == QStringLiteral("viewerRowList"))
                list = child;
    }
    if (!list) {
        std::fprintf(stderr, "bench_viewer: no row list\n");
        return 1;
    }

    // Scrolling through the whole document.
    const int step = qEnvironmentVariableIsSet("KAVORIND_BENCH_SCROLL_STEP")
                         ? qEnvironmentVariableIntValue("KAVORIND_BENCH_SCROLL_STEP")
                         : 40;
    std::vector<double> frames;
    QElapsedTimer frameTimer;
    while (!list->property("atYEnd").toBool()) {
        frameTimer.start();
        list->setProperty("contentY", list->property("contentY").toDouble() + step);
        if (!waitForFrame(window))
            return 1;
        frames.push_back(double(frameTimer.nsecsElapsed()) / 1e6);
    }

    std::printf("rows_build_ms: %.2f ms\n", rowsBuildMs);
    // Per row at several sizes: building the rows grows with the rows alone.
    for (int n : {100, 500, 1000, 2000, 4000, 8000}) {
        std::size_t rows = 0;
        const double ms = n == articles ? rowsBuildMs : medianRowsBuildMs(generatedLaw(n), rows);
        if (n == articles)
            rows = rowCount;
        std::printf("rows_build_us_per_row_%d: %.3f us\n", n, ms * 1000.0 / double(rows));
    }
    std::printf("first_frame_ms: %.2f ms\n", firstFrameMs);
    std::printf("frame_p50_ms: %.2f ms\n", percentile(frames, 0.5));
    std::printf("frame_p95_ms: %.2f ms\n", percentile(frames, 0.95));
    std::fprintf(stderr, "bench_viewer: %zu rows, %zu frames scrolled at %d px a frame\n", rowCount,
                 frames.size(), step);
    page.reset();
    return 0;
}
