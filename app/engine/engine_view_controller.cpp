#include "engine/engine_view_controller.h"

#include "app_entry.h"

#include <QDir>
#include <QEvent>
#include <QFileInfo>
#include <QFont>
#include <QFontDatabase>
#include <QGuiApplication>
#include <QQuickWindow>
#include <QTimer>
#include <QWindow>

#include <vector>

EngineViewController::EngineViewController(QSize physicalSize, QString folder,
                                           QStringList arguments, Ended ended)
    : ended_(std::move(ended)) {
    if (QCoreApplication::instance()) {
        failure_ = "the toolkit already runs in this process";
        return;
    }
    const QFileInfo data(folder);
    if (!data.isDir()) {
        failure_ = "the application folder " + QDir::toNativeSeparators(folder).toStdString() +
                   " is missing";
        return;
    }
    // The toolkit's own files (its plugins) come from the application folder first. The toolkit
    // gets the program name alone: the arguments are the application's (a link may be followed
    // by anything).
    QCoreApplication::addLibraryPath(data.absoluteFilePath());
    toolkit_ = std::make_unique<QGuiApplication>(toolkitArgc_, toolkitArgv_);

    view_ = std::make_unique<QWindow>();
    view_->setFlags(Qt::FramelessWindowHint);
    view_->resize(physicalSize / view_->devicePixelRatio());
    view_->installEventFilter(this);
    view_->create();
#ifndef Q_OS_WIN
    // Windows shows it once it is the child of the host's window (adoptParent).
    view_->show();
#endif

    std::vector<QByteArray> utf8;
    std::vector<const char*> argv;
    for (const QString& argument : arguments)
        utf8.push_back(argument.toUtf8());
    for (const QByteArray& argument : utf8)
        argv.push_back(argument.constData());
    const KavorindHost host{&EngineViewController::onRootWindowReady,
                            &EngineViewController::onStartFailed, this,
                            &EngineViewController::onFinished};
    kavorind_app_start(int(argv.size()), argv.data(), &host);
}

EngineViewController::~EngineViewController() {
    nextFrame_ = nullptr;
    if (toolkit_)
        stopApplication();
    view_.reset();
    parent_.reset();
    toolkit_.reset();
}

// The application takes itself down when the toolkit's loop ends (aboutToQuit). The host runs
// the loop, so the toolkit's own loop runs here once, just long enough to end.
void EngineViewController::stopApplication() {
    QTimer::singleShot(0, toolkit_.get(), [] { QCoreApplication::exit(0); });
    QCoreApplication::exec();
}

void EngineViewController::onRootWindowReady(void* context, QObject* window) {
    auto* self = static_cast<EngineViewController*>(context);
    if (auto* quick = qobject_cast<QQuickWindow*>(window))
        self->takeRoot(quick);
    else
        self->failure_ = "the application gave no window";
}

void EngineViewController::onStartFailed(void* context, const char* message) {
    auto* self = static_cast<EngineViewController*>(context);
    self->failure_ = message ? message : "";
    if (self->ended_)
        self->ended_(1, self->failure_);
}

void EngineViewController::onFinished(void* context, int exitCode) {
    auto* self = static_cast<EngineViewController*>(context);
    if (self->ended_)
        self->ended_(exitCode, std::string());
}

void EngineViewController::takeRoot(QQuickWindow* window) {
    root_ = window;
    window->setParent(view_.get());
    window->setGeometry(QRect(QPoint(0, 0), view_->size()));
    // Queued: the frame may be swapped on the render thread, and the callback belongs to the
    // host's loop.
    connect(window, &QQuickWindow::frameSwapped, this, &EngineViewController::frameDrawn,
            Qt::QueuedConnection);
    window->show();
    if (redrawWanted_)
        window->update();
    redrawWanted_ = false;
}

void EngineViewController::frameDrawn() {
    if (!nextFrame_)
        return;
    const KavorindFrameCallback callback = nextFrame_;
    void* data = nextFrameData_;
    nextFrame_ = nullptr;
    nextFrameData_ = nullptr;
    callback(data);
}

void EngineViewController::setNextFrameCallback(KavorindFrameCallback callback, void* userData) {
    nextFrame_ = callback;
    nextFrameData_ = callback ? userData : nullptr;
}

void EngineViewController::forceRedraw() {
    if (root_)
        root_->update();
    else
        redrawWanted_ = true;
}

void EngineViewController::reloadFonts() {
    // The system's fonts as the toolkit reads them now; every text is laid out anew.
    QGuiApplication::setFont(QFontDatabase::systemFont(QFontDatabase::GeneralFont));
    forceRedraw();
}

void EngineViewController::adoptParent(KavorindNativeWindow parent) {
#ifdef Q_OS_WIN
    if (!view_ || (parent_ && parent_->winId() == WId(parent)))
        return;
    auto host = std::unique_ptr<QWindow>(QWindow::fromWinId(WId(parent)));
    view_->setParent(host.get());
    parent_ = std::move(host);
    view_->show();
#else
    Q_UNUSED(parent);
#endif
}

bool EngineViewController::eventFilter(QObject* watched, QEvent* event) {
    if (watched == view_.get() && event->type() == QEvent::Resize && root_)
        root_->setGeometry(QRect(QPoint(0, 0), view_->size()));
    return QObject::eventFilter(watched, event);
}
