// Runner of the Qt Quick tests of the settings and legal screens: the application's holders and
// secure store live in a temporary home of the run's own, so the screens read and write there.
#include "application.h"
#include "test_support.h"

#include <QFontDatabase>
#include <QQmlEngine>
#include <QtQuickTest>

class Setup : public QObject {
    Q_OBJECT
public slots:
    void qmlEngineAvailable(QQmlEngine* engine) {
        if (!app_)
            app_ = std::make_unique<test_support::TestApplication>();
        (*app_)->provideTo(engine);
        QFontDatabase::addApplicationFont(QStringLiteral(":/fonts/MaterialIcons-Regular.ttf"));
        engine->addImportPath(QStringLiteral("qrc:/qt/qml"));
    }

    // While the application object still exists: background work ends in its event loop.
    void cleanupTestCase() { app_.reset(); }

private:
    test_support::TempHome home_;
    std::unique_ptr<test_support::TestApplication> app_;
};

QUICK_TEST_MAIN_WITH_SETUP(kavorind_service_screens, Setup)

#include "service_screens_test_main.moc"
