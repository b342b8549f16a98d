#include "runner_main.h"

#include "data_folder.h"
#include "engine_project.h"
#include "failure_report.h"
#include "host_window.h"
#include "program_folder.h"
#include "system_calls.h"
#include "utils.h"

#include <objbase.h>

#include <string>

namespace {

// The folder the engine loads the application from, in the program's folder.
constexpr char kDataFolder[] = "data";
constexpr wchar_t kDataFolderWide[] = L"data";

// Everything between entering and leaving the COM apartment, so that the window and the engine's
// view are gone before COM is left.
int runHost() {
    if (const unsigned version = KavorindEngineInterfaceVersion();
        version != KAVORIND_ENGINE_INTERFACE_VERSION) {
        ReportFailure("the engine speaks interface version " + std::to_string(version) +
                      ", this program needs version " +
                      std::to_string(KAVORIND_ENGINE_INTERFACE_VERSION));
        return 1;
    }
    if (const auto problem = DataFolderProblem(ProgramFolder() + L"\\" + kDataFolderWide)) {
        ReportFailure(*problem);
        return 1;
    }
    const EngineProject project(kDataFolder, CommandLineArgsUtf8());
    HostWindow window(project);
    if (!window.OpenWindow(kWindowTitle, {10, 10}, {1280, 720})) {
        ReportFailure(window.FailureReason().empty() ? "the main window could not be opened"
                                                     : window.FailureReason());
        return 1;
    }
    window.SetQuitWhenClosed(true);
    return RunMessageLoop();
}

} // namespace

int RunMessageLoop() {
    auto& calls = system_calls::table();
    MSG message{};
    for (;;) {
        const BOOL got = calls.getMessage(&message, nullptr, 0, 0);
        if (got == -1) {
            ReportFailure("the message loop failed (error " + std::to_string(GetLastError()) + ")");
            return 1;
        }
        if (got == 0)
            break;
        TranslateMessage(&message);
        DispatchMessageW(&message);
    }
    if (message.wParam != 0) {
        ReportFailure("the program was ended with code " + std::to_string(message.wParam));
        return 1;
    }
    return 0;
}

int RunnerMain(HINSTANCE, HINSTANCE, wchar_t*, int) {
    // Debug output goes to the console the program was started from; a debugger without one
    // gets a new console.
    auto& calls = system_calls::table();
    if (!calls.attachConsole(ATTACH_PARENT_PROCESS) && calls.isDebuggerPresent())
        OpenDebugConsole();

    CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED);
    const int status = runHost();
    CoUninitialize();
    return status;
}
