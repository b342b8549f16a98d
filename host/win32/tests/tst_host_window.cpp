// HostWindow with the test engine: the engine's start inside the window, the plugins, the view as
// content, the first frame, the messages offered to the engine, and the engine's end.
#include "host_window.h"
#include "support.h"
#include "test_engine_control.h"

#include <doctest/doctest.h>

#include <objbase.h>

#include <optional>
#include <string>
#include <thread>
#include <vector>

using test_support::engineRecord;

namespace {

// Every test starts with an empty record, asks the interface version as RunnerMain does, draws
// frames itself, and ends with every rule of the engine interface kept.
struct EngineScope {
    // With manual frames, these tests get frames only from KavorindTestEngineDrawFrame, so the
    // first frame's timing is under the test's control.
    test_support::ScopedEnvironment frames{L"KAVORIND_TEST_ENGINE_FRAMES", L"manual"};
    test_support::ScopedEnvironment failure;

    // For nullopt the failure variable is removed, so a value left in the environment cannot make
    // the engine fail. A value names what the test engine is told not to make, such as "engine",
    // "view" or "controller".
    explicit EngineScope(std::optional<std::wstring> fail = std::nullopt)
        : failure(L"KAVORIND_TEST_ENGINE_FAIL", std::move(fail)) {
        // The reset runs after both variables are set and before the version query, so each record
        // begins with the interface-version query, as in the real program.
        KavorindTestEngineReset();
        test_support::pluginRegistrations().clear();
        KavorindEngineInterfaceVersion();
    }
    // The engine scope is declared before the HostWindow in each test, so this check runs after
    // the window object is gone and also catches rules broken during teardown. Joining the lines
    // makes every broken rule readable in the failure.
    ~EngineScope() {
        CHECK(test_support::joined(
                  test_support::linesStartingWith(engineRecord(), "broken-rule ")) == "");
    }
    EngineScope(const EngineScope&) = delete;
    EngineScope& operator=(const EngineScope&) = delete;
};

EngineProject project() {
    return EngineProject("data", {"kavorind://pustaka"});
}

SIZE clientSize(HWND hwnd) {
    RECT rect{};
    GetClientRect(hwnd, &rect);
    return {rect.right - rect.left, rect.bottom - rect.top};
}

std::string sizeText(SIZE size) {
    return std::to_string(size.cx) + "x" + std::to_string(size.cy);
}

} // namespace

// The view's size is compared with the client area measured after opening, not with the 1280 by
// 720 given to OpenWindow.
TEST_CASE("The engine starts with a view of the client area's size and the plugins in order") {
    EngineScope engine;
    HostWindow window(project());
    REQUIRE(window.OpenWindow(L"Judul", {10, 10}, {1280, 720}));
    HWND hwnd = window.GetHandle();
    const auto record = engineRecord();

    CHECK(test_support::contains(record, "controller " + sizeText(clientSize(hwnd))));
    // The check is for equality, so exactly these six registrar lines must appear, in this order,
    // with no other line starting with "registrar ".
    CHECK(test_support::linesStartingWith(record, "registrar ") ==
          std::vector<std::string>{"registrar DeepLinksPlugin", "registrar FileSelectionPlugin",
                                   "registrar PushCorePlugin", "registrar SecureStoragePlugin",
                                   "registrar SharePlugin", "registrar UrlOpenerPlugin"});
    // Each registration function got the registrar asked for under its plugin's name.
    CHECK(test_support::pluginRegistrations() ==
          std::vector<std::pair<std::string, std::string>>{{"DeepLinks", "DeepLinksPlugin"},
                                                           {"FileSelection", "FileSelectionPlugin"},
                                                           {"PushCore", "PushCorePlugin"},
                                                           {"SecureStorage", "SecureStoragePlugin"},
                                                           {"Share", "SharePlugin"},
                                                           {"UrlOpener", "UrlOpenerPlugin"}});
    // inOrder allows lines in between. The checks are that the controller exists before any plugin
    // and that the last plugin is registered before the first-frame callback is asked for. The
    // redraw request comes after that.
    CHECK(test_support::inOrder(record,
                                {"controller " + sizeText(clientSize(hwnd)),
                                 "registrar UrlOpenerPlugin", "next-frame-callback", "redraw"}));

    // The engine's view is the content of the window.
    HWND view = KavorindTestEngineLastViewHwnd();
    REQUIRE(view);
    CHECK(GetParent(view) == hwnd);
    CHECK(sizeText(clientSize(view)) == sizeText(clientSize(hwnd)));
    // Keyboard focus goes to the view, not to the host window.
    CHECK(GetFocus() == view);
}

