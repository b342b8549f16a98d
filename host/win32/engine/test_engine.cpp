// The test implementation of the engine interface: a child window stands in for the engine's
// view, frames are simulated, every request of the host is recorded, and every rule of
// kavorind_engine.h the host breaks is recorded too (see test_engine_control.h).
#include "test_engine_control.h"

#include "program_folder.h"

#include <objbase.h>
#include <shellscalingapi.h>

#include <algorithm>
#include <cstdio>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <vector>

// A project as the engine keeps it: the folder, made absolute against the program's folder when
// given relative, and the entry-point arguments with NULL ones stored as empty text.
// KavorindViewControllerCreate copies it into the engine, so the host may destroy the project
// afterwards.
struct KavorindProject {
    std::string folder; // resolved, UTF-8
    std::vector<std::string> arguments;
};

// One registrar is made for each KavorindEngineGetRegistrarForPlugin call. Asking twice for the
// same name gives two registrars, both owned by the engine's vector.
struct KavorindPluginRegistrar {
    std::string pluginName;
};

// The single pending next-frame callback lives here. drawFrame empties the slot before calling it,
// and deleting the engine with its controller drops it unrun.
struct KavorindEngine {
    KavorindProject project;
    std::vector<std::unique_ptr<KavorindPluginRegistrar>> registrars;
    KavorindFrameCallback nextFrameCallback = nullptr;
    void* nextFrameUserData = nullptr;
};

// The view's message-only child window, made by KavorindViewControllerCreate and destroyed by
// KavorindViewControllerDestroy.
struct KavorindView {
    HWND hwnd = nullptr;
};

// Either member may be null when KAVORIND_TEST_ENGINE_FAIL asked for it. Such a controller is
// still live and must still be destroyed.
struct KavorindViewController {
    std::unique_ptr<KavorindEngine> engine;
    std::unique_ptr<KavorindView> view;
};

