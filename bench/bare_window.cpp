// The floor of a start on this machine: a process of the toolkit alone that opens a window of
// the application's size with the style's controls (a title, a line of text, a button) and
// nothing of the program, then reports the first frame that shows it, in the line the start-up
// benchmark reads from the program ("kavorind.startup: bare window first frame at <ms> ms,
// longest stall <ms> ms", on the monotonic clock), and ends.
#include <QGuiApplication>
#include <QQmlApplicationEngine>
#include <QQuickStyle>
#include <QQuickWindow>
#include <QTimer>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <utility>

namespace {

double nowMs() {
    using namespace std::chrono;
    return duration<double, std::milli>(steady_clock::now().time_since_epoch()).count();
}

const char* const kWindow = R"(
import QtQuick
import QtQuick.Controls
ApplicationWindow {
    width: 1280
    height: 720
    visible: true
    title: "KAVOrind - Koleksi Peraturan Indonesia"
    header: ToolBar { Label { text: "KAVOrind"; anchors.centerIn: parent } }
    Column {
        anchors.centerIn: parent
        spacing: 16
        Label { text: "Undang-Undang Republik Indonesia Nomor 14 Tahun 2023 tentang Kearsipan" }
        Button { text: "Buka Pustaka" }
    }
}
)";

} // namespace

int main(int argc, char** argv) {
    QGuiApplication app(argc, argv);
    QQuickStyle::setStyle(QStringLiteral("Material"));
    // The UI thread's turns, as the program counts them: a turn later than the tick is a stall.
    constexpr double kTickMs = 2;
    double lastTurn = nowMs();
    double longestStall = 0;
    QTimer ticks;
    ticks.setTimerType(Qt::PreciseTimer);
    QObject::connect(&ticks, &QTimer::timeout, [&] {
        const double now = nowMs();
        longestStall = std::max(longestStall, now - lastTurn - kTickMs);
        lastTurn = now;
    });
    ticks.start(int(kTickMs));

    QQmlApplicationEngine engine;
    engine.loadData(kWindow);
    auto* window = engine.rootObjects().isEmpty()
                       ? nullptr
                       : qobject_cast<QQuickWindow*>(engine.rootObjects().first());
    if (!window)
        return 1;
    // Swapped on the render thread; reported once, on the UI thread, with the turns until then.
    bool reported = false;
    QObject::connect(
        window, &QQuickWindow::frameSwapped, &app,
        [&] {
            const double at = nowMs();
            QMetaObject::invokeMethod(&app, [&, at] {
                if (std::exchange(reported, true))
                    return;
                const double now = nowMs();
                longestStall = std::max(longestStall, now - lastTurn - kTickMs);
                std::fprintf(stderr,
                             "kavorind.startup: bare window first frame at %.3f ms, longest "
                             "stall %.1f ms\n",
                             at, longestStall);
                std::fflush(stderr);
                QCoreApplication::exit(0);
            });
        },
        Qt::DirectConnection);
    return app.exec();
}
