/*
 * Reads the current user's AppsUseLightTheme DWORD and turns it into a dark-theme flag; a missing
 * or non-DWORD value gives nothing.
 */
#include "platform/win32/app_theme_registry.h"

#include <windows.h>

namespace app_theme_registry {

std::optional<bool> appsUseDarkTheme() {
    DWORD lightTheme = 1;
    DWORD size = sizeof(lightTheme);
    if (RegGetValueW(HKEY_CURRENT_USER, kPersonalizeKey, kLightThemeValue, RRF_RT_REG_DWORD,
                     nullptr, &lightTheme, &size) != ERROR_SUCCESS)
        return std::nullopt;
    return lightTheme == 0;
}

} // namespace app_theme_registry