namespace {

constexpr wchar_t kViewClassName[] = L"KavorindTestEngineView";
// Posted to the view by KavorindViewControllerForceRedraw to draw one frame from the host's
// message loop, when no frame event is named.
constexpr UINT kDrawFrameMessage = WM_APP + 1;
// Timer id used to poll the named frame event every 10 ms until it is set.
constexpr UINT_PTR kFrameEventTimer = 1;

// Process-wide test state. KavorindTestEngineReset clears only the record, the UI thread, the
// handled messages and the offer counts. The live sets, lastError, versionAsked and lastViewHwnd
// survive it.
struct State {
    std::vector<std::string> record;
    std::string lastError;
    bool versionAsked = false;
    DWORD uiThread = 0;
    // Handles given out and not yet destroyed. A handle missing from these sets is reported as not
    // alive instead of being used.
    std::set<const KavorindProject*> liveProjects;
    std::map<UINT, LRESULT> handledMessages;
    std::map<UINT, unsigned> offerCounts;
    std::set<KavorindViewController*> liveControllers;
    std::set<const KavorindPluginRegistrar*> liveRegistrars;
    HWND lastViewHwnd = nullptr;
};

State& state() {
    static State instance;
    return instance;
}

// Two passes: the first call, with no buffer, returns the byte count, and the second fills the
// buffer. L"é" gives 2 bytes. A failed count of 0 gives an empty string.
std::string toUtf8(const std::wstring& text) {
    if (text.empty())
        return {};
    const int size = WideCharToMultiByte(CP_UTF8, 0, text.data(), int(text.size()), nullptr, 0,
                                         nullptr, nullptr);
    std::string out(size_t(std::max(size, 0)), '\0');
    WideCharToMultiByte(CP_UTF8, 0, text.data(), int(text.size()), out.data(), size, nullptr,
                        nullptr);
    return out;
}

// Tells an unset variable (nullopt) from one set to empty text (an empty string), since
// GetEnvironmentVariableW returns 0 for both.
std::optional<std::wstring> environment(const wchar_t* name) {
    std::wstring value(64, L'\0');
    for (;;) {
        // Cleared first so that a stale error code cannot make an existing empty variable look
        // unset.
        SetLastError(ERROR_SUCCESS);
        const DWORD length = GetEnvironmentVariableW(name, value.data(), DWORD(value.size()));
        if (length == 0) {
            if (GetLastError() == ERROR_ENVVAR_NOT_FOUND)
                return std::nullopt;
            return std::wstring();
        }
        // When the value fits, the length excludes the terminator and so is below the buffer size.
        // A 100-character value first returns 101 against 64, and after the resize returns 100 <
        // 101.
        if (length < value.size()) {
            value.resize(length);
            return value;
        }
        // When the value does not fit, the length is the size needed, terminator included; grow to
        // it and ask again.
        value.resize(length);
    }
}

// Each line is also appended to the log file, which is opened and closed per line so that the file
// holds every line written so far. An unset or empty KAVORIND_TEST_ENGINE_LOG writes no file.
void record(std::string line) {
    if (const auto logFile = environment(L"KAVORIND_TEST_ENGINE_LOG");
        logFile && !logFile->empty()) {
        if (FILE* file = _wfopen(logFile->c_str(), L"ab")) {
            std::fprintf(file, "%s\n", line.c_str());
            std::fclose(file);
        }
    }
    state().record.push_back(std::move(line));
}

void brokenRule(const std::string& rule) {
    record("broken-rule " + rule);
}

// Every call comes from the host's UI thread: the thread of the first call after a reset.
void checkThread(const char* function) {
    State& s = state();
    if (s.uiThread == 0)
        s.uiThread = GetCurrentThreadId();
    else if (s.uiThread != GetCurrentThreadId())
        brokenRule(std::string(function) + " called off the UI thread");
}

// NULL is allowed silently, as the interface permits, and gives false. A non-NULL controller not
// in the live set is reported as a broken rule. The thread is checked in both cases.
bool liveController(KavorindViewControllerRef controller, const char* function) {
    checkThread(function);
    if (!controller)
        return false;
    if (!state().liveControllers.count(controller)) {
        brokenRule(std::string(function) + " given a controller that is not alive");
        return false;
    }
    return true;
}

// Engines are reachable only through their controllers, so liveness is a search of the live
// controllers. The engine of a destroyed controller is not found.
bool liveEngine(KavorindEngineRef engine, const char* function) {
    checkThread(function);
    if (!engine)
        return false;
    for (const KavorindViewController* controller : state().liveControllers) {
        if (controller->engine.get() == engine)
            return true;
    }
    brokenRule(std::string(function) + " given an engine that is not alive");
    return false;
}

// Two lowercase digits per byte, so spaces and non-ASCII text stay unambiguous in one record line.
// UTF-8 "é" (bytes C3 A9) gives "c3a9".
std::string hex(const std::string& bytes) {
    static constexpr char digits[] = "0123456789abcdef";
    std::string out;
    for (const unsigned char c : bytes) {
        out += digits[c >> 4];
        out += digits[c & 15];
    }
    return out;
}

// Empty text counts as relative and resolves to the program folder itself. A leading slash or
// backslash counts as absolute, as does anything with ':' second. "data" is relative; "C:data" and
// "\\server\share" are not.
bool isRelative(const std::string& folder) {
    if (folder.empty())
        return true;
    if (folder[0] == '\\' || folder[0] == '/')
        return false;
    return !(folder.size() >= 2 && folder[1] == ':');
}

// Repaints at once (WM_PAINT fills white), records the frame, then runs any pending callback. A
// controller without a view draws nothing and leaves its callback pending.
void drawFrame(KavorindViewController* controller) {
    if (!controller->view)
        return;
    RedrawWindow(controller->view->hwnd, nullptr, nullptr, RDW_INVALIDATE | RDW_UPDATENOW);
    record("frame");
    KavorindEngine* engine = controller->engine.get();
    if (engine && engine->nextFrameCallback) {
        const KavorindFrameCallback callback = engine->nextFrameCallback;
        void* userData = engine->nextFrameUserData;
        // The slot is emptied before the call, so the callback may set a new one, which waits for
        // the next frame.
        engine->nextFrameCallback = nullptr;
        engine->nextFrameUserData = nullptr;
        record("frame-callback");
        // The callback may destroy this controller, so nothing after it touches the controller.
        callback(userData);
    }
}

// With no event named, frames never wait. A named event that does not exist yet counts as unset,
// so the timer keeps polling. The zero timeout tests the event without blocking.
bool frameEventSet() {
    const auto name = environment(L"KAVORIND_TEST_ENGINE_FRAME_EVENT");
    if (!name)
        return true;
    HANDLE event = OpenEventW(SYNCHRONIZE, FALSE, name->c_str());
    if (!event)
        return false;
    const bool set = WaitForSingleObject(event, 0) == WAIT_OBJECT_0;
    CloseHandle(event);
    return set;
}

// The controller comes from GWLP_USERDATA. It is set just after creation and cleared before
// DestroyWindow, so messages outside that span find null and draw nothing.
LRESULT CALLBACK viewProc(HWND hwnd, UINT message, WPARAM wparam, LPARAM lparam) {
    auto* controller =
        reinterpret_cast<KavorindViewController*>(GetWindowLongPtrW(hwnd, GWLP_USERDATA));
    switch (message) {
    case WM_PAINT: {
        PAINTSTRUCT paint;
        HDC dc = BeginPaint(hwnd, &paint);
        FillRect(dc, &paint.rcPaint, static_cast<HBRUSH>(GetStockObject(WHITE_BRUSH)));
        EndPaint(hwnd, &paint);
        return 0;
    }
    case WM_TIMER:
        // Each tick before the event is set does nothing. The first tick after it kills the timer
        // and draws one frame.
        if (wparam == kFrameEventTimer && frameEventSet()) {
            KillTimer(hwnd, kFrameEventTimer);
            if (controller)
                drawFrame(controller);
        }
        return 0;
    case kDrawFrameMessage:
        if (controller)
            drawFrame(controller);
        return 0;
    default:
        return DefWindowProcW(hwnd, message, wparam, lparam);
    }
}

// The module holding viewProc, that is this DLL rather than the host's executable. The
// unchanged-refcount flag means no FreeLibrary is owed.
HINSTANCE thisModule() {
    HMODULE module = nullptr;
    GetModuleHandleExW(GET_MODULE_HANDLE_EX_FLAG_FROM_ADDRESS |
                           GET_MODULE_HANDLE_EX_FLAG_UNCHANGED_REFCOUNT,
                       reinterpret_cast<LPCWSTR>(&viewProc), &module);
    return module;
}

// Registers the class once per process. A class that already exists counts as success. A failure
// is not remembered, so the next controller tries again.
bool registerViewClass() {
    static bool registered = false;
    if (registered)
        return true;
    WNDCLASSW windowClass{};
    windowClass.lpfnWndProc = viewProc;
    windowClass.hInstance = thisModule();
    windowClass.hCursor = LoadCursorW(nullptr, IDC_ARROW);
    windowClass.lpszClassName = kViewClassName;
    registered = RegisterClassW(&windowClass) != 0 || GetLastError() == ERROR_CLASS_ALREADY_EXISTS;
    return registered;
}

} // namespace

