/*
 * Drives the home screen's side drawer. The state keeps a snapshot of what the header and avatar
 * show, retakes it on each session change and emits only the signals whose parts differ. The entry
 * list is a fixed table of maps built by entry(). The actions push a route or open the store's
 * rating page. Services come from the test constructor or from ScreenServices at classBegin,
 * together with the build's two store addresses.
 */
#include "screens/home_screen/home_drawer.h"

#include "platform/url_opener.h"
#include "providers/auth_provider.h"
#include "screens/home_screen/user_values.h"
#include "screens/page_navigation.h"
#include "screens/screen_services.h"
#include "utils/build_config.h"
#include "utils/debug_log.h"
#include "widgets/messenger.h"

#include <QDesktopServices>

#include <utility>

namespace {

// Builds one entry map; "route" is added only when a route is given, so dividers and the rating
// entry have no such key.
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
    // Parsed strictly, so a malformed address yields an invalid URL for the opening rule to judge.
    const QUrl url(address, QUrl::StrictMode);
    if (!url_opener::canLaunch(url))
        throw UrlLaunchError("the address is not a web address that can be opened");
    // The bool openUrl returns is not checked, so only the rule's refusal reaches the caller as an
    // exception.
    QDesktopServices::openUrl(url);
}

} // namespace

HomeDrawerState::HomeDrawerState(QObject* parent)
    : QObject(parent)
    , shown_(shown()) {}

HomeDrawerState::HomeDrawerState(Dependencies dependencies, QObject* parent)
    : HomeDrawerState(parent) {
    attach(std::move(dependencies));
}

void HomeDrawerState::classBegin() {
    if (const ScreenServices* s = ScreenServices::of(this))
        attach({s->auth, s->navigation, s->messenger, build_config::storeAppUrl(),
                build_config::storePageUrl()});
}

void HomeDrawerState::attach(Dependencies dependencies) {
    deps_ = std::move(dependencies);
    // The snapshot is retaken for the attached account without emitting, so the first session
    // change compares against this account and not the guest.
    shown_ = shown();
    // With this state as the connection's context, the connection ends when the state is
    // destroyed.
    if (deps_.auth)
        connect(deps_.auth, &AuthProvider::sessionChanged, this, &HomeDrawerState::authChanged);
}

HomeDrawerState::Shown HomeDrawerState::shown() const {
    return {signedIn(), headerTitle(), headerSubtitle(), profilePhoto(), username()};
}

void HomeDrawerState::authChanged() {
    // before receives the old snapshot and shown_ the new one. Signing in usually changes all five
    // parts and emits all three signals; a changed email alone emits only headerChanged.
    const Shown before = std::exchange(shown_, shown());
    if (shown_.signedIn != before.signedIn)
        emit signedInChanged();
    if (shown_.title != before.title || shown_.subtitle != before.subtitle)
        emit headerChanged();
    if (shown_.photo != before.photo || shown_.username != before.username)
        emit avatarChanged();
}

bool HomeDrawerState::signedIn() const {
    // Being signed in means the holder has a token; no holder means a guest.
    return deps_.auth && deps_.auth->token().has_value();
}

using user_values::userText;

QString HomeDrawerState::headerTitle() const {
    return signedIn() ? userText(deps_.auth, "username") : QStringLiteral("Tamu (Offline)");
}

QString HomeDrawerState::headerSubtitle() const {
    return signedIn() ? userText(deps_.auth, "email")
                      : QStringLiteral("Silakan login untuk sinkronisasi");
}

QVariant HomeDrawerState::profilePhoto() const {
    // A guest gets a null photo even when a user record is present.
    return signedIn() ? user_values::userPhoto(deps_.auth) : QVariant::fromValue(nullptr);
}

QString HomeDrawerState::username() const {
    // Unlike the header texts, this does not check signedIn and reads the record as it is.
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
    if (deps_.navigation)
        deps_.navigation->pushNamed(route);
}

void HomeDrawerState::openRating() {
    try {
        // Tried in order: the app address when the rule accepts it, otherwise the page address.
        // openStorePage checks again, so a refused page address throws and lands in the handler
        // below.
        if (url_opener::canLaunch(deps_.storeAppUrl))
            openStorePage(deps_.storeAppUrl);
        else
            openStorePage(deps_.storePageUrl);
    } catch (const std::exception& e) {
        // Any std::exception from either attempt is logged with its text, then shown to the user
        // when a messenger is present.
        debug_log::failure(lcScreens(), QStringLiteral("Could not launch Play Store link: ") +
                                            QString::fromUtf8(e.what()));
        if (deps_.messenger)
            deps_.messenger->showFailure(ratingFailureText());
    }
}
