#include "main.h"

#include "app_entry.h"
#include "application.h"
#include "graphics_warmup.h"
#include "links/deep_link_helper.h"
#include "links/instance_owner.h"
#include "links/single_instance.h"
#include "platform/heap_tuning.h"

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
    Application::RootCallbacks callbacks;
    callbacks.ready = [host](QWindow* window) {
        if (host.rootWindowReady)
            host.rootWindowReady(host.context, window);
    };
    callbacks.failed = [host](const QString& message) {
        if (host.startFailed)
            host.startFailed(host.context, message.toUtf8().constData());
    };

    // Before anything of the application is built: a program that already runs for this data
    // folder takes the start over, and this one ends.
    Application::Options options = Application::Options::fromEnvironment();
    const InstanceRequest request{DeepLinkHelper::linkArgument(args)};
    // Named: g++ 12 destroys an aggregate temporary of a co_await expression twice.
    QCoro::Task<single_instance::Claim> claiming = single_instance::claim(options.dataDir, request);
    single_instance::Claim claim = co_await std::move(claiming);
    switch (claim.outcome) {
    case single_instance::Claim::Outcome::HandedOver:
        QMetaObject::invokeMethod(
            QCoreApplication::instance(),
            [host] {
                if (host.finished)
                    host.finished(host.context, 0);
                else
                    QCoreApplication::exit(0);
            },
            Qt::QueuedConnection);
        co_return;
    case single_instance::Claim::Outcome::Failed:
        callbacks.failed(claim.failure);
        co_return;
    case single_instance::Claim::Outcome::Owner:
        break;
    }
    // This start goes on: its window's graphics driver loads while the rest is made.
    graphics_warmup::start();

    // A child of the toolkit's application object: it outlives the event loop, and its quit
    // handler takes the user interface down while the toolkit still stands.
    auto* application =
        new Application(std::move(options), std::move(claim.owner), QCoreApplication::instance());
    QObject::connect(QCoreApplication::instance(), &QCoreApplication::aboutToQuit, application,
                     &Application::quit);
    co_await application->start(std::move(args), std::move(callbacks));
}

} // namespace kavorind

extern "C" void kavorind_app_start(int argc, const char* const* argv, const KavorindHost* host) {
    // Before the start's first worker thread makes its heap.
    heap_tuning::apply();
    QStringList args;
    for (int i = 0; i < argc; ++i)
        args << QString::fromUtf8(argv[i]);
    auto task = kavorind::main(args, host ? *host : KavorindHost{});
    Q_UNUSED(task);
}
