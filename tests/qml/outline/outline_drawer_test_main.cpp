// Runner of the outline drawer's Qt Quick test. The singleton "OutlineBench" (module
// "OutlineTest") makes drawer states on fixture regulations whose section-view log entries it
// records, and compares pictures of the window with their references (reference_pictures.h).
#include "application.h"
#include "models/law.h"
#include "reference_pictures.h"
#include "regulation_generator.h"
#include "screens/viewer_screen/outline/outline_state.h"
#include "test_support.h"

#include <QFontDatabase>
#include <QGuiApplication>
#include <QQmlEngine>
#include <QQuickItem>
#include <QStyleHints>
#include <QtQuickTest>

namespace {

QCoro::Task<void> done() {
    co_return;
}

} // namespace

class OutlineBench : public QObject {
    Q_OBJECT
public:
    // The item's settled picture against the reference picture <name>: empty when it matches,
    // else the failure's text.
    Q_INVOKABLE QString compareWithReference(QQuickItem* item, const QString& name) const {
        const QRectF area = item->mapRectToScene(QRectF(0, 0, item->width(), item->height()));
        return test_support::compareWindowWithReference(item->window(), name, area.toAlignedRect());
    }

    // A drawer state on tests/fixtures/regulations/<file>.
    Q_INVOKABLE OutlineState* outlineFor(const QString& file) {
        const Law law = Law::fromJsonText(
            test_support::readFixture(QStringLiteral("regulations/") + file).toStdString());
        auto* state = new OutlineState(
            law,
            [this](QString action, boost::json::object details) {
                logged_ << action + QLatin1Char(' ') +
                               QString::fromUtf8(details.at("nodeId").as_string().c_str());
                return done();
            },
            this);
        QQmlEngine::setObjectOwnership(state, QQmlEngine::CppOwnership);
        return state;
    }

    // A drawer state on a generated regulation of the given number of chapters (one article
    // each): as many entries when folded.
    Q_INVOKABLE OutlineState* longOutline(int chapters) {
        fixture_gen::LargeRegulationOptions options;
        options.articles = chapters;
        options.articlesPerChapter = 1;
        auto* state = new OutlineState(
            Law::fromJson(fixture_gen::largeRegulation(options)),
            [](QString, boost::json::object) { return done(); }, this);
        QQmlEngine::setObjectOwnership(state, QQmlEngine::CppOwnership);
        return state;
    }

    // "<action> <node id>" of every section view logged so far.
    Q_INVOKABLE QStringList logged() const { return logged_; }
    Q_INVOKABLE void clearLogged() { logged_.clear(); }

private:
    QStringList logged_;
};

class Setup : public QObject {
    Q_OBJECT
public slots:
    void qmlEngineAvailable(QQmlEngine* engine) {
        if (!app_)
            app_ = std::make_unique<test_support::TestApplication>();
        (*app_)->provideTo(engine);
        // The filter field shows its cursor steadily (in pictures too).
        QGuiApplication::styleHints()->setCursorFlashTime(0);
        QFontDatabase::addApplicationFont(QStringLiteral(":/fonts/MaterialIcons-Regular.ttf"));
        engine->addImportPath(QStringLiteral("qrc:/qt/qml"));
        qmlRegisterSingletonInstance("OutlineTest", 1, 0, "OutlineBench", &bench_);
    }

    // While the application object still exists: background work ends in its event loop.
    void cleanupTestCase() { app_.reset(); }

private:
    // The reader settings and the theme live in a folder of the test's own.
    test_support::TempHome home_;
    std::unique_ptr<test_support::TestApplication> app_;
    OutlineBench bench_;
};

QUICK_TEST_MAIN_WITH_SETUP(kavorind_outline_drawer, Setup)

#include "outline_drawer_test_main.moc"
