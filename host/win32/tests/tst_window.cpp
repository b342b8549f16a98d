// Win32Window: the window class, creation at the DPI-scaled geometry, the window procedure's
// messages, tear-down, and the title bar that follows the app theme.
#include "support.h"
#include "system_calls.h"
#include "test_engine_control.h"
#include "win32_window.h"

#include <doctest/doctest.h>

#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace {

// The same Personalize key the host reads the app theme from; the tests write AppsUseLightTheme
// under it.
constexpr wchar_t kPersonalizeKey[] =
    L"Software\\Microsoft\\Windows\\CurrentVersion\\Themes\\Personalize";

// A window that notes its hooks and what it saw while Windows created it.
class ProbeWindow : public Win32Window {
public:
    // This is what AfterCreate returns, so a test can make OpenWindow report failure after the
    // window already exists.
    bool afterCreateResult = true;
    int afterCreateCalls = 0;
    int beforeDestroyCalls = 0;
    bool windowExistedBeforeDestroy = false;
    // Set while WM_CREATE is handled, showing that GetHandle already holds the handle before
    // CreateWindowExW returns.
    HWND handleDuringCreate = nullptr;

protected:
    // Only records the handle; every message is still passed to the base procedure, so the window
    // behaves as a plain Win32Window.
    LRESULT HandleWindowMessage(HWND hwnd, UINT message, WPARAM wparam, LPARAM lparam) override {
        if (message == WM_CREATE)
            handleDuringCreate = GetHandle();
        return Win32Window::HandleWindowMessage(hwnd, message, wparam, lparam);
    }
    bool AfterCreate() override {
        ++afterCreateCalls;
        return afterCreateResult;
    }
    void BeforeDestroy() override {
        // Only the first call records whether the window still exists, because BeforeDestroy can
        // run more than once for one window (the tests accept a count of one or more).
        if (beforeDestroyCalls++ == 0)
            windowExistedBeforeDestroy = GetHandle() && IsWindow(GetHandle());
    }
};

// Asks the system itself whether a class with the host's name is registered in this module,
// independent of Win32Window's own flag.
bool classRegistered() {
    WNDCLASSEXW info{};
    info.cbSize = sizeof(info);
    return GetClassInfoExW(GetModuleHandleW(nullptr), kWindowClassName, &info) != 0;
}

RECT windowRect(HWND hwnd) {
    RECT rect{};
    GetWindowRect(hwnd, &rect);
    return rect;
}

SIZE clientSize(HWND hwnd) {
    RECT rect{};
    GetClientRect(hwnd, &rect);
    return {rect.right - rect.left, rect.bottom - rect.top};
}

// A plain child window to serve as content, made as the engine makes its view.
HWND makeContent() {
    // Made as a message-only window under HWND_MESSAGE, so it has no real parent until
    // AttachContent reparents it.
    return CreateWindowExW(0, L"STATIC", L"", WS_CHILD | WS_VISIBLE, 0, 0, 10, 10, HWND_MESSAGE,
                           nullptr, GetModuleHandleW(nullptr), nullptr);
}

struct AttributeCall {
    HWND hwnd;
    DWORD attribute;
    BOOL value;
    DWORD size;
};
// A global for the same reason as in the runner tests: the stub lambda captures nothing; each
// FakeDwmScope clears it.
std::vector<AttributeCall> attributeCalls;

// The DWM attribute goes to a stand-in: wine does not draw dark title bars.
class FakeDwmScope {
public:
    FakeDwmScope() {
        attributeCalls.clear();
        system_calls::table().setWindowAttribute = [](HWND hwnd, DWORD attribute, const void* value,
                                                      DWORD size) -> HRESULT {
            // -1 marks a call whose size is not that of a BOOL, so a wrong size shows up in both
            // the size and the value fields.
            BOOL flag = -1;
            if (size == sizeof(BOOL))
                flag = *static_cast<const BOOL*>(value);
            attributeCalls.push_back({hwnd, attribute, flag, size});
            // Always succeeds, so the code under test never takes its failure path here.
            return S_OK;
        };
    }
    // Restores the whole real table, which also removes any other stub.
    ~FakeDwmScope() { system_calls::table() = system_calls::real(); }
    FakeDwmScope(const FakeDwmScope&) = delete;
    FakeDwmScope& operator=(const FakeDwmScope&) = delete;
};

