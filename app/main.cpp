#include "main.h"

#include "app_entry.h"
#include "application.h"

#include <QCoreApplication>
#include <QFontDatabase>
#include <QGuiApplication>
#include <QQuickStyle>
#include <QWindow>

namespace {

void initialiseBindings() {
    QCoreApplication::setOrganizationName(QStringLiteral("KAVOrind"));
    QCoreApplication::setApplicationName(QStringLiteral("KAVOrind"));
    QGuiApplication::setApplicationDisplayName(
        QStringLiteral("KAVOrind Offline Regulation Reader"));
    QQuickStyle::setStyle(QStringLiteral("Material"));
    QFontDatabase::addApplicationFont(QStringLiteral(":/fonts/MaterialIcons-Regular.ttf"));
}

} // namespace

namespace kavorind {

QCoro::Task<void> main(QStringList args, KavorindHost host) {
    initialiseBindings();
    // A child of the toolkit's application object: it outlives the event loop, and its quit
    // handler takes the user interface down while the toolkit still stands.
    auto* application =
        new Application(Application::Options::fromEnvironment(), QCoreApplication::instance());
    QObject::connect(QCoreApplication::instance(), &QCoreApplication::aboutToQuit, application,
                     &Application::quit);
    Application::RootCallbacks callbacks;
    callbacks.ready = [host](QWindow* window) {
        if (host.rootWindowReady)
            host.rootWindowReady(host.context, window);
    };
    callbacks.failed = [host](const QString& message) {
        if (host.startFailed)
            host.startFailed(host.context, message.toUtf8().constData());
    };
    co_await application->start(std::move(args), std::move(callbacks));
}

} // namespace kavorind

extern "C" void kavorind_app_start(int argc, const char* const* argv, const KavorindHost* host) {
    QStringList args;
    for (int i = 0; i < argc; ++i)
        args << QString::fromUtf8(argv[i]);
    auto task = kavorind::main(args, host ? *host : KavorindHost{});
    Q_UNUSED(task);
}
