#pragma once

#include <QObject>
#include <QPointer>

#include <atomic>

class QQuickWindow;

// Keeps the UI thread turning while the render thread draws a frame of the root window.
//
// Where frames are drawn on a thread of their own, the toolkit's next frame begins on the UI
// thread with a synchronisation that waits until the frame before it has been drawn; while that
// takes long (the first frames, which load fonts and build the drawing programs, or a slow
// renderer), the UI thread waits with it: no input, timers or coroutines run. Two things spare it:
// - a request for the next frame that comes while one is being drawn is held back and made again
//   once the drawing has ended, so the synchronisation never waits;
// - the window's first exposure, which the toolkit draws completely before the UI thread goes on,
//   shows the window's background colour alone; the content appears in the next frame, drawn while
//   the UI thread turns.
// Where frames are drawn on the UI thread itself nothing is held back: a request never comes while
// a frame is drawn there.
class FramePacing : public QObject {
    Q_OBJECT
public:
    // Watches window (and ends with it); call before the window is shown.
    explicit FramePacing(QQuickWindow* window);
    ~FramePacing() override;

    // Whether the window's content has been shown (after the first frame).
    bool contentShown() const { return contentShown_; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    enum State : int { Idle, Drawing, DrawingWithRequestHeld };
    // On the thread that draws.
    void frameBegins();
    void frameEnded();
    // On the UI thread.
    void drawingEnded(bool requestHeld);

    QPointer<QQuickWindow> window_;
    // The window as the event filter meets it, also while it is being destroyed (when it is no
    // longer a QQuickWindow).
    const QObject* watched_;
    std::atomic<int> state_{Idle};
    // Set on the drawing thread at the end of the first frame.
    std::atomic<bool> firstFrameEnded_{false};
    bool contentShown_ = false;
};
