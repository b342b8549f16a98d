// Runner of the Qt Quick tests of the settings and legal screens: the application's holders and
// secure store live in a temporary home of the run's own, so the screens read and write there.
#include "app_state.h"
#include "test_support.h"

#include <QFontDatabase>
#include <QQmlEngine>
#include <QtQuickTest>

class Setup : public QObject {
    Q_OBJECT
public slots:
    void qmlEngineAvailable(QQmlEngine* engine) {
        (void)AppState::has<QObject>();
        QFontDatabase::addApplicationFont(QStringLiteral(":/fonts/MaterialIcons-Regular.ttf"));
        engine->addImportPath(QStringLiteral("qrc:/qt/qml"));
    }

private:
    test_support::TempHome home_;
};

QUICK_TEST_MAIN_WITH_SETUP(kavorind_service_screens, Setup)

#include "service_screens_test_main.moc"
