#pragma once

#include <QCoro/QCoroTask>
#include <QVariant>
#include <QVariantMap>

class Navigator;

// The shared navigator key and the push-subscription hook.
class NotificationHelper {
public:
    // The one navigator of the application, created on first use. Until the root attaches its
    // stack of pages, it has no current context.
    static Navigator* navigatorKey();

    // The push-subscription hook: no effect in this system, never fails.
    static QCoro::Task<void> setSubscription(QVariant value);
};
