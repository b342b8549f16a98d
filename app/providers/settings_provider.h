#pragma once

#include "app_state.h"

#include <QCoro/QCoroTask>
#include <QObject>
#include <QQmlEngine>
#include <QString>

#include <optional>

class SecureStore;

// The theme choice.
enum class ThemePreference { system, light, dark };

// The change-notifying holder of the reader settings (theme, font family, font size, push flag),
// kept in the secure store.
class SettingsProvider : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON
    KAVORIND_QML_HOLDER(SettingsProvider)
    Q_PROPERTY(QString themeModeName READ themeModeName NOTIFY changed)
    Q_PROPERTY(QString fontName READ fontName NOTIFY changed)
    Q_PROPERTY(double fontSize READ fontSize NOTIFY changed)
    Q_PROPERTY(bool pushNotifications READ pushNotifications NOTIFY changed)
public:
    explicit SettingsProvider(SecureStore* store, QObject* parent = nullptr);

    SecureStore* storage() const { return storage_; }
    ThemePreference themeMode() const { return themeMode_; }
    QString themeModeName() const; // "system", "light", "dark"
    QString fontName() const { return fontName_; }
    double fontSize() const { return fontSize_; }
    bool pushNotifications() const { return pushNotifications_; }

    // Each sets its field, notifies, then completes when the value is written. A store failure
    // reaches the caller; the in-memory value stays.
    QCoro::Task<void> setThemeMode(ThemePreference mode);
    QCoro::Task<void> setFontName(QString name);
    QCoro::Task<void> setFontSize(double size);
    QCoro::Task<void> setPushNotifications(bool enabled);

    // For QML: start the setter without waiting; a failure goes to the debug log.
    Q_INVOKABLE void changeThemeMode(const QString& name);
    Q_INVOKABLE void changeFontName(const QString& name);
    Q_INVOKABLE void changeFontSize(double size);
    Q_INVOKABLE void changePushNotifications(bool enabled);

    // Completes once the initial load has ended (loaded, or stopped by a store failure).
    QCoro::Task<void> waitUntilLoaded();
    bool isLoaded() const { return loaded_; }

    // The stored texts.
    static QString themePreferenceText(ThemePreference mode); // "ThemeMode.system"
    static ThemePreference themePreferenceFromText(const QString& text);
    static QString fontSizeText(double size);            // 14 -> "14.0"
    static double fontSizeFromText(const QString& text); // not a finite number -> 14.0

signals:
    void changed();
    void loadFinished();

private:
    SettingsProvider(); // on the application's secure store
    QCoro::Task<void> loadSettings();

    SecureStore* storage_;
    ThemePreference themeMode_ = ThemePreference::system;
    QString fontName_ = QStringLiteral("Times New Roman");
    double fontSize_ = 14.0;
    bool pushNotifications_ = false;
    bool loaded_ = false;
};
