/*
 * Gates every outgoing link: both canLaunch overloads accept only valid, absolute http or https
 * URLs with a host, and launch re-checks before handing the URL to QDesktopServices, throwing
 * UrlLaunchError on refusal or system failure.
 */
#include "platform/url_opener.h"

#include "utils/debug_log.h"

#include <QDesktopServices>

namespace url_opener {

bool canLaunch(const QUrl& url) {
    if (!url.isValid() || url.isRelative() || url.host().isEmpty())
        return false;
    const QString scheme = url.scheme();
    return scheme == QLatin1String("http") || scheme == QLatin1String("https");
}

bool canLaunch(const QString& address) {
    return canLaunch(QUrl(address, QUrl::StrictMode));
}

void launch(const QUrl& url) {
    if (!canLaunch(url))
        throw UrlLaunchError("the address is not a web address that can be opened");
    if (!QDesktopServices::openUrl(url))
        throw UrlLaunchError("the system could not open the address");
}

bool launchOrLog(const QString& address) {
    try {
        const QUrl url(address, QUrl::StrictMode);
        // A refused address returns false here without logging; only thrown failures reach the log
        // line below.
        if (!canLaunch(url))
            return false;
        launch(url);
        return true;
    } catch (const std::exception& e) {
        debug_log::failure(lcPlatform(), QStringLiteral("Could not launch ") + address +
                                             QStringLiteral(": ") + QString::fromUtf8(e.what()));
    }
    return false;
}

} // namespace url_opener