extern "C" {

unsigned KavorindEngineInterfaceVersion(void) {
    checkThread("KavorindEngineInterfaceVersion");
    state().versionAsked = true;
    record("interface-version");
    // The override is parsed as base 10, so non-numeric text gives 0 and the host should refuse to
    // start.
    const auto version = environment(L"KAVORIND_TEST_ENGINE_VERSION");
    return version ? unsigned(std::wcstoul(version->c_str(), nullptr, 10))
                   : KAVORIND_ENGINE_INTERFACE_VERSION;
}

const char* KavorindEngineLastError(void) {
    checkThread("KavorindEngineLastError");
    // Points into state; valid until the next KavorindProjectCreate or
    // KavorindViewControllerCreate clears or sets the text.
    return state().lastError.c_str();
}

KavorindProjectRef KavorindProjectCreate(const char* folder, size_t argumentCount,
                                         const char* const* arguments) {
    checkThread("KavorindProjectCreate");
    State& s = state();
    s.lastError.clear();
    // Only recorded: the project is still made.
    if (!s.versionAsked)
        brokenRule("project made before the interface version was asked");
    auto project = std::make_unique<KavorindProject>();
    project->folder = folder ? folder : "";
    if (isRelative(project->folder)) {
        const std::string base = toUtf8(ProgramFolder());
        // "app" becomes "<program folder>\app"; forward slashes inside the given folder are kept
        // as they are.
        project->folder = project->folder.empty() ? base : base + "\\" + project->folder;
    }
    for (size_t i = 0; i < argumentCount; ++i)
        project->arguments.emplace_back(arguments && arguments[i] ? arguments[i] : "");

    record("project arguments=" + std::to_string(project->arguments.size()) +
           " folder=" + project->folder);
    for (size_t i = 0; i < project->arguments.size(); ++i)
        record("argument " + std::to_string(i) + " " + hex(project->arguments[i]));
    s.liveProjects.insert(project.get());
    return project.release();
}

void KavorindProjectDestroy(KavorindProjectRef project) {
    checkThread("KavorindProjectDestroy");
    if (!project)
        return;
    // A second destroy, or a pointer never given out, is recorded and not deleted.
    if (!state().liveProjects.erase(project)) {
        brokenRule("KavorindProjectDestroy given a project that is not alive");
        return;
    }
    delete project;
}

KavorindViewControllerRef KavorindViewControllerCreate(int width, int height,
                                                       KavorindProjectRef project) {
    checkThread("KavorindViewControllerCreate");
    State& s = state();
    s.lastError.clear();
    // Recorded before any check, so failed attempts appear too.
    record("controller " + std::to_string(width) + "x" + std::to_string(height));
    // A destroyed project is handled like NULL, which leads to "no project".
    if (project && !s.liveProjects.count(project)) {
        brokenRule("KavorindViewControllerCreate given a project that is not alive");
        project = nullptr;
    }
    const std::wstring failure = environment(L"KAVORIND_TEST_ENGINE_FAIL").value_or(L"");
    if (!project) {
        s.lastError = "no project";
        return nullptr;
    }
    if (failure == L"controller") {
        s.lastError = "the test engine was told to make no controller";
        return nullptr;
    }

    auto controller = std::make_unique<KavorindViewController>();
    // With the engine failure, the controller is still made, without an engine, and lastError says
    // why.
    if (failure == L"engine")
        s.lastError = "the test engine was told to start no engine";
    else {
        controller->engine = std::make_unique<KavorindEngine>();
        // A copy, since the controller never keeps the project.
        controller->engine->project = *project;
    }
    if (failure == L"view")
        s.lastError = "the test engine was told to make no view";
    else if (registerViewClass()) {
        // A child window needs a parent from the start; the host gives it its real one.
        HWND hwnd = CreateWindowExW(0, kViewClassName, L"", WS_CHILD | WS_VISIBLE, 0, 0, width,
                                    height, HWND_MESSAGE, nullptr, thisModule(), nullptr);
        // If the window cannot be made, the controller simply has no view.
        if (hwnd) {
            SetWindowLongPtrW(hwnd, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(controller.get()));
            controller->view = std::make_unique<KavorindView>();
            controller->view->hwnd = hwnd;
            s.lastViewHwnd = hwnd;
        }
    }
    // Controllers without engine or view are live too, so the host's destroy is checked like any
    // other.
    s.liveControllers.insert(controller.get());
    return controller.release();
}

void KavorindViewControllerDestroy(KavorindViewControllerRef controller) {
    if (!liveController(controller, "KavorindViewControllerDestroy"))
        return;
    record("controller-destroyed");
    // The host leaves its COM apartment only after the view has gone.
    const HRESULT com = CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED);
    if (SUCCEEDED(com))
        CoUninitialize();
    if (com == S_OK)
        brokenRule("controller destroyed outside the COM apartment");
    State& s = state();
    s.liveControllers.erase(controller);
    // Forgets the registrars so that KavorindTestEngineRegistrarName returns NULL for them once
    // they are freed.
    if (controller->engine) {
        for (const auto& registrar : controller->engine->registrars)
            s.liveRegistrars.erase(registrar.get());
    }
    if (controller->view) {
        HWND hwnd = controller->view->hwnd;
        if (!IsWindow(hwnd))
            brokenRule("the view's window was destroyed before its controller");
        // Cleared before destruction so that messages sent while the window goes do not reach the
        // controller about to be deleted.
        SetWindowLongPtrW(hwnd, GWLP_USERDATA, 0);
        DestroyWindow(hwnd);
        if (s.lastViewHwnd == hwnd)
            s.lastViewHwnd = nullptr;
    }
    // Deletes the engine, and with it any pending callback, which cancels it.
    delete controller;
}

