#pragma once

#include <QCoro/QCoroTask>
#include <QVariant>
#include <QVariantMap>

class Navigator;

// The shared navigator key, the push-subscription hook and the background push handler.
class NotificationHelper {
public:
    // The one navigator of the application, created on first use. Until the root attaches its
    // stack of pages, it has no current context.
    static Navigator* navigatorKey();

    // The push-subscription hook: no effect in this system, never fails.
    static QCoro::Task<void> setSubscription(QVariant value);
};

// The background push handler. Data whose "action" is "DELETE_LOCAL_LAW" and whose
// "regulationId" is a text deletes that downloaded regulation through a fresh regulation store
// (the store the screens use is not told); any other data does nothing. Every failure is
// swallowed. Nothing delivers push messages to the application on the desktop.
QCoro::Task<void> pushMessageBackgroundHandler(QVariantMap data);
