#pragma once

#include <QObject>
#ifdef KAVORIND_WITH_DBUS
#include <QDBusVariant>
#endif

// Whether the operating system prefers a dark appearance, followed as it changes.
// Linux: the desktop portal's "org.freedesktop.appearance" "color-scheme" setting over D-Bus
// (light when there is no portal, or no D-Bus in the build). Windows: the "AppsUseLightTheme"
// value of the user's personalisation settings (platform/win32/app_theme_registry.h), read
// every 2 seconds.
class SystemTheme : public QObject {
    Q_OBJECT
    Q_PROPERTY(bool dark READ dark NOTIFY darkChanged)
public:
    explicit SystemTheme(QObject* parent = nullptr);
    bool dark() const { return dark_; }

    // The portal's "color-scheme" value (1 prefers dark) as a preference.
    static bool portalValueIsDark(uint value) { return value == 1; }

signals:
    void darkChanged();

#ifdef KAVORIND_WITH_DBUS
private slots:
    void onPortalSettingChanged(const QString& group, const QString& key,
                                const QDBusVariant& value);
#endif

private:
    void setDark(bool dark);
#ifdef KAVORIND_WITH_DBUS
    void readPortal();
#endif
#ifdef Q_OS_WIN
    void readRegistry();
#endif

    bool dark_ = false;
};