UINT recordedDpi() {
    const auto lines =
        test_support::linesStartingWith(test_support::engineRecord(), "monitor-dpi ");
    REQUIRE(lines.size() == 1);
    // The engine writes a line such as "monitor-dpi 144"; substr(12) skips the 12-character prefix
    // and its space, giving 144. Exactly one such line is required, so the engine is reset before
    // each opening.
    return UINT(std::stoul(lines[0].substr(12)));
}

} // namespace

TEST_CASE("OpenWindow creates the window hidden at the origin and size scaled to the monitor") {
    // OpenWindow's result follows AfterCreate, but in both cases the window is created, so every
    // later check applies to both.
    for (const bool afterCreateResult : {true, false}) {
        CAPTURE(afterCreateResult);
        KavorindTestEngineReset();
        ProbeWindow window;
        window.afterCreateResult = afterCreateResult;
        CHECK(window.OpenWindow(L"Judul", {10, 10}, {1280, 720}) == afterCreateResult);
        CHECK(window.afterCreateCalls == 1);

        HWND hwnd = window.GetHandle();
        REQUIRE(IsWindow(hwnd));
        CHECK(window.handleDuringCreate == hwnd);
        // The object's address is stored in GWLP_USERDATA, and this is how the static procedure
        // routes messages to the object.
        CHECK(GetWindowLongPtrW(hwnd, GWLP_USERDATA) == reinterpret_cast<LONG_PTR>(&window));
        CHECK_FALSE(IsWindowVisible(hwnd));
        // The mask comparison requires every bit of WS_OVERLAPPEDWINDOW, not just one of them.
        CHECK((GetWindowLongW(hwnd, GWL_STYLE) & WS_OVERLAPPEDWINDOW) == WS_OVERLAPPEDWINDOW);
        CHECK(GetParent(hwnd) == nullptr);

        // The DPI the engine reported for the monitor at the origin.
        const double scale = recordedDpi() / 96.0;
        // The ratio to 96 DPI scales both position and size; for example, at 144 DPI the scale is
        // 1.5, giving 15,15 and 1920 by 1080, with int truncating any fraction.
        const RECT rect = windowRect(hwnd);
        CHECK(rect.left == int(10 * scale));
        CHECK(rect.top == int(10 * scale));
        CHECK(rect.right - rect.left == int(1280 * scale));
        CHECK(rect.bottom - rect.top == int(720 * scale));

        wchar_t className[64] = {};
        GetClassNameW(hwnd, className, 64);
        CHECK(std::wstring(className) == kWindowClassName);
        CHECK((GetClassLongPtrW(hwnd, GCL_STYLE) & (CS_HREDRAW | CS_VREDRAW)) ==
              (CS_HREDRAW | CS_VREDRAW));
        CHECK(GetClassLongPtrW(hwnd, GCLP_HICON) != 0);
        CHECK(GetClassLongPtrW(hwnd, GCLP_HCURSOR) != 0);
        // The class has no background brush, so the system paints no background of its own.
        CHECK(GetClassLongPtrW(hwnd, GCLP_HBRBACKGROUND) == 0);
    }
}

TEST_CASE("ShowNormal shows the window and answers whether it was visible before") {
    ProbeWindow window;
    REQUIRE(window.OpenWindow(L"Judul", {10, 10}, {640, 480}));
    // The first call answers false because OpenWindow leaves the window hidden; the second answers
    // true.
    CHECK_FALSE(window.ShowNormal());
    CHECK(IsWindowVisible(window.GetHandle()));
    CHECK(window.ShowNormal());
}

TEST_CASE("AttachContent makes a child window the focused content of the whole client area") {
    ProbeWindow window;
    REQUIRE(window.OpenWindow(L"Judul", {10, 10}, {640, 480}));
    HWND content = makeContent();
    window.AttachContent(content);
    CHECK(GetParent(content) == window.GetHandle());
    const SIZE client = clientSize(window.GetHandle());
    const SIZE contentSize = clientSize(content);
    CHECK(contentSize.cx == client.cx);
    CHECK(contentSize.cy == client.cy);
    CHECK(GetFocus() == content);
}

