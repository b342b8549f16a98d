/*
 * Once the top-level window exists, creates the engine's view controller and registers the
 * plugins. It then makes the engine's view the window's content and shows the window on the
 * engine's first frame or on a timer, whichever comes first. Messages go to the view controller
 * first and then to the base window. The controller is released in BeforeDestroy and in the
 * destructor, so messages that arrive after that skip the engine.
 */
#include "host_window.h"

#include "plugin_registrant.h"

#include <string>

namespace {

constexpr UINT_PTR kFirstFrameTimer = 1;

// The engine's next-frame callback; `window` is the HostWindow pointer that AfterCreate passes
// along with it.
void showOnFirstFrame(void* window) {
    static_cast<HostWindow*>(window)->ShowFirstFrame();
}

} // namespace

HostWindow::HostWindow(const EngineProject& project)
    : appProject(project) {}

// reset() clears the field before it deletes the controller, so messages that arrive while the
// engine stops find no controller.
HostWindow::~HostWindow() {
    viewController.reset();
}

bool HostWindow::AfterCreate() {
    if (!Win32Window::AfterCreate())
        return false;

    const RECT frame = ClientRect();
    // The controller is sized to the client area in physical pixels, which OpenWindow has already
    // scaled for the monitor's DPI.
    viewController.reset(KavorindViewControllerCreate(frame.right - frame.left,
                                                      frame.bottom - frame.top, appProject.get()));
    KavorindEngineRef engine = KavorindViewControllerGetEngine(viewController.get());
    KavorindViewRef view = KavorindViewControllerGetView(viewController.get());
    if (!engine || !view) {
        // When the engine gives no error text, the reason names the first missing piece, checked
        // in order: controller, engine, view.
        const std::string why = KavorindEngineLastError();
        SetFailureReason("the engine could not start: " + (!why.empty() ? why
                                                           : !viewController
                                                               ? std::string("no view controller")
                                                           : !engine ? std::string("no engine")
                                                                     : std::string("no view")));
        return false;
    }

    RegisterAllPlugins(engine);
    AttachContent(KavorindViewGetNativeWindow(view));
    // The timer is armed before the frame callback is set; both paths end in ShowFirstFrame, which
    // kills the timer, so a second call only shows the window again.
    SetTimer(GetHandle(), kFirstFrameTimer, kFirstFrameWaitMs, nullptr);
    KavorindEngineSetNextFrameCallback(engine, showOnFirstFrame, this);
    // Forcing a redraw asks the engine to draw a frame, so the next-frame callback can fire
    // without waiting for other input.
    KavorindViewControllerForceRedraw(viewController.get());
    return true;
}

void HostWindow::ShowFirstFrame() {
    KillTimer(GetHandle(), kFirstFrameTimer);
    ShowNormal();
}

LRESULT HostWindow::HandleWindowMessage(HWND hwnd, UINT message, WPARAM wparam, LPARAM lparam) {
    // The first-frame timer is handled here and is never passed on to the engine or the base
    // window.
    if (message == WM_TIMER && wparam == kFirstFrameTimer) {
        ShowFirstFrame();
        return 0;
    }
    if (viewController) {
        LRESULT result = 0;
        // When the controller handles a message, its result is returned, and neither the font
        // reload nor the base window sees that message.
        if (KavorindViewControllerHandleTopLevelWindowProc(viewController.get(), hwnd, message,
                                                           wparam, lparam, &result))
            return result;
    }
    if (message == WM_FONTCHANGE && viewController) {
        if (KavorindEngineRef engine = KavorindViewControllerGetEngine(viewController.get()))
            KavorindEngineReloadSystemFonts(engine);
    }
    return Win32Window::HandleWindowMessage(hwnd, message, wparam, lparam);
}

void HostWindow::BeforeDestroy() {
    // Releasing the controller here stops the engine while the top-level window still exists.
    viewController.reset();
    Win32Window::BeforeDestroy();
}
