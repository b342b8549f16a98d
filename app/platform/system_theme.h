#pragma once

#include <QDBusVariant>
#include <QObject>

// Whether the operating system prefers a dark appearance, followed as it changes.
// Linux: the desktop portal's "org.freedesktop.appearance" "color-scheme" setting over D-Bus
// (light when there is no portal). Windows: the "AppsUseLightTheme" value of the user's
// personalisation settings.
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

private slots:
    void onPortalSettingChanged(const QString& group, const QString& key,
                                const QDBusVariant& value);

private:
    void setDark(bool dark);
    void readPortal();
    void readRegistry();

    bool dark_ = false;
};
