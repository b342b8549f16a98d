// The host program: starts the toolkit with the program name alone (so arguments such as
// "-platform" that follow a link change nothing), loads the application module from the "data"
// folder beside the executable and hands it every argument after the program path.
#include "app_entry.h"
#include "host_window.h"
#include "start_failure_box.h"

#include <QDir>
#include <QGuiApplication>
#include <QLibrary>
#include <QQmlEngine>
#include <QQuickWindow>
#include <QTimer>

#include <cstdio>
#include <string>
#include <sys/stat.h>
#include <vector>

namespace {

void onRootWindowReady(void*, QObject* object) {
    auto* window = qobject_cast<QWindow*>(object);
    if (!window) {
        std::fprintf(stderr, "kavorind: the application module gave no window\n");
        QCoreApplication::exit(1);
        return;
    }
    host_window::present(window);

    // KAVORIND_SCREENSHOT=<file.png>: save a picture of the window once it has settled, then quit
    // (scripts/screenshot).
    const QString shot = qEnvironmentVariable("KAVORIND_SCREENSHOT");
    if (auto* quick = qobject_cast<QQuickWindow*>(window); quick && !shot.isEmpty()) {
        const int delay = qEnvironmentVariableIntValue("KAVORIND_SCREENSHOT_DELAY_MS");
        QTimer::singleShot(delay > 0 ? delay : 1500, quick, [quick, shot] {
            const bool saved = quick->grabWindow().save(shot);
            if (!saved)
                std::fprintf(stderr, "kavorind: could not save the screenshot %s\n",
                             qPrintable(shot));
            quick->close();
            QCoreApplication::exit(saved ? 0 : 1);
        });
    }
}

void onStartFailed(void*, const char* message) {
    std::fprintf(stderr, "kavorind: the application could not start: %s\n", message);
    std::fflush(stderr);
    // Who started the program from a link sees no terminal: the reason shows in a window too,
    // and the program ends once it is closed.
    QGuiApplication::setQuitOnLastWindowClosed(false);
    auto* engine = new QQmlEngine(QCoreApplication::instance());
    const auto end = [] {
        QCoreApplication::exit(1);
    };
    if (!start_failure_box::show(*engine, QString::fromUtf8(message), end)) {
        std::fprintf(stderr, "kavorind: the window of the failure could not be shown\n");
        end();
    }
}

} // namespace

int main(int argc, char** argv) {
    // Nothing this program writes, the toolkit's caches included, is writable by other users,
    // whatever the umask it was started with (a stricter one stays as it is).
    const mode_t mask = ::umask(0);
    ::umask(mask | S_IWGRP | S_IWOTH);

    int toolkitArgc = 1;
    char* toolkitArgv[] = {argv[0], nullptr};
    QGuiApplication app(toolkitArgc, toolkitArgv);

    // The folder of the executable, not the working directory: a link can start us from anywhere.
    const QString modulePath =
        QDir(QCoreApplication::applicationDirPath()).filePath(QStringLiteral("data/libapp.so"));
    QLibrary module(modulePath);
    if (!module.load()) {
        std::fprintf(stderr, "kavorind: cannot load the application module %s: %s\n",
                     qPrintable(modulePath), qPrintable(module.errorString()));
        return 1;
    }
    using StartFn = void (*)(int, const char* const*, const KavorindHost*);
    auto start = reinterpret_cast<StartFn>(module.resolve("kavorind_app_start"));
    if (!start) {
        std::fprintf(stderr, "kavorind: the application module %s has no entry point\n",
                     qPrintable(modulePath));
        return 1;
    }

    std::vector<const char*> args;
    for (int i = 1; i < argc; ++i)
        args.push_back(argv[i]);
    KavorindHost host{&onRootWindowReady, &onStartFailed, nullptr, nullptr};
    start(int(args.size()), args.data(), &host);
    return app.exec();
}
