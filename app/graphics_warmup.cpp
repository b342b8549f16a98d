#include "graphics_warmup.h"

#include <QOpenGLContext>
#include <QQuickWindow>
#include <QSGRendererInterface>
#include <QThread>

namespace graphics_warmup {

void start() {
    if (QQuickWindow::graphicsApi() != QSGRendererInterface::OpenGL)
        return;
    // A context made and dropped: the driver stays loaded for the window's own.
    QThread* thread = QThread::create([] {
        QOpenGLContext context;
        context.create();
    });
    QObject::connect(thread, &QThread::finished, thread, &QObject::deleteLater);
    thread->start(QThread::LowPriority);
}

} // namespace graphics_warmup
