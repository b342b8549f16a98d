/*
 * Completes at once and ignores the value: the desktop build has no push service to subscribe to.
 */
#include "utils/notification_helper.h"

QCoro::Task<void> NotificationHelper::setSubscription(QVariant) {
    co_return;
}
