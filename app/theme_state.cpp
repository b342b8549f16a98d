/*
 * Keeps dark_ in step with the settings' theme mode and the system's dark flag; either signal
 * reruns update, whose themeChanged makes every themed colour getter read the other scheme.
 */
#include "theme_state.h"

#include "platform/system_theme.h"
#include "providers/settings_provider.h"

ThemeState::ThemeState(SettingsProvider* settings, SystemTheme* system, QObject* parent)
    : QObject(parent)
    , settings_(settings)
    , system_(system)
    , lightScheme_(ColorScheme::fromSeed(QColor(0xFF673AB7), false))
    , darkScheme_(ColorScheme::fromSeed(QColor(0xFF673AB7), true)) {
    connect(settings_, &SettingsProvider::themeModeChanged, this, &ThemeState::update);
    connect(system_, &SystemTheme::darkChanged, this, &ThemeState::update);
    // Run once here so a dark mode sets dark_ before any signal arrives.
    update();
}

void ThemeState::update() {
    bool dark = false;
    switch (settings_->themeMode()) {
    case ThemePreference::system:
        dark = system_->dark();
        break;
    case ThemePreference::light:
        dark = false;
        break;
    case ThemePreference::dark:
        dark = true;
        break;
    }
    // Unchanged darkness, such as light to system on a light system, emits nothing.
    if (dark == dark_)
        return;
    dark_ = dark;
    emit themeChanged();
}
