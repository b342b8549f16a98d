/*
 * A task that completes at once without doing anything.
 */
#include "utils/analytics_helper.h"

QCoro::Task<void> AnalyticsHelper::logEvent() {
    co_return;
}
