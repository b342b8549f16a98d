#include "main.h"

#include "app_entry.h"
#include "links/deep_link_helper.h"
#include "service/service_client.h"
#include "utils/async.h"
#include "utils/debug_log.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFontDatabase>
#include <QGuiApplication>
#include <QQmlApplicationEngine>
#include <QQuickStyle>
#include <QQuickWindow>

namespace {

QStringList g_args;
QQmlApplicationEngine* g_engine = nullptr;
KavorindHost g_host{};

void initialiseBindings() {
    QCoreApplication::setOrganizationName(QStringLiteral("KAVOrind"));
    QCoreApplication::setApplicationName(QStringLiteral("KAVOrind"));
    QGuiApplication::setApplicationDisplayName(
        QStringLiteral("KAVOrind Offline Regulation Reader"));
    QQuickStyle::setStyle(QStringLiteral("Material"));
    QFontDatabase::addApplicationFont(QStringLiteral(":/fonts/MaterialIcons-Regular.ttf"));
}

void fail(const QString& message) {
    if (g_host.startFailed)
        g_host.startFailed(g_host.context, message.toUtf8().constData());
}

void runRoot() {
    g_engine = new QQmlApplicationEngine(QCoreApplication::instance());
    g_engine->addImportPath(QStringLiteral("qrc:/qt/qml"));
    QObject::connect(
        g_engine, &QQmlApplicationEngine::objectCreated, g_engine,
        [](QObject* object, const QUrl&) {
            if (!object) {
                fail(QStringLiteral("the root of the user interface could not be created"));
                return;
            }
            if (g_host.rootWindowReady)
                g_host.rootWindowReady(g_host.context, object);
        },
        Qt::QueuedConnection);
    g_engine->load(QUrl(QStringLiteral("qrc:/qt/qml/Kavorind/MyApp.qml")));
}

// At quit: the background work ends, then the user interface goes, while the toolkit it draws
// with still stands (the engine would otherwise outlive the application object it is a child
// of, and items laying out their text then reach fonts already torn down).
void quit() {
    kavorind::finishBackgroundWork(std::chrono::seconds(3));
    delete g_engine;
    g_engine = nullptr;
}

} // namespace

namespace kavorind {

const QStringList& startupArguments() {
    return g_args;
}

QQmlApplicationEngine* engine() {
    return g_engine;
}

void finishBackgroundWork(std::chrono::milliseconds limit) {
    QElapsedTimer waited;
    waited.start();
    while (async::runningDetached() > 0 && waited.elapsed() < limit.count()) {
        service::ServiceClient::instance().abortAll();
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    }
}

QCoro::Task<void> main(QStringList args) {
    initialiseBindings();
    g_args = args;
    QObject::connect(QCoreApplication::instance(), &QCoreApplication::aboutToQuit,
                     QCoreApplication::instance(), &quit);
    co_await DeepLinkHelper::instance()->initialize(args);
    runRoot();
    co_return;
}

} // namespace kavorind

extern "C" void kavorind_app_start(int argc, const char* const* argv, const KavorindHost* host) {
    if (host)
        g_host = *host;
    QStringList args;
    for (int i = 0; i < argc; ++i)
        args << QString::fromUtf8(argv[i]);
    auto task = kavorind::main(args);
    Q_UNUSED(task);
}
