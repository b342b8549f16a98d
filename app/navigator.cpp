/*
 * Relays page changes to the root's stack. Each push, replace or pop is checked against the
 * attached host and becomes a request signal. A call returns false when no stack is attached or a
 * route name has no page. The host is set by attach and cleared by detach or by its own
 * destruction.
 */
#include "navigator.h"

#include "app_routes.h"

#include <QPointer>
#include <QQuickItem>
#include <QQuickWindow>

Navigator::Navigator(QObject* parent)
    : QObject(parent) {}

void Navigator::attach(QObject* stackHost) {
    if (!stackHost || host_ == stackHost)
        return;
    host_ = stackHost;
    // Forgotten when the stack goes away without detaching.
    connect(stackHost, &QObject::destroyed, this, [this, stackHost] { detach(stackHost); });
    // Both signals fire because depth() reads 0 while detached and depth_ once attached.
    emit contextChanged();
    emit depthChanged();
}

void Navigator::detach(QObject* stackHost) {
    if (!stackHost || host_ != stackHost)
        return;
    // Drops every connection from the host to this navigator, the destroyed one included, so its
    // later destruction calls detach no more.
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
    // An unknown route yields an empty URL, so nothing is requested and routePushed is not
    // emitted.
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

bool Navigator::pushItem(QObject* page) {
    if (!hasContext() || !page)
        return false;
    // The stack's own: it ends with the stack, or once the page is removed from it.
    page->setParent(host_);
    // An item placed earlier by holdItem sits at opacity 0; pushing it makes it visible.
    if (auto* item = qobject_cast<QQuickItem*>(page))
        item->setOpacity(1);
    emit pushItemRequested(page);
    return true;
}

bool Navigator::holdItem(QObject* page) {
    auto* stack = qobject_cast<QQuickItem*>(host_);
    auto* item = qobject_cast<QQuickItem*>(page);
    if (!stack || !item)
        return false;
    // Owned by the stack as a QObject at once; it becomes a visual child only when place runs.
    item->setParent(stack);
    // Drawn at no opacity: laid out, its nodes made, nothing shown.
    const auto place = [stack = QPointer<QQuickItem>(stack), item] {
        // A queued call may find the stack gone, or the item already given a parent item.
        if (!stack || item->parentItem())
            return;
        item->setOpacity(0);
        item->setParentItem(stack);
        item->setSize(stack->size());
    };
    // Not in the window's first frame, which holds the UI thread until it is on the screen.
    QQuickWindow* window = stack->window();
    if (window && !window->isExposed())
        connect(window, &QQuickWindow::frameSwapped, item, place,
                Qt::ConnectionType(Qt::QueuedConnection | Qt::SingleShotConnection));
    else
        place();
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
