/*
 * Finds the services set handed to a QML object's engine, logging a failure when there is none.
 */
#include "screens/screen_services.h"

#include "utils/debug_log.h"
#include "utils/qml_instances.h"

const ScreenServices* ScreenServices::of(const QObject* qmlObject) {
    const ScreenServices* services = QmlInstances::findFor<ScreenServices>(qmlObject);
    // A null qmlObject is named "a screen" in the log.
    if (!services)
        debug_log::failure(lcScreens(),
                           QStringLiteral("%1: its engine was given no application services")
                               .arg(QString::fromLatin1(
                                   qmlObject ? qmlObject->metaObject()->className() : "a screen")));
    return services;
}
