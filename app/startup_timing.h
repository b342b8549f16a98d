#pragma once

#include <QCoro/QCoroTask>
#include <QLoggingCategory>
#include <QObject>
#include <QPointer>
#include <QTimer>

#include <atomic>
#include <chrono>
#include <memory>

class DatabaseProvider;
class QQuickItem;
class QQuickWindow;

// "kavorind.startup": moments of the start, for the start-up benchmark. Off unless turned on
// (QT_LOGGING_RULES="kavorind.startup.debug=true").
Q_DECLARE_LOGGING_CATEGORY(lcStartup)

// Reports when the start reaches what a user waits for: the first frame that shows the viewer
// opened by a link, the first frame that shows the library's list, and the first frame after
// the store's first load has ended (the start's work is then done). A frame counts only when it
// shows the window's content, not its background alone. Each moment is one line
// of lcStartup with the monotonic clock's time in milliseconds (the clock a benchmark that
// started the process reads too) and the longest time until then that the UI thread did not
// turn. Made only while the category is on.
class StartupTiming : public QObject {
    Q_OBJECT
public:
    // nullptr unless lcStartup's debug lines are on.
    static std::unique_ptr<StartupTiming> ifEnabled();

    explicit StartupTiming(QObject* parent = nullptr);
    ~StartupTiming() override;

    // The root window, whose frames show the moments.
    void watch(QQuickWindow* window);
    // A viewer page was pushed: the next frame that holds it is the viewer's first.
    void viewerPushed();
    // The first load of store: the next frame after it has ended.
    void watchFirstLoad(DatabaseProvider* store);

    // Monotonic milliseconds (CLOCK_MONOTONIC on Linux).
    static double nowMs();

private:
    // A moment's way to the screen: noticed on the UI thread, taken into a frame at the next
    // synchronisation, shown when that frame is swapped (the last two on the render thread).
    enum Stage : int { Idle, Noticed, Synchronized, Done };
    struct Moment {
        const char* name;
        std::atomic<int> stage{Idle};
    };
    void notice(Moment& moment);
    void synchronized();
    void swapped();
    void report(const char* name, double atMs);
    void checkLibraryListed();
    void turn();
    QCoro::Task<void> firstLoadEnded(DatabaseProvider* store);

    QPointer<QQuickWindow> window_;
    QTimer ticks_;
    double lastTurnMs_ = 0;
    double longestStallMs_ = 0;
    Moment viewer_{"viewer first frame"};
    Moment library_{"library listed"};
    Moment loaded_{"library loaded"};
};
