#include "providers/settings_provider.h"

#include "platform/secure_store.h"
#include "utils/async.h"
#include "utils/debug_log.h"
#include "utils/notification_helper.h"

#include <QCoro/QCoroSignal>
#include <QLocale>

#include <cmath>

namespace {

const QString kThemeMode = QStringLiteral("themeMode");
const QString kFontName = QStringLiteral("fontName");
const QString kFontSize = QStringLiteral("fontSize");
const QString kPushNotifications = QStringLiteral("pushNotifications");

} // namespace

SettingsProvider::SettingsProvider()
    : SettingsProvider(&SecureStore::instance()) {}

SettingsProvider::SettingsProvider(SecureStore* store, QObject* parent)
    : QObject(parent)
    , storage_(store) {
    async::startDetached(loadSettings(), QStringLiteral("Error loading settings: "));
}

QString SettingsProvider::themePreferenceText(ThemePreference mode) {
    switch (mode) {
    case ThemePreference::light:
        return QStringLiteral("ThemeMode.light");
    case ThemePreference::dark:
        return QStringLiteral("ThemeMode.dark");
    case ThemePreference::system:
        break;
    }
    return QStringLiteral("ThemeMode.system");
}

ThemePreference SettingsProvider::themePreferenceFromText(const QString& text) {
    for (ThemePreference p :
         {ThemePreference::system, ThemePreference::light, ThemePreference::dark})
        if (themePreferenceText(p) == text)
            return p;
    return ThemePreference::system;
}

QString SettingsProvider::themeModeName() const {
    return themePreferenceText(themeMode_).mid(QStringLiteral("ThemeMode.").size());
}

QString SettingsProvider::fontSizeText(double size) {
    if (!std::isfinite(size))
        return std::isnan(size)
                   ? QStringLiteral("NaN")
                   : (size > 0 ? QStringLiteral("Infinity") : QStringLiteral("-Infinity"));
    QString text = QString::number(size, 'g', QLocale::FloatingPointShortest);
    if (!text.contains(QLatin1Char('.')) && !text.contains(QLatin1Char('e')))
        text += QStringLiteral(".0");
    return text;
}

double SettingsProvider::fontSizeFromText(const QString& text) {
    bool ok = false;
    const double v = text.trimmed().toDouble(&ok);
    if (!ok || !std::isfinite(v))
        return 14.0;
    return v;
}

QCoro::Task<void> SettingsProvider::loadSettings() {
    try {
        if (auto v = co_await storage_->read(kThemeMode))
            themeMode_ = themePreferenceFromText(*v);
        if (auto v = co_await storage_->read(kFontName))
            fontName_ = *v;
        if (auto v = co_await storage_->read(kFontSize))
            fontSize_ = fontSizeFromText(*v);
        if (auto v = co_await storage_->read(kPushNotifications))
            pushNotifications_ = (*v == QLatin1String("true"));
    } catch (const std::exception& e) {
        debug_log::line(QStringLiteral("Error loading settings: ") + QString::fromUtf8(e.what()));
        loaded_ = true;
        emit loadFinished();
        co_return;
    }
    co_await NotificationHelper::setSubscription(pushNotifications_);
    loaded_ = true;
    emit changed();
    emit loadFinished();
}

QCoro::Task<void> SettingsProvider::waitUntilLoaded() {
    if (!loaded_)
        co_await qCoro(this, &SettingsProvider::loadFinished);
}

QCoro::Task<void> SettingsProvider::setThemeMode(ThemePreference mode) {
    themeMode_ = mode;
    emit changed();
    co_await storage_->write(kThemeMode, themePreferenceText(mode));
}

QCoro::Task<void> SettingsProvider::setFontName(QString name) {
    fontName_ = name;
    emit changed();
    co_await storage_->write(kFontName, name);
}

QCoro::Task<void> SettingsProvider::setFontSize(double size) {
    fontSize_ = size;
    emit changed();
    co_await storage_->write(kFontSize, fontSizeText(size));
}

QCoro::Task<void> SettingsProvider::setPushNotifications(bool enabled) {
    pushNotifications_ = enabled;
    emit changed();
    co_await storage_->write(kPushNotifications,
                             enabled ? QStringLiteral("true") : QStringLiteral("false"));
    co_await NotificationHelper::setSubscription(enabled);
}

void SettingsProvider::changeThemeMode(const QString& name) {
    async::startDetached(setThemeMode(themePreferenceFromText(QStringLiteral("ThemeMode.") + name)),
                         QStringLiteral("Failed to save setting: "));
}

void SettingsProvider::changeFontName(const QString& name) {
    async::startDetached(setFontName(name), QStringLiteral("Failed to save setting: "));
}

void SettingsProvider::changeFontSize(double size) {
    async::startDetached(setFontSize(size), QStringLiteral("Failed to save setting: "));
}

void SettingsProvider::changePushNotifications(bool enabled) {
    async::startDetached(setPushNotifications(enabled), QStringLiteral("Failed to save setting: "));
}
