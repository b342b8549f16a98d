#include "navigator.h"

#include "app_routes.h"

Navigator::Navigator(QObject* parent)
    : QObject(parent) {}

void Navigator::attach(QObject* stackHost) {
    if (!stackHost || host_ == stackHost)
        return;
    host_ = stackHost;
    // Forgotten when the stack goes away without detaching.
    connect(stackHost, &QObject::destroyed, this, [this, stackHost] { detach(stackHost); });
    emit contextChanged();
    emit depthChanged();
}

void Navigator::detach(QObject* stackHost) {
    if (!stackHost || host_ != stackHost)
        return;
    disconnect(stackHost, nullptr, this, nullptr);
    host_ = nullptr;
    emit contextChanged();
    emit depthChanged();
}

void Navigator::setDepth(int depth) {
    if (depth == depth_)
        return;
    depth_ = depth;
    emit depthChanged();
}

bool Navigator::pushNamed(const QString& route) {
    const QUrl page = app_routes::pageFor(route);
    if (!hasContext() || page.isEmpty())
        return false;
    emit pushRequested(page, {});
    emit routePushed(route);
    return true;
}

bool Navigator::pushNamedAndRemoveUntilFirst(const QString& route) {
    const QUrl page = app_routes::pageFor(route);
    if (!hasContext() || page.isEmpty())
        return false;
    emit pushAboveFirstRequested(page, {});
    emit routePushed(route);
    return true;
}

bool Navigator::pushPage(const QUrl& page, const QVariantMap& properties) {
    if (!hasContext())
        return false;
    emit pushRequested(page, properties);
    return true;
}

bool Navigator::replacePage(const QUrl& page, const QVariantMap& properties) {
    if (!hasContext())
        return false;
    emit replaceRequested(page, properties);
    return true;
}

bool Navigator::pop() {
    if (!hasContext())
        return false;
    emit popRequested();
    return true;
}
