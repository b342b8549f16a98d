#pragma once

#include <QCoro/QCoroTask>

// The analytics hook: no effect in this system.
class AnalyticsHelper {
public:
    static QCoro::Task<void> logEvent();
};
