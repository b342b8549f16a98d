#pragma once

#include "engine_project.h"
#include "win32_window.h"

// The main window: hosts the engine's view as its content and shows itself when the engine has
// drawn its first frame.
class HostWindow : public Win32Window {
public:
    explicit HostWindow(const EngineProject& project);
    ~HostWindow() override;

protected:
    LRESULT HandleWindowMessage(HWND hwnd, UINT message, WPARAM wparam, LPARAM lparam) override;
    bool AfterCreate() override;
    void BeforeDestroy() override;

private:
    EngineProject appProject;
    ViewControllerPtr viewController;
};
