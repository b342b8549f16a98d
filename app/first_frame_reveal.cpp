#include "first_frame_reveal.h"

#include <QQuickItem>
#include <QQuickWindow>

FirstFrameReveal::FirstFrameReveal(QQuickWindow* window)
    : QObject(window)
    , window_(window) {
    // Until the first frame has ended the window shows its background colour alone (its clear
    // colour); the items are made and laid out as ever.
    window->contentItem()->setOpacity(0);
    // Emitted on the drawing thread (also when a frame could not begin).
    connect(window, &QQuickWindow::afterFrameEnd, this, &FirstFrameReveal::frameEnded,
            Qt::DirectConnection);
    // The drawing thread's resources go before a frame ended (the window hidden, the graphics
    // lost): the content shows all the same.
    connect(window, &QQuickWindow::sceneGraphInvalidated, this, &FirstFrameReveal::frameEnded,
            Qt::DirectConnection);
}

void FirstFrameReveal::frameEnded() {
    if (!firstFrameEnded_.exchange(true))
        QMetaObject::invokeMethod(this, &FirstFrameReveal::reveal, Qt::QueuedConnection);
}

void FirstFrameReveal::reveal() {
    if (!window_ || contentShown_)
        return;
    contentShown_ = true;
    // Asks for a frame itself.
    window_->contentItem()->setOpacity(1);
}