TEST_CASE("The window stays hidden until the engine has drawn its first frame") {
    EngineScope engine;
    HostWindow window(project());
    REQUIRE(window.OpenWindow(L"Judul", {10, 10}, {1280, 720}));
    HWND hwnd = window.GetHandle();
    // The condition never holds, so this pumps for the full 100 ms. That gives the window the
    // chance to show itself if it wrongly did so without a frame.
    test_support::pumpUntil([] { return false; }, 100);
    CHECK_FALSE(IsWindowVisible(hwnd));

    // This call returns true here because a callback is waiting for the first frame. The window
    // must be visible as soon as it returns.
    CHECK(KavorindTestEngineDrawFrame());
    CHECK(IsWindowVisible(hwnd));
    // The callback runs once.
    CHECK_FALSE(KavorindTestEngineDrawFrame());
}

TEST_CASE("The window shows itself when no frame has come within a few seconds") {
    EngineScope engine;
    HostWindow window(project());
    REQUIRE(window.OpenWindow(L"Judul", {10, 10}, {1280, 720}));
    HWND hwnd = window.GetHandle();
    // The time is taken before pumping, so the check below can prove that the window did not show
    // earlier than the wait. The 100 ms is slack for timer granularity.
    const ULONGLONG opened = GetTickCount64();
    CHECK(test_support::pumpUntil([&] { return IsWindowVisible(hwnd) != FALSE; },
                                  HostWindow::kFirstFrameWaitMs + 5000));
    CHECK(GetTickCount64() - opened >= HostWindow::kFirstFrameWaitMs - 100);
    // The absence of any "frame-callback" line proves that the time-out, not a frame, showed the
    // window.
    CHECK_FALSE(test_support::contains(engineRecord(), "frame-callback"));

    // A frame that comes late changes nothing more.
    CHECK(KavorindTestEngineDrawFrame());
    CHECK(IsWindowVisible(hwnd));
}

TEST_CASE("A failed engine start fails the window; both go with the window object") {
    struct Row {
        const wchar_t* failure;
        bool controllerMade;
        const char* reason;
    };
    // The "engine" and "view" failures still leave a controller to destroy. The "controller"
    // failure makes none, so "controller-destroyed" never appears for it.
    for (const Row row :
         {Row{L"engine", true,
              "the engine could not start: the test engine was told to start no engine"},
          Row{L"view", true,
              "the engine could not start: the test engine was told to make no view"},
          Row{L"controller", false,
              "the engine could not start: the test engine was told to make no controller"}}) {
        CAPTURE(test_support::toUtf8(row.failure));
        EngineScope engine(row.failure);
        HWND hwnd = nullptr;
        {
            HostWindow window(project());
            // After a failed open, the window exists but stays hidden, with no plugin registered
            // and the controller not yet destroyed.
            CHECK_FALSE(window.OpenWindow(L"Judul", {10, 10}, {1280, 720}));
            CHECK(window.FailureReason() == std::string(row.reason));
            hwnd = window.GetHandle();
            CHECK(IsWindow(hwnd));
            CHECK_FALSE(IsWindowVisible(hwnd));
            const auto record = engineRecord();
            CHECK(test_support::linesStartingWith(record, "registrar ").empty());
            CHECK(test_support::pluginRegistrations().empty());
            CHECK_FALSE(test_support::contains(record, "next-frame-callback"));
            CHECK_FALSE(test_support::contains(record, "controller-destroyed"));
        }
        // Leaving the block destroyed the HostWindow, which took the window and any controller
        // with it and left no Win32Window alive.
        CHECK_FALSE(IsWindow(hwnd));
        CHECK(test_support::contains(engineRecord(), "controller-destroyed") == row.controllerMade);
        CHECK(Win32Window::LiveWindowCount() == 0);
    }
}

