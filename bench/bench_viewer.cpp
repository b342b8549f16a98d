// Times the viewer on the large generated regulation (about 1000 articles, 4 MB): building the
// row list, the time from making the screen to its first drawn frame, and the frame times while
// the list scrolls through the whole document at a steady speed. Run it under a display with GL
// (bench/viewer.sh starts xvfb): offscreen rendering does not show what a user sees.
//
//   rows_build_ms   median time of buildFlatItems over the whole document
//   first_frame_ms  from constructing the screen's state to the first frame swapped
//   frame_p50_ms    median time of a frame while scrolling (the scroll step, building the rows
//   frame_p95_ms    that come into view, the scene graph update, rendering and the swap)
//
// KAVORIND_BENCH_SCROLL_STEP sets the scroll per frame in logical pixels (default 40, that is
// 2400 pixels a second at 60 frames a second).
#include "frame_timing.h"
#include "models/law.h"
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
#include <memory>
#include <vector>

using bench::percentile;
using bench::showWindow;
using bench::waitForFrame;

int main(int argc, char** argv) {
    QQuickStyle::setStyle(QStringLiteral("Material"));
    QGuiApplication app(argc, argv);
    QFontDatabase::addApplicationFont(QStringLiteral(":/fonts/MaterialIcons-Regular.ttf"));

    QQmlEngine engine;
    engine.addImportPath(QStringLiteral("qrc:/qt/qml"));
    QQuickWindow window;
    if (!showWindow(window, "bench_viewer"))
        return 1;

    // The application is up when a screen opens: its controls (Material style) are loaded.
    {
        QQmlComponent warm(&engine);
        warm.setData("import QtQuick\nimport QtQuick.Controls\nPage { header: ToolBar {} "
                     "ListView { ScrollBar.vertical: ScrollBar {} } }",
                     QUrl());
        std::unique_ptr<QObject> controls(warm.create());
    }

    // The regulation as the caller has it: parsed just before the screen opens.
    const Law law = Law::fromJson(fixture_gen::largeRegulation());

    // Building the rows.
    std::vector<double> builds;
    std::size_t rowCount = 0;
    for (int i = 0; i < 7; ++i) {
        QElapsedTimer t;
        t.start();
        rowCount = std::size_t(buildFlatItems(law, std::nullopt, 14).size());
        builds.push_back(double(t.nsecsElapsed()) / 1e6);
    }

    // The screen, from its state to the first frame.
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
    item->setParentItem(window.contentItem());
    item->setSize(window.contentItem()->size());
    if (!waitForFrame(window))
        return 1;
    std::fprintf(stderr, "bench_viewer: page made after %.1f ms\n", createdMs);
    const double firstFrameMs = double(firstFrame.nsecsElapsed()) / 1e6;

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

    std::printf("rows_build_ms: %.2f ms\n", percentile(builds, 0.5));
    std::printf("first_frame_ms: %.2f ms\n", firstFrameMs);
    std::printf("frame_p50_ms: %.2f ms\n", percentile(frames, 0.5));
    std::printf("frame_p95_ms: %.2f ms\n", percentile(frames, 0.95));
    std::fprintf(stderr, "bench_viewer: %zu rows, %zu frames scrolled at %d px a frame\n", rowCount,
                 frames.size(), step);
    page.reset();
    return 0;
}
