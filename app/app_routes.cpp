/*
 * Holds the fixed table of named routes and turns a route name into the qrc URL of its QML page.
 * appRoutes builds the table once; routeNames and pageFor both walk it in order, pageFor through a
 * linear search in find. Several names can share one screen: "/auth", "/login" and "/register" all
 * lead to AuthScreen.
 */
#include "app_routes.h"

namespace app_routes {

const QList<Route>& appRoutes() {
    // A function-local static, built on the first call and kept to the program's end, so the
    // reference returned here and the pointers find hands out stay valid.
    static const QList<Route> routes = {
        {"/", "HomeScreen", "home_screen"},
        {"/auth", "AuthScreen", "auth_screen"},
        {"/login", "AuthScreen", "auth_screen"},
        {"/register", "AuthScreen", "auth_screen"},
        {"/pustaka", "PustakaScreen", "pustaka_screen"},
        {"/settings", "SettingsScreen", "settings_screen"},
        {"/edit-profile", "EditProfileScreen", "edit_profile_screen"},
        {"/request-regulation", "RequestScreen", "request_screen"},
        {"/bookmarks", "BookmarksScreen", "bookmarks_screen"},
        {"/activity-logs", "ActivityLogScreen", "activity_log_screen"},
        {"/annotations", "AnnotationsScreen", "annotations_screen"},
        {"/support-reports", "ReportsScreen", "reports_screen"},
        {"/legal-terms", "LegalScreen", "legal_screen"},
    };
    return routes;
}

QStringList routeNames() {
    QStringList names;
    for (const Route& r : appRoutes())
        names << QString::fromLatin1(r.name);
    return names;
}

QUrl screenUrl(const QString& folder, const QString& screen) {
    // Example: ("pustaka_screen", "PustakaScreen") gives
    // qrc:/qt/qml/Kavorind/screens/pustaka_screen/PustakaScreen.qml.
    return QUrl(QStringLiteral("qrc:/qt/qml/Kavorind/screens/%1/%2.qml").arg(folder, screen));
}

namespace {

const Route* find(const QString& route) {
    for (const Route& r : appRoutes())
        if (route == QLatin1String(r.name))
            return &r;
    return nullptr;
}

} // namespace

QUrl pageFor(const QString& route) {
    // The match is exact and case-sensitive, so "/Login" finds nothing.
    const Route* r = find(route);
    if (!r)
        return {};
    return screenUrl(QLatin1String(r->folder), QLatin1String(r->screen));
}

} // namespace app_routes
