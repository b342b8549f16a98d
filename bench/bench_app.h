#pragma once
// Shared by the benchmarks that draw screens: what the application hands to a QML engine and the
// screens read besides their state (the theme, the navigator, the messenger), so that a page
// draws as it does in the program, without a warning a row.

#include "navigator.h"
#include "platform/secure_store.h"
#include "platform/system_theme.h"
#include "providers/settings_provider.h"
#include "service/service_client.h"
#include "theme_state.h"
#include "utils/qml_instances.h"
#include "widgets/messenger.h"

#include <QCoro/QCoroTask>
#include <QQmlEngine>
#include <QTemporaryDir>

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
    // The module's import path and these instances.
    void provideTo(QQmlEngine* engine) const {
        engine->addImportPath(QStringLiteral("qrc:/qt/qml"));
        instances_.provideTo(engine);
    }

private:
    SystemTheme systemTheme_;
    ThemeState theme_;
    Navigator navigator_{nullptr};
    Messenger messenger_{nullptr};
    QmlInstances instances_;
};

// The reader settings with nothing stored (the defaults), in a home of their own, loaded; no
// service answers.
class DefaultSettings {
public:
    DefaultSettings()
        : store_(SecureStore::Options{home_.path(), QStringLiteral("KAVOrind-bench"),
                                      SecureStore::KeyService::KeyFileOnly})
        , client_(QStringLiteral("http://127.0.0.1:9"))
        , settings_(&store_, &client_) {
        QCoro::waitFor(settings_.waitUntilLoaded());
    }
    SettingsProvider& get() { return settings_; }

private:
    QTemporaryDir home_;
    SecureStore store_;
    service::ServiceClient client_;
    SettingsProvider settings_;
};

} // namespace bench