KavorindEngineRef KavorindViewControllerGetEngine(KavorindViewControllerRef controller) {
    return liveController(controller, "KavorindViewControllerGetEngine") ? controller->engine.get()
                                                                         : nullptr;
}

KavorindViewRef KavorindViewControllerGetView(KavorindViewControllerRef controller) {
    return liveController(controller, "KavorindViewControllerGetView") ? controller->view.get()
                                                                       : nullptr;
}

HWND KavorindViewGetNativeWindow(KavorindViewRef view) {
    checkThread("KavorindViewGetNativeWindow");
    return view ? view->hwnd : nullptr;
}

KavorindPluginRegistrarRef KavorindEngineGetRegistrarForPlugin(KavorindEngineRef engine,
                                                               const char* pluginName) {
    // Only a NULL name gives NULL; every other name gets a registrar.
    if (!liveEngine(engine, "KavorindEngineGetRegistrarForPlugin") || !pluginName)
        return nullptr;
    record(std::string("registrar ") + pluginName);
    engine->registrars.push_back(std::make_unique<KavorindPluginRegistrar>());
    engine->registrars.back()->pluginName = pluginName;
    state().liveRegistrars.insert(engine->registrars.back().get());
    return engine->registrars.back().get();
}

void KavorindEngineSetNextFrameCallback(KavorindEngineRef engine, KavorindFrameCallback callback,
                                        void* userData) {
    if (!liveEngine(engine, "KavorindEngineSetNextFrameCallback"))
        return;
    record(callback ? "next-frame-callback" : "next-frame-callback-cancelled");
    engine->nextFrameCallback = callback;
    // A NULL callback also drops userData, so a later frame has nothing to run.
    engine->nextFrameUserData = callback ? userData : nullptr;
}

