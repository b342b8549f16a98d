#include "host_window.h"

#include "plugin_registrant.h"

namespace {

void showOnFirstFrame(void* window) {
    static_cast<HostWindow*>(window)->ShowNormal();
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
    viewController.reset(KavorindViewControllerCreate(frame.right - frame.left,
                                                      frame.bottom - frame.top, appProject.get()));
    KavorindEngineRef engine = KavorindViewControllerGetEngine(viewController.get());
    KavorindViewRef view = KavorindViewControllerGetView(viewController.get());
    if (!engine || !view)
        return false;

    RegisterAllPlugins(engine);
    AttachContent(KavorindViewGetHwnd(view));
    KavorindEngineSetNextFrameCallback(engine, showOnFirstFrame, this);
    KavorindViewControllerForceRedraw(viewController.get());
    return true;
}

LRESULT HostWindow::HandleWindowMessage(HWND hwnd, UINT message, WPARAM wparam, LPARAM lparam) {
    if (viewController) {
        LRESULT result = 0;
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
    viewController.reset();
    Win32Window::BeforeDestroy();
}
