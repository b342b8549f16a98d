#include "screens/home_screen/open_regulation.h"

#if __has_include("screens/viewer_screen/viewer_screen.h")
#include "screens/viewer_screen/viewer_screen.h"
#define KAVORIND_HAS_VIEWER 1
#else
#include "navigator.h"
#include "utils/notification_helper.h"

#include <QUrl>
#include <QVariantMap>
#endif

#include <optional>

void openRegulationInViewer(const Law& law) {
#ifdef KAVORIND_HAS_VIEWER
    ViewerScreen::open(law, std::nullopt, std::nullopt);
#else
    // Until the viewer joins the application: a page with the regulation's title.
    QVariantMap properties;
    properties.insert(QStringLiteral("routeName"), QStringLiteral("viewer"));
    properties.insert(QStringLiteral("screenName"), law.title);
    NotificationHelper::navigatorKey()->pushPage(
        QUrl(QStringLiteral("qrc:/qt/qml/Kavorind/widgets/PlaceholderScreen.qml")), properties);
#endif
}