void KavorindViewControllerForceRedraw(KavorindViewControllerRef controller) {
    if (!liveController(controller, "KavorindViewControllerForceRedraw"))
        return;
    record("redraw");
    // "redraw" is recorded even when nothing will be drawn: without a view, or in manual mode,
    // where only KavorindTestEngineDrawFrame draws.
    if (!controller->view || environment(L"KAVORIND_TEST_ENGINE_FRAMES") == L"manual")
        return;
    HWND hwnd = controller->view->hwnd;
    // SetTimer with the same id restarts the one timer rather than adding a second. Posting, not
    // drawing here, keeps the callback out of this call and inside the message loop.
    if (environment(L"KAVORIND_TEST_ENGINE_FRAME_EVENT"))
        SetTimer(hwnd, kFrameEventTimer, 10, nullptr);
    else
        PostMessageW(hwnd, kDrawFrameMessage, 0, 0);
}

bool KavorindViewControllerHandleTopLevelWindowProc(KavorindViewControllerRef controller, HWND,
                                                    UINT message, WPARAM, LPARAM, LRESULT* result) {
    if (!liveController(controller, "KavorindViewControllerHandleTopLevelWindowProc"))
        return false;
    State& s = state();
    // Counted for every offer from the host, handled or not; the window, wparam and lparam are
    // ignored.
    ++s.offerCounts[message];
    const auto handled = s.handledMessages.find(message);
    if (handled == s.handledMessages.end())
        return false;
    char line[32];
    // WM_SIZE gives "handled 0x0005"; larger values print more digits, and any 32-bit value fits
    // the buffer.
    std::snprintf(line, sizeof line, "handled 0x%04x", message);
    record(line);
    if (result)
        *result = handled->second;
    return true;
}

