#pragma once

#include "engine_project.h"
#include "win32_window.h"

// The main window: hosts the engine's view as its content and shows itself when the engine has
// drawn its first frame, or after kFirstFrameWaitMs when no frame has come by then (an engine
// that never draws must not leave an invisible process behind).
class HostWindow : public Win32Window {
public:
    static constexpr UINT kFirstFrameWaitMs = 3000;

    explicit HostWindow(const EngineProject& project);
    ~HostWindow() override;

    // Shows the window, once its first frame has come or the wait for it is over.
    void ShowFirstFrame();

protected:
    LRESULT HandleWindowMessage(HWND hwnd, UINT message, WPARAM wparam, LPARAM lparam) override;
    bool AfterCreate() override;
    void BeforeDestroy() override;

private:
    EngineProject appProject;
    ViewControllerPtr viewController;
};
