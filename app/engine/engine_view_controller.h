#pragma once

#include "kavorind_engine.h"

#include <QObject>
#include <QPointer>
#include <QSize>
#include <QStringList>

#include <functional>
#include <memory>
#include <string>

class QGuiApplication;
class QQuickWindow;
class QWindow;

// The engine behind the C interface of kavorind_engine.h: starts the toolkit and the
// application (its real entry point, kavorind_app_start) from the application folder, owns the
// view (a plain toolkit window that the application's root window is made a child of, so the
// host can embed it before the root exists), reports frames of the root through the next-frame
// callback, and takes everything down again in the right order. One per process: it needs a
// process without a toolkit application, and stops the toolkit it started.
class EngineViewController : public QObject {
    Q_OBJECT
public:
    // Called when the application ends by itself: with 0 when this start handed its link to the
    // program already running, with 1 and the reason when it failed after the start.
    using Ended = std::function<void(int exitCode, const std::string& why)>;

    // Starts at once; failure() says why when there is no view afterwards.
    EngineViewController(QSize physicalSize, QString folder, QStringList arguments, Ended ended);
    ~EngineViewController() override;

    // Empty when the start succeeded.
    const std::string& failure() const { return failure_; }
    // The view, or nullptr after a failed start.
    QWindow* view() const { return view_.get(); }

    void setNextFrameCallback(KavorindFrameCallback callback, void* userData);
    void forceRedraw();
    void reloadFonts();
    // Windows: makes the view a toolkit child of the host's top-level window.
    void adoptParent(KavorindNativeWindow parent);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    static void onRootWindowReady(void* context, QObject* window);
    static void onStartFailed(void* context, const char* message);
    static void onFinished(void* context, int exitCode);
    void takeRoot(QQuickWindow* window);
    void frameDrawn();
    void stopApplication();

    // The toolkit keeps pointers to its arguments for its whole life.
    std::string programName_ = "kavorind";
    int toolkitArgc_ = 1;
    char* toolkitArgv_[2] = {programName_.data(), nullptr};
    // The destructor ends these in the reverse order.
    std::unique_ptr<QGuiApplication> toolkit_;
    std::unique_ptr<QWindow> parent_; // Windows: the host's window, as the toolkit sees it
    std::unique_ptr<QWindow> view_;

    QPointer<QQuickWindow> root_;
    std::string failure_;
    Ended ended_;
    KavorindFrameCallback nextFrame_ = nullptr;
    void* nextFrameData_ = nullptr;
    bool redrawWanted_ = false;
};
