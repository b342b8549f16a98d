// kavorind-service: the local service as a program, for local runs of the application.
//
//   kavorind-service [--port N] [--fixtures DIR]... [--demo-account]
//
// Prints "kavorind-service: listening on <base URL>" once it accepts connections (with --port 0,
// the default, on a free port), then serves until it is interrupted.
#include "fake_service.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QSocketNotifier>
#include <QTextStream>

#include <csignal>
#include <cstdio>
#include <unistd.h>

namespace {

int g_signalPipe[2] = {-1, -1};

void onSignal(int) {
    const char c = 1;
    [[maybe_unused]] const auto n = ::write(g_signalPipe[1], &c, 1);
}

} // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    QCoreApplication::setApplicationName(QStringLiteral("kavorind-service"));

    QCommandLineParser parser;
    parser.setApplicationDescription(QStringLiteral("The local KAVOrind service on 127.0.0.1."));
    parser.addHelpOption();
    const QCommandLineOption portOption(QStringLiteral("port"),
                                        QStringLiteral("Port to listen on (0: a free one)."),
                                        QStringLiteral("N"), QStringLiteral("0"));
    const QCommandLineOption fixturesOption(
        QStringLiteral("fixtures"), QStringLiteral("Folder of regulation JSON files (repeatable)."),
        QStringLiteral("DIR"));
    const QCommandLineOption demoOption(
        QStringLiteral("demo-account"),
        QStringLiteral("Create the demo account (demo / demo@kavorind.local, password demo1234)."));
    parser.addOption(portOption);
    parser.addOption(fixturesOption);
    parser.addOption(demoOption);
    parser.process(app);

    bool ok = false;
    const uint port = parser.value(portOption).toUInt(&ok);
    if (!ok || port > 65535) {
        std::fprintf(stderr, "kavorind-service: --port needs a number from 0 to 65535\n");
        return 2;
    }

    fake_service::FakeService service({parser.values(fixturesOption), quint16(port), false});
    for (const QString& problem : service.fixtureProblems())
        std::fprintf(stderr, "kavorind-service: skipped %s\n", qPrintable(problem));
    if (!service.isListening()) {
        std::fprintf(stderr, "kavorind-service: cannot listen on 127.0.0.1:%u\n", port);
        return 1;
    }
    if (parser.isSet(demoOption)) {
        service.createAccount(QStringLiteral("demo"), QStringLiteral("demo@kavorind.local"),
                              QStringLiteral("demo1234"), QStringLiteral("Pengguna Demo"));
        service.addRequest(QStringLiteral("demo"),
                           QStringLiteral("Peraturan Pemerintah Nomor 9 Tahun 2020"),
                           QStringLiteral("selesai"));
    }
    std::printf("kavorind-service: %d regulations\n", service.regulationCount());
    std::printf("kavorind-service: listening on %s\n", qPrintable(service.baseUrl()));
    std::fflush(stdout);

    // SIGINT and SIGTERM end the event loop, so that the service stops cleanly.
    if (::pipe(g_signalPipe) == 0) {
        auto* notifier = new QSocketNotifier(g_signalPipe[0], QSocketNotifier::Read, &app);
        QObject::connect(notifier, &QSocketNotifier::activated, &app, &QCoreApplication::quit);
        std::signal(SIGINT, onSignal);
        std::signal(SIGTERM, onSignal);
    }
    return app.exec();
}
