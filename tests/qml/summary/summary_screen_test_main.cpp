// Runner of the summary screen's Qt Quick test. The singleton "SummaryBench" (module
// "SummaryTest") makes summary states against the local service, which holds one regulation
// ("uu-11-2020"), and records the regulations the screen would open in the viewer.
#include "application.h"
#include "fake_service.h"
#include "providers/database_provider.h"
#include "screens/summary_screen/summary_screen.h"
#include "service/service_client.h"
#include "test_support.h"
#include "utils/json_text.h"

#include <QFontDatabase>
#include <QQmlEngine>
#include <QtQuickTest>

#include <memory>

class SummaryBench : public QObject {
    Q_OBJECT
public:
    explicit SummaryBench(Application* app)
        : app_(app) {
        boost::json::object r;
        r["id"] = "uu-11-2020";
        r["title"] = "Cipta Kerja";
        r["short_title"] = "UU 11/2020";
        r["jenis_peraturan"] = "Undang-Undang";
        r["nomor"] = "11";
        r["tahun"] = "2020";
        r["summary"] = "<p>Latar belakang.</p>";
        r["nodes_flat"] = boost::json::array{boost::json::object{{"id", "p1"},
                                                                 {"type", "PASAL"},
                                                                 {"number", "Pasal 1"},
                                                                 {"content", "Isi."},
                                                                 {"order", 1}}};
        service_.addRegulation(std::move(r));
        qputenv("KAVORIND_API_BASE_URL", service_.baseUrl().toUtf8());
    }

    Q_INVOKABLE SummaryScreenState* makeState(const QString& regulationId) {
        SummaryScreenState::Dependencies d;
        d.client = &app_->client();
        d.database = [this] {
            return &app_->database();
        };
        d.replaceWithViewer = [this](Law law) {
            replaced_ << law.id;
        };
        d.messenger = &app_->messenger();
        auto* state = new SummaryScreenState(regulationId, std::move(d), this);
        QQmlEngine::setObjectOwnership(state, QQmlEngine::CppOwnership);
        return state;
    }

    // The ids the screen replaced itself with a viewer of.
    Q_INVOKABLE QStringList replaced() const { return replaced_; }

private:
    Application* app_;
    fake_service::FakeService service_;
    QStringList replaced_;
};

class Setup : public QObject {
    Q_OBJECT
public slots:
    void qmlEngineAvailable(QQmlEngine* engine) {
        if (!app_)
            app_ = std::make_unique<test_support::TestApplication>();
        (*app_)->provideTo(engine);
        QFontDatabase::addApplicationFont(QStringLiteral(":/fonts/MaterialIcons-Regular.ttf"));
        engine->addImportPath(QStringLiteral("qrc:/qt/qml"));
        bench_ = std::make_unique<SummaryBench>(app_->get());
        qmlRegisterSingletonInstance("SummaryTest", 1, 0, "SummaryBench", bench_.get());
    }

    // While the application object still exists: background work ends in its event loop.
    void cleanupTestCase() {
        bench_.reset();
        app_.reset();
    }

private:
    // The regulation store and the settings live in a folder of the test's own.
    test_support::TempHome home_;
    std::unique_ptr<test_support::TestApplication> app_;
    std::unique_ptr<SummaryBench> bench_;
};

QUICK_TEST_MAIN_WITH_SETUP(kavorind_summary_screen, Setup)

#include "summary_screen_test_main.moc"
