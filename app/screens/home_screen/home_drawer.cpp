#include "screens/home_screen/home_drawer.h"

#include "app_state.h"
#include "build_config.h"
#include "navigator.h"
#include "platform/url_opener.h"
#include "providers/auth_provider.h"
#include "service/api_envelope.h"
#include "utils/debug_log.h"
#include "utils/notification_helper.h"
#include "widgets/messenger.h"

#include <QDesktopServices>

namespace {

HomeDrawerState::Dependencies applicationDependencies() {
    return {AppState::get<AuthProvider>(), NotificationHelper::navigatorKey(),
            Messenger::instance(), build_config::storeAppUrl(), build_config::storePageUrl()};
}

QVariantMap entry(const char* kind, const QString& label, const char* icon,
                  const char* route = nullptr) {
    QVariantMap m;
    m.insert(QStringLiteral("kind"), QString::fromLatin1(kind));
    m.insert(QStringLiteral("label"), label);
    m.insert(QStringLiteral("icon"), QString::fromLatin1(icon));
    if (route)
        m.insert(QStringLiteral("route"), QString::fromLatin1(route));
    return m;
}

// Opens a page of the store by the application's opening rule: an address the rule refuses is an
// error; the system's refusal to open a valid address is not.
void openStorePage(const QString& address) {
    const QUrl url(address, QUrl::StrictMode);
    if (!url_opener::canLaunch(url))
        throw UrlLaunchError("the address is not a web address that can be opened");
    QDesktopServices::openUrl(url);
}

} // namespace

HomeDrawerState::HomeDrawerState(QObject* parent)
    : HomeDrawerState(applicationDependencies(), parent) {}

HomeDrawerState::HomeDrawerState(Dependencies dependencies, QObject* parent)
    : QObject(parent)
    , deps_(std::move(dependencies)) {
    if (deps_.auth)
        connect(deps_.auth, &AuthProvider::sessionChanged, this, &HomeDrawerState::changed);
}

bool HomeDrawerState::signedIn() const {
    return deps_.auth && deps_.auth->token().has_value();
}

namespace {

QString userText(const AuthProvider* auth, std::string_view key) {
    if (!auth || !auth->user())
        return QString();
    const boost::json::value* v = auth->user()->if_contains(key);
    if (!v || v->is_null())
        return QString();
    return ApiEnvelope::textForm(*v);
}

} // namespace

QString HomeDrawerState::headerTitle() const {
    return signedIn() ? userText(deps_.auth, "username") : QStringLiteral("Tamu (Offline)");
}

QString HomeDrawerState::headerSubtitle() const {
    return signedIn() ? userText(deps_.auth, "email")
                      : QStringLiteral("Silakan login untuk sinkronisasi");
}

QVariant HomeDrawerState::profilePhoto() const {
    if (!signedIn() || !deps_.auth->user())
        return QVariant::fromValue(nullptr);
    const boost::json::value* v = deps_.auth->user()->if_contains("profilePhoto");
    if (!v || v->is_null())
        return QVariant::fromValue(nullptr);
    return ApiEnvelope::textForm(*v);
}

QString HomeDrawerState::username() const {
    return userText(deps_.auth, "username");
}

QVariantList HomeDrawerState::entries() {
    return {
        entry("route", QStringLiteral("Pustaka Regulasi (Unduh)"), "local_library", "/pustaka"),
        entry("route", QStringLiteral("Bookmark Peraturan"), "bookmark_border", "/bookmarks"),
        entry("route", QStringLiteral("Request Peraturan Baru"), "post_add", "/request-regulation"),
        entry("divider", QString(), ""),
        entry("route", QStringLiteral("Hubungi Kami"), "support_agent", "/support-reports"),
        entry("route", QStringLiteral("Ketentuan & Legalitas"), "gavel", "/legal-terms"),
        entry("rating", QStringLiteral("Beri Nilai"), "star"),
        entry("divider", QString(), ""),
        entry("route", QStringLiteral("Setting"), "settings", "/settings"),
    };
}

void HomeDrawerState::openRoute(const QString& route) {
    if (deps_.navigator)
        deps_.navigator->pushNamed(route);
}

void HomeDrawerState::openRating() {
    try {
        if (url_opener::canLaunch(deps_.storeAppUrl))
            openStorePage(deps_.storeAppUrl);
        else
            openStorePage(deps_.storePageUrl);
    } catch (const std::exception& e) {
        debug_log::failure(lcScreens(), QStringLiteral("Could not launch Play Store link: ") +
                                            QString::fromUtf8(e.what()));
        if (deps_.messenger)
            deps_.messenger->showFailure(ratingFailureText());
    }
}
