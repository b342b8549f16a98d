#pragma once
// Shared by the benchmarks that draw screens: what the application hands to a QML engine and the
// screens read besides their state (the theme, the navigator, the messenger), so that a page
// draws as it does in the program, without a warning a row.

#include "navigator.h"
#include "platform/system_theme.h"
#include "providers/settings_provider.h"
#include "theme_state.h"
#include "utils/qml_instances.h"
#include "widgets/messenger.h"

#include <QQmlEngine>

namespace bench {

class ScreenInstances {
public:
    // The theme follows settings, which must outlive this.
    explicit ScreenInstances(SettingsProvider* settings)
        : theme_(settings, &systemTheme_) {
        instances_.give(&theme_);
        instances_.give(&navigator_);
        instances_.give(&messenger_);
        instances_.give(settings);
    }
    void provideTo(QQmlEngine* engine) const { instances_.provideTo(engine); }

private:
    SystemTheme systemTheme_;
    ThemeState theme_;
    Navigator navigator_{nullptr};
    Messenger messenger_{nullptr};
    QmlInstances instances_;
};

} // namespace bench
