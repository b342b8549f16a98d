#include "test_support.h"

#include "main.h"
#include "service/service_client.h"
#include "utils/debug_log.h"

#include <QCoreApplication>
#include <QDir>
#include <QEventLoop>
#include <QFile>
#include <QMutex>
#include <QNetworkReply>
#include <QTimer>
#include <QtGlobal>

namespace test_support {

QString fixturesDir() {
    const QString fromEnv = qEnvironmentVariable("KAVORIND_FIXTURES_DIR");
    if (!fromEnv.isEmpty())
        return fromEnv;
    return QStringLiteral(KAVORIND_SOURCE_FIXTURES_DIR);
}

QString fixturePath(const QString& name) {
    return QDir(fixturesDir()).filePath(name);
}

QByteArray readFixture(const QString& name) {
    QFile f(fixturePath(name));
    if (!f.open(QIODevice::ReadOnly))
        qFatal("missing fixture %s", qPrintable(name));
    return f.readAll();
}

TempHome::TempHome()
    : oldData_(qgetenv("KAVORIND_DATA_DIR"))
    , oldDocuments_(qgetenv("KAVORIND_DOCUMENTS_DIR")) {
    QDir(dir_.path()).mkpath(QStringLiteral("data"));
    QDir(dir_.path()).mkpath(QStringLiteral("documents"));
    qputenv("KAVORIND_DATA_DIR", dataDir().toUtf8());
    qputenv("KAVORIND_DOCUMENTS_DIR", documentsDir().toUtf8());
}

TempHome::~TempHome() {
    // Background work must not end in another home, nor be suspended half-way when the test
    // process ends.
    if (QCoreApplication::instance())
        kavorind::finishBackgroundWork(std::chrono::seconds(5));
    qputenv("KAVORIND_DATA_DIR", oldData_);
    qputenv("KAVORIND_DOCUMENTS_DIR", oldDocuments_);
}

QString TempHome::dataDir() const {
    return dir_.path() + QStringLiteral("/data");
}
QString TempHome::documentsDir() const {
    return dir_.path() + QStringLiteral("/documents");
}

void spin(int ms) {
    QEventLoop loop;
    QTimer::singleShot(ms, &loop, &QEventLoop::quit);
    loop.exec();
}

bool hasCallsUnderWay(const service::ServiceClient& client) {
    // The client's replies live until the call that made them has handed its result on (they go
    // with deleteLater, which QTRY_* and QTest::qWait carry out).
    return !client.findChildren<QNetworkReply*>().isEmpty();
}

namespace {

QMutex g_mutex;
QStringList g_lines;
int g_captures = 0;
QtMessageHandler g_previous = nullptr;

void handler(QtMsgType type, const QMessageLogContext& context, const QString& message) {
    // Every area of the application's log: "kavorind.<area>".
    const QByteArray prefix = QByteArray(debug_log::kCategoryPrefix) + '.';
    if (context.category && QByteArray(context.category).startsWith(prefix)) {
        QMutexLocker lock(&g_mutex);
        g_lines << message;
    }
    if (g_previous)
        g_previous(type, context, message);
}

} // namespace

LogCapture::LogCapture() {
    QMutexLocker lock(&g_mutex);
    if (g_captures++ == 0) {
        g_lines.clear();
        g_previous = qInstallMessageHandler(handler);
    }
}

LogCapture::~LogCapture() {
    QMutexLocker lock(&g_mutex);
    if (--g_captures == 0)
        qInstallMessageHandler(g_previous);
}

QStringList LogCapture::lines() const {
    QMutexLocker lock(&g_mutex);
    return g_lines;
}

void LogCapture::clear() {
    QMutexLocker lock(&g_mutex);
    g_lines.clear();
}

} // namespace test_support
