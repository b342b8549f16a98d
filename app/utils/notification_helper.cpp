#include "utils/notification_helper.h"

#include "navigator.h"

#include <QCoreApplication>

Navigator* NotificationHelper::navigatorKey() {
    static Navigator* key = [] {
        auto* n = new Navigator();
        if (QCoreApplication::instance())
            n->setParent(QCoreApplication::instance());
        return n;
    }();
    return key;
}

QCoro::Task<void> NotificationHelper::setSubscription(QVariant) {
    co_return;
}
