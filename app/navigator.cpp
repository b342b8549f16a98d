#include "navigator.h"

#include "app_routes.h"
#include "utils/notification_helper.h"

#include <QJSEngine>

Navigator* Navigator::create(QQmlEngine*, QJSEngine*) {
    Navigator* n = NotificationHelper::navigatorKey();
    QJSEngine::setObjectOwnership(n, QJSEngine::CppOwnership);
    return n;
}

void Navigator::attach(QObject* stackHost) {
    host_ = stackHost;
    emit contextChanged();
    emit depthChanged();
}

void Navigator::detach(QObject* stackHost) {
    if (host_ == stackHost) {
        host_ = nullptr;
        emit contextChanged();
    }
}

int Navigator::depth() const {
    if (!host_)
        return 0;
    QVariant result;
    QMetaObject::invokeMethod(host_, "pageDepth", Q_RETURN_ARG(QVariant, result));
    return result.toInt();
}

bool Navigator::pushNamed(const QString& route) {
    const QUrl url = app_routes::pageFor(route);
    if (!host_ || url.isEmpty())
        return false;
    QMetaObject::invokeMethod(host_, "pushPage", Q_ARG(QVariant, url),
                              Q_ARG(QVariant, app_routes::propertiesFor(route)));
    emit routePushed(route);
    return true;
}

bool Navigator::pushNamedAndRemoveUntilFirst(const QString& route) {
    const QUrl url = app_routes::pageFor(route);
    if (!host_ || url.isEmpty())
        return false;
    QMetaObject::invokeMethod(host_, "pushPageAboveFirst", Q_ARG(QVariant, url),
                              Q_ARG(QVariant, app_routes::propertiesFor(route)));
    emit routePushed(route);
    return true;
}

bool Navigator::pushPage(const QUrl& url, const QVariantMap& properties) {
    if (!host_)
        return false;
    QMetaObject::invokeMethod(host_, "pushPage", Q_ARG(QVariant, url), Q_ARG(QVariant, properties));
    return true;
}

bool Navigator::replacePage(const QUrl& url, const QVariantMap& properties) {
    if (!host_)
        return false;
    QMetaObject::invokeMethod(host_, "replacePage", Q_ARG(QVariant, url),
                              Q_ARG(QVariant, properties));
    return true;
}

bool Navigator::pop() {
    if (!host_)
        return false;
    QMetaObject::invokeMethod(host_, "popPage");
    return true;
}
