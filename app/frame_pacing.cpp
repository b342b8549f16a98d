#include "frame_pacing.h"

#include <QEvent>
#include <QQuickItem>
#include <QQuickWindow>

FramePacing::FramePacing(QQuickWindow* window)
    : QObject(window)
    , window_(window)
    , watched_(window) {
    // Until the first frame has ended the window shows its background colour alone (its clear
    // colour); the items are made and laid out as ever.
    window->contentItem()->setOpacity(0);
    window->installEventFilter(this);
    // Emitted on the drawing thread, in pairs (also when a frame could not begin).
    connect(window, &QQuickWindow::beforeFrameBegin, this, &FramePacing::frameBegins,
            Qt::DirectConnection);
    connect(window, &QQuickWindow::afterFrameEnd, this, &FramePacing::frameEnded,
            Qt::DirectConnection);
    // The drawing thread's resources go (the window hidden, the graphics lost): no frame is
    // being drawn any more, and a held request is made again.
    connect(window, &QQuickWindow::sceneGraphInvalidated, this, &FramePacing::frameEnded,
            Qt::DirectConnection);
}

FramePacing::~FramePacing() {
    if (window_)
        window_->removeEventFilter(this);
}

bool FramePacing::eventFilter(QObject* watched, QEvent* event) {
    if (watched != watched_ || event->type() != QEvent::UpdateRequest)
        return false;
    int drawing = Drawing;
    if (state_.compare_exchange_strong(drawing, DrawingWithRequestHeld))
        return true;
    // Held already, or nothing being drawn: the request goes on.
    return drawing == DrawingWithRequestHeld;
}

void FramePacing::frameBegins() {
    int idle = Idle;
    state_.compare_exchange_strong(idle, Drawing);
}

void FramePacing::frameEnded() {
    const bool held = state_.exchange(Idle) == DrawingWithRequestHeld;
    const bool first = !firstFrameEnded_.exchange(true);
    if (held || first)
        QMetaObject::invokeMethod(
            this, [this, held] { drawingEnded(held); }, Qt::QueuedConnection);
}

void FramePacing::drawingEnded(bool requestHeld) {
    if (!window_)
        return;
    if (!contentShown_) {
        contentShown_ = true;
        // Asks for a frame itself.
        window_->contentItem()->setOpacity(1);
    }
    if (requestHeld)
        window_->requestUpdate();
}
