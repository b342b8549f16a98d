#pragma once
// Shared by the benchmarks that draw: a percentile of timings and the wait for a swapped frame.

#include <QEventLoop>
#include <QObject>
#include <QQuickWindow>
#include <QTimer>

#include <algorithm>
#include <cstddef>
#include <cstdio>
#include <vector>

namespace bench {

inline double percentile(std::vector<double> values, double p) {
    if (values.empty())
        return 0;
    std::sort(values.begin(), values.end());
    const auto at = std::size_t(p * double(values.size() - 1) + 0.5);
    return values[std::min(at, values.size() - 1)];
}

// Waits for the window's next swapped frame; false after 10 seconds without one.
inline bool waitForFrame(QQuickWindow& window) {
    QEventLoop loop;
    bool swapped = false;
    QObject::connect(
        &window, &QQuickWindow::frameSwapped, &loop,
        [&] {
            swapped = true;
            loop.quit();
        },
        Qt::QueuedConnection);
    QTimer::singleShot(10000, &loop, &QEventLoop::quit);
    window.update();
    loop.exec();
    return swapped;
}

// Shows window at the benchmarks' size and waits for its first frame; false (with a line on
// stderr naming the benchmark) when none comes.
inline bool showWindow(QQuickWindow& window, const char* benchmark) {
    window.resize(1280, 720);
    window.setColor(Qt::white);
    window.show();
    if (waitForFrame(window))
        return true;
    std::fprintf(stderr, "%s: the window shows no frame\n", benchmark);
    return false;
}

} // namespace bench
