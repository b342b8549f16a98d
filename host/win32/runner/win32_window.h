#pragma once

#include <windows.h>

#include <string>

// The name of the host's window class.
inline constexpr wchar_t kWindowClassName[] = L"KAVORIND_WIN32_WINDOW";

// Applies the user's app theme to the title bar of `hwnd`: dark exactly when the theme setting
// "AppsUseLightTheme" is 0; nothing changes when it cannot be read.
void SyncDarkMode(HWND hwnd);

// The window procedure of the host's window class: hands each message to the Win32Window that
// created the window.
LRESULT CALLBACK StaticWindowProc(HWND hwnd, UINT message, WPARAM wparam, LPARAM lparam);

// A top-level window with one child window as its content, sized in logical units and scaled to
// the DPI of its monitor. Subclasses hook into creation, destruction and the message handling.
class Win32Window {
public:
    struct Point {
        int x;
        int y;
    };
    struct Size {
        int width;
        int height;
    };

    Win32Window();
    virtual ~Win32Window();
    Win32Window(const Win32Window&) = delete;
    Win32Window& operator=(const Win32Window&) = delete;

    // Creates the (hidden) window with `title` at `origin` with `size`, both in logical units.
    // False when the window class cannot be registered, the window cannot be created or
    // AfterCreate fails; FailureReason() then says why.
    bool OpenWindow(const std::wstring& title, const Point& origin, const Size& size);
    // Destroys the window; unregisters the window class when no Win32Window is left.
    void TearDown();
    RECT ClientRect() const;
    // Makes `child` the content of the client area, sized to it and with the keyboard focus.
    void AttachContent(HWND child);
    // Whether the message loop is asked to end (exit code 0) when the window is destroyed.
    void SetQuitWhenClosed(bool quitWhenClosed);
    // Shows the window normally; the result of ShowWindow.
    bool ShowNormal();
    HWND GetHandle() const { return topHwnd; }
    // Why the last OpenWindow failed (UTF-8), or the empty text.
    const std::string& FailureReason() const { return failureReason; }

    // The number of Win32Window objects alive, and whether the window class is registered.
    static int LiveWindowCount() { return liveWindowCount; }
    static bool WindowClassRegistered() { return windowClassRegistered; }

protected:
    virtual LRESULT HandleWindowMessage(HWND hwnd, UINT message, WPARAM wparam, LPARAM lparam);
    // Runs once the top-level window exists; its result is OpenWindow's.
    virtual bool AfterCreate();
    // Runs before the window is destroyed.
    virtual void BeforeDestroy();
    // Sets what FailureReason() gives, for an AfterCreate that fails.
    void SetFailureReason(std::string reason);

private:
    friend LRESULT CALLBACK StaticWindowProc(HWND, UINT, WPARAM, LPARAM);

    bool quitWhenClosed = false;
    HWND topHwnd = nullptr;
    HWND contentHwnd = nullptr;
    std::string failureReason;

    static int liveWindowCount;
    static bool windowClassRegistered;
};
