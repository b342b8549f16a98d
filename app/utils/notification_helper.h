#pragma once

#include <QCoro/QCoroTask>
#include <QVariant>

// The push-subscription hook. The desktop build has no push-message service: the hook has no
// effect and never fails.
class NotificationHelper {
public:
    static QCoro::Task<void> setSubscription(QVariant value);
};