TEST_CASE("Every message goes to the view controller first") {
    // The loop runs twice: once with the engine declining every message, and once with the test
    // engine claiming WM_SIZE with result 42.
    for (const bool engineHandlesSize : {false, true}) {
        CAPTURE(engineHandlesSize);
        EngineScope engine;
        HostWindow window(project());
        REQUIRE(window.OpenWindow(L"Judul", {10, 10}, {640, 480}));
        HWND hwnd = window.GetHandle();
        HWND view = KavorindTestEngineLastViewHwnd();
        const std::string sizeBefore = sizeText(clientSize(view));
        if (engineHandlesSize)
            KavorindTestEngineHandleMessage(WM_SIZE, 42);

        // SetWindowPos sends WM_SIZE through the window procedure, and the offer count shows that
        // the engine saw it.
        SetWindowPos(hwnd, nullptr, 0, 0, 900, 700, SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
        CHECK(KavorindTestEngineOfferCount(WM_SIZE) >= 1);
        const SIZE client = clientSize(hwnd);
        // When the engine claims WM_SIZE, the view keeps its old size. This proves that the host
        // resizes the view only for messages the engine declines. Otherwise the view follows the
        // new client area.
        CHECK(sizeText(clientSize(view)) == (engineHandlesSize ? sizeBefore : sizeText(client)));
        // SendMessageW gives the engine's result when the engine handled the message, and the
        // host's 0 otherwise.
        CHECK(SendMessageW(hwnd, WM_SIZE, SIZE_RESTORED, MAKELPARAM(client.cx, client.cy)) ==
              (engineHandlesSize ? 42 : 0));
    }
}

TEST_CASE("WM_FONTCHANGE makes the engine reload the system fonts when there is one") {
    struct Row {
        const char* name;
        std::optional<std::wstring> failure;
        bool engineHandlesIt;
        size_t expectedReloads;
        LRESULT expectedResult;
    };
    // A running engine that declines the message gets one reload, and the result is 0. If the
    // controller claims the message, its 7 is returned and nothing reloads. With a controller but
    // no engine, or with no controller, nothing reloads and the result is 0.
    const Row rows[] = {
        {"running engine", std::nullopt, false, 1, 0},
        {"the controller handles the message itself", std::nullopt, true, 0, 7},
        {"controller without engine", L"engine", false, 0, 0},
        {"no controller", L"controller", false, 0, 0},
    };
    for (const Row& row : rows) {
        CAPTURE(row.name);
        EngineScope engine(row.failure);
        HostWindow window(project());
        // The result is ignored because two rows make the open fail. Only the window's existence
        // is required.
        window.OpenWindow(L"Judul", {10, 10}, {640, 480});
        REQUIRE(IsWindow(window.GetHandle()));
        if (row.engineHandlesIt)
            KavorindTestEngineHandleMessage(WM_FONTCHANGE, 7);
        CHECK(SendMessageW(window.GetHandle(), WM_FONTCHANGE, 0, 0) == row.expectedResult);
        CHECK(test_support::linesStartingWith(engineRecord(), "reload-fonts").size() ==
              row.expectedReloads);
    }
}

TEST_CASE("Closing the window stops the engine before the window is gone") {
    EngineScope engine;
    HWND view = nullptr;
    {
        HostWindow window(project());
        REQUIRE(window.OpenWindow(L"Judul", {10, 10}, {640, 480}));
        HWND hwnd = window.GetHandle();
        view = KavorindTestEngineLastViewHwnd();
        // A frame is drawn first, so the window is fully shown before it is closed.
        REQUIRE(KavorindTestEngineDrawFrame());

        // WM_CLOSE is handled within the send. By the time SendMessageW returns, both windows are
        // gone, the handle is cleared and the controller has been destroyed exactly once.
        SendMessageW(hwnd, WM_CLOSE, 0, 0);
        CHECK_FALSE(IsWindow(hwnd));
        CHECK_FALSE(IsWindow(view));
        CHECK(window.GetHandle() == nullptr);
        CHECK(test_support::linesStartingWith(engineRecord(), "controller-destroyed").size() == 1);
    }
    // The window object has nothing left to stop.
    CHECK(test_support::linesStartingWith(engineRecord(), "controller-destroyed").size() == 1);
    CHECK(Win32Window::LiveWindowCount() == 0);
}

// This test has no EngineScope. It calls the engine interface directly and breaks four rules on
// purpose, and the list at the end checks the order in which they are noted.
TEST_CASE("The test engine notes every rule a host breaks") {
    test_support::ScopedEnvironment frames(L"KAVORIND_TEST_ENGINE_FRAMES", L"manual");
    KavorindTestEngineReset();
    KavorindEngineInterfaceVersion();
    // The project is destroyed right after the controller is made. The redraw that follows must
    // not be noted, because the expected list has no rule broken there.
    KavorindProjectRef project = KavorindProjectCreate("data", 0, nullptr);
    KavorindViewControllerRef controller = KavorindViewControllerCreate(64, 48, project);
    KavorindProjectDestroy(project);
    REQUIRE(controller);
    // The controller keeps no reference to the project.
    KavorindViewControllerForceRedraw(controller);

    // The null call is made on another thread, and the join before going on keeps the record in a
    // fixed order.
    std::thread([] { KavorindViewControllerGetView(nullptr); }).join();
    DestroyWindow(KavorindViewGetNativeWindow(KavorindViewControllerGetView(controller)));
    // Leaving the apartment around the destroy breaks the apartment rule. CoInitializeEx then
    // restores the apartment that main() set up, for the tests that follow.
    CoUninitialize();
    KavorindViewControllerDestroy(controller);
    CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED);
    KavorindViewControllerForceRedraw(controller);

    // The redraw after the destroy supplies the fourth rule, a controller that is not alive.
    CHECK(
        test_support::linesStartingWith(engineRecord(), "broken-rule ") ==
        std::vector<std::string>{
            "broken-rule KavorindViewControllerGetView called off the UI thread",
            "broken-rule controller destroyed outside the COM apartment",
            "broken-rule the view's window was destroyed before its controller",
            "broken-rule KavorindViewControllerForceRedraw given a controller that is not alive"});
}