void KavorindEngineReloadSystemFonts(KavorindEngineRef engine) {
    if (liveEngine(engine, "KavorindEngineReloadSystemFonts"))
        record("reload-fonts");
}

UINT KavorindGetDpiForMonitor(HMONITOR monitor) {
    checkThread("KavorindGetDpiForMonitor");
    UINT dpiX = 0;
    UINT dpiY = 0;
    // Falls back to the screen's LOGPIXELSX when the effective DPI cannot be read, then to 96 if
    // that is 0 too.
    if (FAILED(GetDpiForMonitor(monitor, MDT_EFFECTIVE_DPI, &dpiX, &dpiY)) || dpiX == 0) {
        HDC screen = GetDC(nullptr);
        dpiX = UINT(GetDeviceCaps(screen, LOGPIXELSX));
        ReleaseDC(nullptr, screen);
    }
    if (dpiX == 0)
        dpiX = USER_DEFAULT_SCREEN_DPI;
    record("monitor-dpi " + std::to_string(dpiX));
    return dpiX;
}

void KavorindResyncOutputStreams(void) {
    checkThread("KavorindResyncOutputStreams");
    record("resync-streams");
}

void KavorindTestEngineReset(void) {
    State& s = state();
    s.record.clear();
    s.uiThread = 0;
    s.handledMessages.clear();
    s.offerCounts.clear();
}

size_t KavorindTestEngineRecordSize(void) {
    return state().record.size();
}

const char* KavorindTestEngineRecordLine(size_t index) {
    const auto& lines = state().record;
    // The pointer stays valid only until the record next changes.
    return index < lines.size() ? lines[index].c_str() : nullptr;
}

void KavorindTestEngineHandleMessage(UINT message, LRESULT result) {
    // A second call for the same message replaces its result; only a reset removes it.
    state().handledMessages[message] = result;
}

unsigned KavorindTestEngineOfferCount(UINT message) {
    const auto& counts = state().offerCounts;
    const auto found = counts.find(message);
    return found == counts.end() ? 0 : found->second;
}

bool KavorindTestEngineDrawFrame(void) {
    // Copy: a callback may destroy controllers.
    const std::vector<KavorindViewController*> controllers(state().liveControllers.begin(),
                                                           state().liveControllers.end());
    bool ranCallback = false;
    for (KavorindViewController* controller : controllers) {
        // Skips controllers destroyed by a callback earlier in this pass.
        if (!state().liveControllers.count(controller))
            continue;
        // Read before drawFrame, which empties the slot.
        const bool pending = controller->engine && controller->engine->nextFrameCallback;
        drawFrame(controller);
        ranCallback = ranCallback || pending;
    }
    return ranCallback;
}

HWND KavorindTestEngineLastViewHwnd(void) {
    return state().lastViewHwnd;
}

const char* KavorindTestEngineRegistrarName(KavorindPluginRegistrarRef registrar) {
    // Liveness is checked before the pointer is read, so a registrar of a destroyed controller
    // gives NULL.
    return state().liveRegistrars.count(registrar) ? registrar->pluginName.c_str() : nullptr;
}

} // extern "C"
