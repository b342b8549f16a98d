#include "runner_main.h"

#include "engine_project.h"
#include "host_window.h"
#include "system_calls.h"
#include "utils.h"

#include <objbase.h>

int RunnerMain(HINSTANCE, HINSTANCE, wchar_t*, int) {
    // Debug output goes to the console the program was started from; a debugger without one
    // gets a new console.
    auto& calls = system_calls::table();
    if (!calls.attachConsole(ATTACH_PARENT_PROCESS) && calls.isDebuggerPresent())
        OpenDebugConsole();

    CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED);

    const EngineProject project(L"data", CommandLineArgsUtf8());
    HostWindow window(project);
    if (!window.OpenWindow(kWindowTitle, {10, 10}, {1280, 720}))
        return 1;
    window.SetQuitWhenClosed(true);

    // GetMessageW returns -1 on failure: only a positive result is a message to dispatch.
    MSG message;
    while (GetMessageW(&message, nullptr, 0, 0) > 0) {
        TranslateMessage(&message);
        DispatchMessageW(&message);
    }

    CoUninitialize();
    return 0;
}
