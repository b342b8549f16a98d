#pragma once

#include <QString>
#include <QStringList>
#include <QUrl>
#include <QVariantMap>

// The named-route table of the application. Every route builds its screen with no arguments.
namespace app_routes {

struct Route {
    const char* name;   // "/pustaka"
    const char* screen; // "PustakaScreen"
    const char* folder; // "pustaka_screen"
};

// The 13 routes in their order.
const QList<Route>& appRoutes();
QStringList routeNames();

// The QML page of a route ("" for an unknown route).
QUrl pageFor(const QString& route);

// The page of a screen of the module: qrc:/qt/qml/Kavorind/screens/<folder>/<screen>.qml.
QUrl screenUrl(const QString& folder, const QString& screen);

} // namespace app_routes
