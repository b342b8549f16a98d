#include "startup_timing.h"

#include "providers/database_provider.h"

#include <QPointer>
#include <QQuickItem>
#include <QQuickWindow>

#include <algorithm>

Q_LOGGING_CATEGORY(lcStartup, "kavorind.startup", QtInfoMsg)

namespace {

// The UI thread's turns are counted by a timer of this interval: a turn later than that is a
// stall of the difference.
constexpr int kTickMs = 2;
// A stall longer than a frame at 60 frames a second is reported on its own.
constexpr double kFrameMs = 16;
// The timer ends after this long: a start is over by then.
constexpr double kWatchMs = 60000;

bool showsLaws(const QQuickItem* item) {
    const QString name = item->objectName();
    if ((name == QLatin1String("homeLawList") || name == QLatin1String("homeLawGrid")) &&
        item->isVisible() && item->property("count").toInt() > 0)
        return true;
    const QList<QQuickItem*> children = item->childItems();
    return std::any_of(children.cbegin(), children.cend(), &showsLaws);
}

} // namespace

std::unique_ptr<StartupTiming> StartupTiming::ifEnabled() {
    if (!lcStartup().isDebugEnabled())
        return nullptr;
    return std::make_unique<StartupTiming>();
}

StartupTiming::StartupTiming(QObject* parent)
    : QObject(parent)
    , lastTurnMs_(nowMs()) {
    ticks_.setTimerType(Qt::PreciseTimer);
    ticks_.setInterval(kTickMs);
    connect(&ticks_, &QTimer::timeout, this, &StartupTiming::turn);
    ticks_.start();
}

StartupTiming::~StartupTiming() = default;

double StartupTiming::nowMs() {
    using namespace std::chrono;
    return duration<double, std::milli>(steady_clock::now().time_since_epoch()).count();
}

void StartupTiming::turn() {
    const double now = nowMs();
    const double stall = now - lastTurnMs_ - kTickMs;
    if (stall > kFrameMs)
        qCDebug(lcStartup, "stall of %.1f ms until %.3f ms", stall, now);
    longestStallMs_ = std::max(longestStallMs_, stall);
    lastTurnMs_ = now;
    if (viewer_.stage == Done && library_.stage == Done && loaded_.stage == Done)
        ticks_.stop();
}

void StartupTiming::watch(QQuickWindow* window) {
    window_ = window;
    if (!window)
        return;
    // The last two are emitted on the render thread where it has one.
    connect(window, &QQuickWindow::afterAnimating, this, &StartupTiming::checkLibraryListed);
    connect(window, &QQuickWindow::afterSynchronizing, this, &StartupTiming::synchronized,
            Qt::DirectConnection);
    connect(window, &QQuickWindow::frameSwapped, this, &StartupTiming::swapped,
            Qt::DirectConnection);
    QTimer::singleShot(int(kWatchMs), &ticks_, &QTimer::stop);
}

void StartupTiming::viewerPushed() {
    notice(viewer_);
}

void StartupTiming::watchFirstLoad(DatabaseProvider* store) {
    // Started here, ends on its own: it touches this object only while it lives.
    QCoro::Task<void> watching = firstLoadEnded(store);
    static_cast<void>(watching);
}

QCoro::Task<void> StartupTiming::firstLoadEnded(DatabaseProvider* store) {
    const QPointer<StartupTiming> self(this);
    co_await store->waitUntilIdle();
    if (self)
        notice(loaded_);
}

void StartupTiming::notice(Moment& moment) {
    int idle = Idle;
    moment.stage.compare_exchange_strong(idle, Noticed);
    if (window_)
        window_->update();
}

void StartupTiming::checkLibraryListed() {
    if (library_.stage != Idle || !window_)
        return;
    if (showsLaws(window_->contentItem()))
        notice(library_);
}

void StartupTiming::synchronized() {
    // Called while the UI thread waits for the synchronisation: the items can be read. A frame of
    // the window's background alone (the root's first, see FirstFrameReveal) shows no moment yet.
    const QQuickWindow* window = window_.data();
    if (!window || window->contentItem()->opacity() <= 0)
        return;
    for (Moment* m : {&viewer_, &library_, &loaded_}) {
        int noticed = Noticed;
        m->stage.compare_exchange_strong(noticed, Synchronized);
    }
}

void StartupTiming::swapped() {
    const double at = nowMs();
    for (Moment* m : {&viewer_, &library_, &loaded_}) {
        int synced = Synchronized;
        if (m->stage.compare_exchange_strong(synced, Done)) {
            const char* name = m->name;
            QMetaObject::invokeMethod(
                this, [this, name, at] { report(name, at); }, Qt::QueuedConnection);
        }
    }
}

void StartupTiming::report(const char* name, double atMs) {
    // The turns until the frame count, not the wait for this line.
    turn();
    qCDebug(lcStartup, "%s at %.3f ms, longest stall %.1f ms", name, atMs, longestStallMs_);
}
