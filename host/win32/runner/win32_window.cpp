/*
 * Win32Window owns one top-level window. Its window class is registered on the first OpenWindow
 * and unregistered by TearDown once no Win32Window object is alive. StaticWindowProc links each
 * window handle to its object through GWLP_USERDATA at WM_NCCREATE and forwards later messages to
 * the virtual HandleWindowMessage. OpenWindow runs in this order: class registration, DPI scaling,
 * creation, title-bar theme, then AfterCreate. TearDown runs BeforeDestroy, then destroys the
 * window. The content child is kept the size of the client area and gets the focus when the window
 * is activated.
 */
#include "win32_window.h"

#include "kavorind_engine.h"
#include "platform/win32/app_theme_registry.h"
#include "resource.h"
#include "system_calls.h"

#include <optional>
#include <string>
#include <utility>

namespace {

// The DWM attribute that turns the title bar dark (not named in every SDK's headers).
constexpr DWORD kImmersiveDarkModeAttribute = 20;

// Lets the frame and caption follow the monitor's DPI, where Windows offers it.
void enableNonClientDpiScaling(HWND hwnd) {
    // The function is looked up at run time, so when this Windows does not export it, nothing is
    // done.
    HMODULE user32 = LoadLibraryA("User32.dll");
    if (!user32)
        return;
    using EnableFn = BOOL(WINAPI*)(HWND);
    if (auto enable = reinterpret_cast<EnableFn>(
            reinterpret_cast<void*>(GetProcAddress(user32, "EnableNonClientDpiScaling"))))
        enable(hwnd);
    FreeLibrary(user32);
}

// Truncates toward zero: 1280 at scale 1.5 (144 DPI) gives 1920, and 10 at scale 1.25 gives 12.
int scaled(int value, double scale) {
    return static_cast<int>(value * scale);
}

} // namespace

// Counts Win32Window objects that have been constructed, whether or not they are open; TearDown
// unregisters the class only when this count is zero.
int Win32Window::liveWindowCount = 0;
bool Win32Window::windowClassRegistered = false;

void SyncDarkMode(HWND hwnd) {
    // If the theme value cannot be read, the title bar is left as it is.
    const std::optional<bool> appsDark = app_theme_registry::appsUseDarkTheme();
    if (!appsDark)
        return;
    const BOOL dark = *appsDark ? TRUE : FALSE;
    system_calls::table().setWindowAttribute(hwnd, kImmersiveDarkModeAttribute, &dark,
                                             sizeof(dark));
}

LRESULT CALLBACK StaticWindowProc(HWND hwnd, UINT message, WPARAM wparam, LPARAM lparam) {
    // WM_NCCREATE arrives before CreateWindowExW returns; the object pointer comes from
    // CreateWindowExW's last argument and is stored here so that every later message can find its
    // object.
    if (message == WM_NCCREATE) {
        const auto* create = reinterpret_cast<const CREATESTRUCTW*>(lparam);
        auto* window = static_cast<Win32Window*>(create->lpCreateParams);
        SetWindowLongPtrW(hwnd, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(window));
        enableNonClientDpiScaling(hwnd);
        // topHwnd is set during creation, so handlers reached before CreateWindowExW returns can
        // already use GetHandle.
        if (window)
            window->topHwnd = hwnd;
        return DefWindowProcW(hwnd, message, wparam, lparam);
    }
    // Messages that arrive before WM_NCCREATE, or for a window with no object, get default
    // handling.
    if (auto* window = reinterpret_cast<Win32Window*>(GetWindowLongPtrW(hwnd, GWLP_USERDATA)))
        return window->HandleWindowMessage(hwnd, message, wparam, lparam);
    return DefWindowProcW(hwnd, message, wparam, lparam);
}

Win32Window::Win32Window() {
    ++liveWindowCount;
}

Win32Window::~Win32Window() {
    --liveWindowCount;
    // The count is decremented first, so the last object's TearDown sees zero and unregisters the
    // class.
    TearDown();
}

