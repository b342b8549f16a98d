#include "main.h"

#include "app_entry.h"
#include "utils/debug_log.h"
#include "utils/deep_link_helper.h"

#include <QCoreApplication>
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

} // namespace

namespace kavorind {

const QStringList& startupArguments() {
    return g_args;
}

QQmlApplicationEngine* engine() {
    return g_engine;
}

QCoro::Task<void> main(QStringList args) {
    initialiseBindings();
    g_args = args;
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
