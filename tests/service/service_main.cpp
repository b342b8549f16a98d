// kavorind-service: the local service as a program, for local runs of the application.
//
//   kavorind-service [--port N] [--fixtures DIR]... [--demo-account] [--control]
//
// Prints "kavorind-service: listening on <base URL>" once it accepts connections (with --port 0,
// the default, on a free port), then serves until it is interrupted. With --control it keeps
// every request and takes commands on standard input, one JSON object a line, answering each
// with one JSON line on standard output (see service_control.h); the end of standard input ends
// it.
#include "fake_service.h"
#include "service_control.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QSocketNotifier>
#include <QTextStream>

#include <csignal>
#include <cstdio>
#include <memory>
#include <string>
#include <unistd.h>

namespace {

int g_signalPipe[2] = {-1, -1};

void onSignal(int) {
    const char c = 1;
    [[maybe_unused]] const auto n = ::write(g_signalPipe[1], &c, 1);
}

// Answers every whole command line that standard input holds; false at its end.
bool answerCommands(fake_service::FakeService& service, QByteArray& pending) {
    char chunk[65536];
    const ssize_t n = ::read(STDIN_FILENO, chunk, sizeof chunk);
    if (n <= 0)
        return false;
    pending.append(chunk, n);
    for (qsizetype end = pending.indexOf('\n'); end >= 0; end = pending.indexOf('\n')) {
        const QByteArray line = pending.left(end);
        pending.remove(0, end + 1);
        boost::json::object answer;
        boost::system::error_code error;
        const boost::json::value command =
            boost::json::parse(boost::json::string_view(line.constData(), line.size()), error);
        if (error || !command.is_object())
            answer = {{"ok", false}, {"error", "a command is one JSON object"}};
        else
            answer = fake_service::runControl(service, command.as_object());
        const std::string out = boost::json::serialize(answer) + '\n';
        std::fwrite(out.data(), 1, out.size(), stdout);
        std::fflush(stdout);
    }
    return true;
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
    const QCommandLineOption controlOption(
        QStringLiteral("control"),
        QStringLiteral("Take commands on standard input (one JSON object a line)."));
    parser.addOption(demoOption);
    parser.addOption(controlOption);
    parser.process(app);

    bool ok = false;
    const uint port = parser.value(portOption).toUInt(&ok);
    if (!ok || port > 65535) {
        std::fprintf(stderr, "kavorind-service: --port needs a number from 0 to 65535\n");
        return 2;
    }

    const bool control = parser.isSet(controlOption);
    fake_service::FakeService service({parser.values(fixturesOption), quint16(port), control});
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
    if (control) {
        auto* input = new QSocketNotifier(STDIN_FILENO, QSocketNotifier::Read, &app);
        auto pending = std::make_shared<QByteArray>();
        QObject::connect(input, &QSocketNotifier::activated, &app, [&service, &app, pending] {
            if (!answerCommands(service, *pending))
                app.quit();
        });
    }
    return app.exec();
}
