/*
 * Tracks whether the system uses a dark theme and emits darkChanged only when that answer changes.
 * On Windows the registry is read at construction and then every 2 seconds. Where the D-Bus build
 * option is set, the desktop portal's color-scheme setting is read once asynchronously and then
 * followed through its SettingChanged signal. Without either, no reading is made.
 */
#include "platform/system_theme.h"

#include <QTimer>

#ifdef Q_OS_WIN
#include "platform/win32/app_theme_registry.h"
#endif
#ifdef KAVORIND_WITH_DBUS
#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusPendingCallWatcher>
#include <QDBusPendingReply>
#include <QDBusVariant>
#endif

#ifdef KAVORIND_WITH_DBUS
namespace {

const char* const kPortalService = "org.freedesktop.portal.Desktop";
const char* const kPortalPath = "/org/freedesktop/portal/desktop";
const char* const kPortalInterface = "org.freedesktop.portal.Settings";

// Strips nested QDBusVariant layers until a plain value remains, then converts it; a value that is
// not a number gives 0.
uint unwrap(QVariant v) {
    // The portal wraps the value in one or two variants.
    while (v.userType() == qMetaTypeId<QDBusVariant>())
        v = v.value<QDBusVariant>().variant();
    return v.toUInt();
}

} // namespace
#endif

SystemTheme::SystemTheme(QObject* parent)
    : QObject(parent) {
#ifdef Q_OS_WIN
    readRegistry();
    auto* poll = new QTimer(this);
    poll->setInterval(2000);
    connect(poll, &QTimer::timeout, this, &SystemTheme::readRegistry);
    poll->start();
#elif defined(KAVORIND_WITH_DBUS)
    readPortal();
#endif
}

void SystemTheme::setDark(bool dark) {
    if (dark_ == dark)
        return;
    dark_ = dark;
    emit darkChanged();
}

#ifdef Q_OS_WIN
void SystemTheme::readRegistry() {
    // A registry value that cannot be read counts as light.
    setDark(app_theme_registry::appsUseDarkTheme().value_or(false));
}
#endif

#ifdef KAVORIND_WITH_DBUS
void SystemTheme::readPortal() {
    QDBusConnection bus = QDBusConnection::sessionBus();
    if (!bus.isConnected())
        return;
    // Subscribes before sending Read, so a change that arrives while the read is pending is still
    // applied.
    bus.connect(QLatin1String(kPortalService), QLatin1String(kPortalPath),
                QLatin1String(kPortalInterface), QStringLiteral("SettingChanged"), this,
                SLOT(onPortalSettingChanged(QString, QString, QDBusVariant)));
    QDBusMessage call =
        QDBusMessage::createMethodCall(QLatin1String(kPortalService), QLatin1String(kPortalPath),
                                       QLatin1String(kPortalInterface), QStringLiteral("Read"));
    call << QStringLiteral("org.freedesktop.appearance") << QStringLiteral("color-scheme");
    // The call gives up after 2000 ms; on an error or timeout the theme stays as it is. The
    // watcher is deleted once its reply is handled.
    auto* watcher = new QDBusPendingCallWatcher(bus.asyncCall(call, 2000), this);
    connect(watcher, &QDBusPendingCallWatcher::finished, this, [this](QDBusPendingCallWatcher* w) {
        QDBusPendingReply<QDBusVariant> reply = *w;
        if (!reply.isError())
            setDark(portalValueIsDark(unwrap(QVariant::fromValue(reply.value()))));
        w->deleteLater();
    });
}

void SystemTheme::onPortalSettingChanged(const QString& group, const QString& key,
                                         const QDBusVariant& value) {
    // Other portal settings arrive through the same signal; only appearance / color-scheme is
    // acted on.
    if (group == QLatin1String("org.freedesktop.appearance") &&
        key == QLatin1String("color-scheme"))
        setDark(portalValueIsDark(unwrap(value.variant())));
}
#endif