bool Win32Window::OpenWindow(const std::wstring& title, const Point& origin, const Size& size) {
    // Opening again first destroys any earlier window and clears the previous failure reason.
    TearDown();
    failureReason.clear();

    HINSTANCE instance = GetModuleHandleW(nullptr);
    // The class is registered only while the flag is false; TearDown resets the flag when it
    // unregisters the class.
    if (!windowClassRegistered) {
        WNDCLASSW windowClass{};
        windowClass.style = CS_HREDRAW | CS_VREDRAW;
        windowClass.lpfnWndProc = StaticWindowProc;
        windowClass.cbClsExtra = 0;
        windowClass.cbWndExtra = 0;
        windowClass.hInstance = instance;
        windowClass.hIcon = LoadIconW(instance, MAKEINTRESOURCEW(IDI_APP_ICON));
        windowClass.hCursor = LoadCursorW(nullptr, IDC_ARROW);
        // With no background brush, the system does not erase the client area; the content window
        // covers it.
        windowClass.hbrBackground = nullptr;
        windowClass.lpszMenuName = nullptr;
        windowClass.lpszClassName = kWindowClassName;
        if (!RegisterClassW(&windowClass)) {
            SetFailureReason("the window class could not be registered (error " +
                             std::to_string(GetLastError()) + ")");
            return false;
        }
        windowClassRegistered = true;
    }

    // The monitor nearest the logical origin decides the scale: 96 DPI gives 1.0, so at 120 DPI
    // the origin (10,10) becomes (12,12) and 1280x720 becomes 1600x900.
    HMONITOR monitor = MonitorFromPoint(POINT{origin.x, origin.y}, MONITOR_DEFAULTTONEAREST);
    const double scale = KavorindGetDpiForMonitor(monitor) / 96.0;

    // `this` is passed as the creation parameter that StaticWindowProc reads at WM_NCCREATE;
    // without WS_VISIBLE the window starts hidden until ShowNormal.
    HWND window =
        CreateWindowExW(0, kWindowClassName, title.c_str(), WS_OVERLAPPEDWINDOW,
                        scaled(origin.x, scale), scaled(origin.y, scale), scaled(size.width, scale),
                        scaled(size.height, scale), nullptr, nullptr, instance, this);
    if (!window) {
        SetFailureReason("the main window could not be created (error " +
                         std::to_string(GetLastError()) + ")");
        return false;
    }

    SyncDarkMode(window);
    return AfterCreate();
}

void Win32Window::TearDown() {
    // BeforeDestroy runs even when there is no window, for example on a second TearDown or one
    // before any OpenWindow.
    BeforeDestroy();
    if (topHwnd) {
        HWND window = topHwnd;
        // topHwnd is cleared before DestroyWindow, so the TearDown that WM_DESTROY triggers finds
        // no window to destroy again.
        topHwnd = nullptr;
        DestroyWindow(window);
    }
    // While any object is alive, the class stays registered even if no window exists.
    if (liveWindowCount == 0) {
        UnregisterClassW(kWindowClassName, GetModuleHandleW(nullptr));
        windowClassRegistered = false;
    }
}

RECT Win32Window::ClientRect() const {
    RECT rect{};
    // With no window, GetClientRect fails and the rectangle stays all zeros.
    GetClientRect(topHwnd, &rect);
    return rect;
}

void Win32Window::AttachContent(HWND child) {
    contentHwnd = child;
    // The child is reparented under the top-level window and then made to fill the client area.
    SetParent(child, topHwnd);
    const RECT frame = ClientRect();
    MoveWindow(child, frame.left, frame.top, frame.right - frame.left, frame.bottom - frame.top,
               TRUE);
    SetFocus(child);
}

void Win32Window::SetQuitWhenClosed(bool quit) {
    quitWhenClosed = quit;
}

bool Win32Window::ShowNormal() {
    // ShowWindow's result says whether the window was visible before the call, not whether the
    // call succeeded.
    return ShowWindow(topHwnd, SW_SHOWNORMAL);
}

LRESULT Win32Window::HandleWindowMessage(HWND hwnd, UINT message, WPARAM wparam, LPARAM lparam) {
    switch (message) {
    case WM_DESTROY:
        // topHwnd is cleared before TearDown because the window is already being destroyed; for a
        // HostWindow, TearDown's BeforeDestroy releases the view controller.
        topHwnd = nullptr;
        TearDown();
        if (quitWhenClosed)
            PostQuitMessage(0);
        return 0;
    case WM_DPICHANGED: {
        // lparam points to the rectangle Windows suggests for the new DPI; applying it resizes the
        // window, and the WM_SIZE that follows resizes the content.
        const auto* suggested = reinterpret_cast<const RECT*>(lparam);
        SetWindowPos(hwnd, nullptr, suggested->left, suggested->top,
                     suggested->right - suggested->left, suggested->bottom - suggested->top,
                     SWP_NOZORDER | SWP_NOACTIVATE);
        return 0;
    }
    case WM_SIZE:
        if (contentHwnd) {
            const RECT frame = ClientRect();
            MoveWindow(contentHwnd, frame.left, frame.top, frame.right - frame.left,
                       frame.bottom - frame.top, TRUE);
        }
        return 0;
    case WM_ACTIVATE:
        if (contentHwnd)
            SetFocus(contentHwnd);
        return 0;
    case WM_DWMCOLORIZATIONCOLORCHANGED:
        // A change of colorization makes the window read the app theme again and apply it to the
        // title bar.
        SyncDarkMode(hwnd);
        return 0;
    default:
        return DefWindowProcW(hwnd, message, wparam, lparam);
    }
}

// The reason is kept until the next OpenWindow clears it.
void Win32Window::SetFailureReason(std::string reason) {
    failureReason = std::move(reason);
}

bool Win32Window::AfterCreate() {
    return true;
}

void Win32Window::BeforeDestroy() {}