TEST_CASE("WM_SIZE sizes the content to the client area") {
    ProbeWindow window;
    REQUIRE(window.OpenWindow(L"Judul", {10, 10}, {640, 480}));
    HWND hwnd = window.GetHandle();
    HWND content = makeContent();
    window.AttachContent(content);

    // This sets the outer size; the client area is smaller by the frame but must still be wider
    // than the first 640.
    SetWindowPos(hwnd, nullptr, 0, 0, 900, 700, SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
    const SIZE client = clientSize(hwnd);
    CHECK(client.cx > 640);
    const SIZE contentSize = clientSize(content);
    CHECK(contentSize.cx == client.cx);
    CHECK(contentSize.cy == client.cy);
    // Sending WM_SIZE again returns 0, the handled result for this message.
    CHECK(SendMessageW(hwnd, WM_SIZE, SIZE_RESTORED, MAKELPARAM(client.cx, client.cy)) == 0);
}

TEST_CASE("WM_SIZE and WM_ACTIVATE without content change nothing") {
    ProbeWindow window;
    REQUIRE(window.OpenWindow(L"Judul", {10, 10}, {640, 480}));
    HWND hwnd = window.GetHandle();
    // The focus starts on the frame, so the final check shows that WM_ACTIVATE without content did
    // not move it.
    SetFocus(hwnd);
    CHECK(SendMessageW(hwnd, WM_SIZE, SIZE_RESTORED, MAKELPARAM(100, 100)) == 0);
    CHECK(SendMessageW(hwnd, WM_ACTIVATE, WA_ACTIVE, 0) == 0);
    CHECK(GetFocus() == hwnd);
}

TEST_CASE("WM_ACTIVATE gives the content the keyboard focus") {
    ProbeWindow window;
    REQUIRE(window.OpenWindow(L"Judul", {10, 10}, {640, 480}));
    HWND hwnd = window.GetHandle();
    HWND content = makeContent();
    window.AttachContent(content);
    // With the focus on the frame first, only the WM_ACTIVATE handler can move it to the content.
    SetFocus(hwnd);
    REQUIRE(GetFocus() == hwnd);
    CHECK(SendMessageW(hwnd, WM_ACTIVATE, WA_ACTIVE, 0) == 0);
    CHECK(GetFocus() == content);
}

TEST_CASE("WM_DPICHANGED moves and sizes the window to the suggested rectangle") {
    ProbeWindow window;
    REQUIRE(window.OpenWindow(L"Judul", {10, 10}, {640, 480}));
    HWND hwnd = window.GetHandle();
    // WM_DPICHANGED carries the new DPI for both axes in wParam and the suggested window rectangle
    // through lParam.
    RECT suggested{30, 40, 30 + 1600, 40 + 900};
    CHECK(SendMessageW(hwnd, WM_DPICHANGED, MAKEWPARAM(120, 120),
                       reinterpret_cast<LPARAM>(&suggested)) == 0);
    const RECT rect = windowRect(hwnd);
    CHECK(rect.left == 30);
    CHECK(rect.top == 40);
    CHECK(rect.right == 30 + 1600);
    CHECK(rect.bottom == 40 + 900);
}

TEST_CASE("A destroyed window runs BeforeDestroy and ends the message loop only when asked") {
    for (const bool quitWhenClosed : {false, true}) {
        CAPTURE(quitWhenClosed);
        // Stale quit messages are removed so the PeekMessageW below sees only one posted by this
        // window's destruction.
        MSG stale;
        while (PeekMessageW(&stale, nullptr, WM_QUIT, WM_QUIT, PM_REMOVE)) {
        }
        ProbeWindow window;
        REQUIRE(window.OpenWindow(L"Judul", {10, 10}, {640, 480}));
        window.SetQuitWhenClosed(quitWhenClosed);
        HWND hwnd = window.GetHandle();

        // What closing the window does: DefWindowProc destroys it.
        SendMessageW(hwnd, WM_CLOSE, 0, 0);
        CHECK_FALSE(IsWindow(hwnd));
        CHECK(window.GetHandle() == nullptr);
        CHECK(window.beforeDestroyCalls >= 1);
        // The object is still alive, so the class stays registered.
        CHECK(classRegistered());

        MSG quit;
        // A quit message appears only after SetQuitWhenClosed(true), and its code 0 is what makes
        // RunMessageLoop return 0.
        const bool posted = PeekMessageW(&quit, nullptr, WM_QUIT, WM_QUIT, PM_REMOVE);
        CHECK(posted == quitWhenClosed);
        if (posted)
            CHECK(quit.wParam == 0);
    }
}

TEST_CASE("TearDown runs BeforeDestroy while the window still exists, then destroys it") {
    ProbeWindow window;
    REQUIRE(window.OpenWindow(L"Judul", {10, 10}, {640, 480}));
    HWND hwnd = window.GetHandle();
    // Resetting the count makes TearDown's own call the first one, the only call that records
    // whether the window still existed.
    window.beforeDestroyCalls = 0;
    window.TearDown();
    CHECK(window.windowExistedBeforeDestroy);
    CHECK_FALSE(IsWindow(hwnd));
    CHECK(window.GetHandle() == nullptr);
}

TEST_CASE("OpenWindow on an open window replaces it") {
    ProbeWindow window;
    REQUIRE(window.OpenWindow(L"Judul", {10, 10}, {640, 480}));
    HWND first = window.GetHandle();
    // Opening again tears down the first window, running BeforeDestroy, before a new one is
    // created.
    REQUIRE(window.OpenWindow(L"Judul", {10, 10}, {640, 480}));
    CHECK_FALSE(IsWindow(first));
    CHECK(IsWindow(window.GetHandle()));
    CHECK(window.beforeDestroyCalls >= 1);
}

TEST_CASE("The window class is registered while window objects live, and the last one removes it") {
    // The count covers every live object in the process, so this test needs earlier tests to have
    // destroyed all of theirs.
    REQUIRE(Win32Window::LiveWindowCount() == 0);
    HWND firstWindow = nullptr;
    {
        // The first object is on the heap so it outlives the inner scope, while the second is
        // destroyed at the end of that scope.
        auto first = std::make_unique<ProbeWindow>();
        {
            ProbeWindow second;
            REQUIRE(first->OpenWindow(L"Satu", {10, 10}, {640, 480}));
            REQUIRE(second.OpenWindow(L"Dua", {10, 10}, {640, 480}));
            firstWindow = first->GetHandle();
            CHECK(Win32Window::LiveWindowCount() == 2);
            CHECK(classRegistered());
        }
        // The second object destroyed its window; the first keeps the class.
        CHECK(Win32Window::LiveWindowCount() == 1);
        CHECK(classRegistered());
        CHECK(Win32Window::WindowClassRegistered());
        CHECK(IsWindow(firstWindow));
    }
    // The last object's destruction destroys its window and unregisters the class.
    CHECK(Win32Window::LiveWindowCount() == 0);
    CHECK_FALSE(IsWindow(firstWindow));
    CHECK_FALSE(classRegistered());
    CHECK_FALSE(Win32Window::WindowClassRegistered());

    // A new window registers the class again.
    ProbeWindow again;
    CHECK(again.OpenWindow(L"Lagi", {10, 10}, {640, 480}));
    CHECK(classRegistered());
}

TEST_CASE("A window class that cannot be registered fails the opening and says why") {
    REQUIRE(Win32Window::LiveWindowCount() == 0);
    REQUIRE_FALSE(classRegistered());
    // Someone else's class under the host's name: RegisterClassW refuses the host's.
    WNDCLASSW other{};
    // This class uses only DefWindowProcW, so it never reaches any Win32Window object.
    other.lpfnWndProc = DefWindowProcW;
    other.hInstance = GetModuleHandleW(nullptr);
    other.lpszClassName = kWindowClassName;
    REQUIRE(RegisterClassW(&other));
    {
        ProbeWindow window;
        CHECK_FALSE(window.OpenWindow(L"Judul", {10, 10}, {640, 480}));
        CHECK(window.afterCreateCalls == 0);
        CHECK(window.GetHandle() == nullptr);
        // WindowClassRegistered reports only the host's own registration, which is false here even
        // though a class with that name exists.
        CHECK_FALSE(Win32Window::WindowClassRegistered());
        CHECK(window.FailureReason().rfind("the window class could not be registered (error ", 0) ==
              0);
    }
    // Removing the foreign class frees the name, so the next opening registers the host's class
    // and leaves FailureReason empty.
    UnregisterClassW(kWindowClassName, GetModuleHandleW(nullptr));

    ProbeWindow window;
    CHECK(window.OpenWindow(L"Judul", {10, 10}, {640, 480}));
    CHECK(window.FailureReason().empty());
}

TEST_CASE("SyncDarkMode makes the title bar dark exactly when AppsUseLightTheme is 0") {
    struct Row {
        const char* name;
        std::optional<DWORD> dword;
        std::optional<std::wstring> text;
        std::optional<BOOL> expectedDark; // nullopt: the attribute is left alone
    };
    const Row rows[] = {
        {"dark theme", 0u, std::nullopt, TRUE},
        {"light theme", 1u, std::nullopt, FALSE},
        {"any other number", 2u, std::nullopt, FALSE},
        {"value absent", std::nullopt, std::nullopt, std::nullopt},
        {"value of another type", std::nullopt, L"0", std::nullopt},
    };
    ProbeWindow window;
    REQUIRE(window.OpenWindow(L"Judul", {10, 10}, {640, 480}));
    for (const Row& row : rows) {
        CAPTURE(row.name);
        test_support::ScopedRegistryValue theme(kPersonalizeKey, L"AppsUseLightTheme");
        // Each row first removes the value, so a row that writes nothing tests the absent case.
        theme.remove();
        if (row.dword)
            theme.setDword(*row.dword);
        if (row.text)
            theme.setString(*row.text);
        // Installed after the registry is set and destroyed at the end of each iteration, so
        // attributeCalls holds only this row's calls.
        FakeDwmScope dwm;
        SyncDarkMode(window.GetHandle());
        if (!row.expectedDark) {
            CHECK(attributeCalls.empty());
            continue;
        }
        REQUIRE(attributeCalls.size() == 1);
        CHECK(attributeCalls[0].hwnd == window.GetHandle());
        // The attribute number the host uses, with a 4-byte BOOL value.
        CHECK(attributeCalls[0].attribute == 20);
        CHECK(attributeCalls[0].size == 4);
        CHECK(attributeCalls[0].value == *row.expectedDark);
    }
}

TEST_CASE("The title bar follows the theme when the window opens and when the colours change") {
    test_support::ScopedRegistryValue theme(kPersonalizeKey, L"AppsUseLightTheme");
    // The theme is set before the fake is installed and the window opens, so the single recorded
    // call comes from OpenWindow.
    theme.setDword(0);
    FakeDwmScope dwm;
    ProbeWindow window;
    REQUIRE(window.OpenWindow(L"Judul", {10, 10}, {640, 480}));
    HWND hwnd = window.GetHandle();
    REQUIRE(attributeCalls.size() == 1);
    CHECK(attributeCalls[0].hwnd == hwnd);
    CHECK(attributeCalls[0].value == TRUE);

    theme.setDword(1);
    // The colour-change message makes the window read the theme again, and the new value 1 gives a
    // second call with FALSE.
    CHECK(SendMessageW(hwnd, WM_DWMCOLORIZATIONCOLORCHANGED, 0, 0) == 0);
    REQUIRE(attributeCalls.size() == 2);
    CHECK(attributeCalls[1].hwnd == hwnd);
    CHECK(attributeCalls[1].value == FALSE);
}

TEST_CASE("Messages of a window without an object go to the default procedure") {
    WNDCLASSW windowClass{};
    // The class uses the host's static procedure directly, and its window is created without an
    // object, so GWLP_USERDATA stays 0.
    windowClass.lpfnWndProc = StaticWindowProc;
    windowClass.hInstance = GetModuleHandleW(nullptr);
    windowClass.lpszClassName = L"KavorindTestBareWindow";
    REQUIRE(RegisterClassW(&windowClass));
    HWND hwnd = CreateWindowExW(0, windowClass.lpszClassName, L"bare", WS_OVERLAPPEDWINDOW, 0, 0,
                                200, 100, nullptr, nullptr, windowClass.hInstance, nullptr);
    REQUIRE(hwnd);
    CHECK(GetWindowLongPtrW(hwnd, GWLP_USERDATA) == 0);
    wchar_t title[16] = {};
    // WM_GETTEXT returns the 4 characters copied, not counting the terminator, which shows the
    // default procedure answered.
    CHECK(SendMessageW(hwnd, WM_GETTEXT, 16, reinterpret_cast<LPARAM>(title)) == 4);
    CHECK(std::wstring(title) == L"bare");
    DestroyWindow(hwnd);
    // The class is unregistered so its name is free for later tests.
    UnregisterClassW(windowClass.lpszClassName, windowClass.hInstance);
}
