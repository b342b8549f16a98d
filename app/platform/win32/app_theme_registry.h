#pragma once

#include <optional>

// The user's app theme as Windows keeps it: the DWORD value "AppsUseLightTheme" of
// HKEY_CURRENT_USER\Software\Microsoft\Windows\CurrentVersion\Themes\Personalize. Plain Win32:
// the module's system theme and the host's title bar read it, and the host's tests run it under
// wine.
namespace app_theme_registry {

inline constexpr wchar_t kPersonalizeKey[] =
    L"Software\\Microsoft\\Windows\\CurrentVersion\\Themes\\Personalize";
inline constexpr wchar_t kLightThemeValue[] = L"AppsUseLightTheme";

// True when the user's apps are dark (the value is 0), false when they are light (any other
// number); nothing when the value is missing or not a DWORD.
std::optional<bool> appsUseDarkTheme();

} // namespace app_theme_registry
