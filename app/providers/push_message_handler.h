#pragma once

#include <QCoro/QCoroTask>
#include <QString>
#include <QVariantMap>

class SecureStore;

// The background push handler. Data whose "action" is "DELETE_LOCAL_LAW" and whose
// "regulationId" is a text deletes that downloaded regulation through a fresh regulation store on
// the given secure store and documents folder (the store the screens use is not told); any other
// data does nothing. Every failure is swallowed. The desktop build has no push-message service,
// so nothing delivers messages to it.
QCoro::Task<void> pushMessageBackgroundHandler(QVariantMap data, SecureStore* store,
                                               QString documentsDir);
