// Runner of the Qt Quick tests: the application module's QML types are importable as "Kavorind".
#include "utils/qml_instances.h"

#include <QQmlEngine>
#include <QtQuickTest>

class Setup : public QObject {
    Q_OBJECT
public slots:
    void qmlEngineAvailable(QQmlEngine* engine) {
        // A reference into the application module keeps the linker (--as-needed) from dropping
        // it; its QML types register when the library loads.
        (void)QmlInstances::find<QObject>(engine);
        engine->addImportPath(QStringLiteral("qrc:/qt/qml"));
    }
};

QUICK_TEST_MAIN_WITH_SETUP(kavorind_qml, Setup)

#include "qml_test_main.moc"
