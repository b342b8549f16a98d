/*
 * Shared helpers for the tests: fixture files, a temporary home that the application's folder
 * variables point to, an application wrapper, a recorder that stands in for the navigator's page
 * stack, resident-memory readings, a capture of the application's log and a recorder of property
 * notifications. TempHome and TestApplication each wait up to 5 s for background work in their
 * destructors; TestApplication needs the Qt application object to still exist when it goes. Every
 * LogCapture shares one process-wide handler and one line list, guarded by a mutex and installed
 * once for any number of overlapping captures.
 */
#include "test_support.h"

#include "application.h"
#include "navigator.h"
#include "service/http_exchange.h"
#include "service/service_client.h"
#include "utils/async.h"
#include "utils/debug_log.h"

#include <QCoreApplication>
#include <QDir>
#include <QEventLoop>
#include <QFile>
#include <QMetaProperty>
#include <QMutex>
#include <QSignalSpy>
#include <QTimer>
#include <QtGlobal>

namespace test_support {

QString fixturesDir() {
    // An empty variable counts as unset, and the folder falls back to the source-tree path that
    // the build compiles in.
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
    // qFatal ends the whole test process, not just the test function, so a missing or unreadable
    // fixture stops every later test as well.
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
        async::finishDetached(std::chrono::seconds(5));
    // These are restored only after the wait above, so detached work sees this home's folders
    // until it ends or the 5 s run out.
    qputenv("KAVORIND_DATA_DIR", oldData_);
    qputenv("KAVORIND_DOCUMENTS_DIR", oldDocuments_);
}

TestApplication::TestApplication()
    : TestApplication(Application::Options::fromEnvironment()) {}

TestApplication::TestApplication(Application::Options options)
    : app_(std::make_unique<Application>(std::move(options))) {}

TestApplication::~TestApplication() {
    // Without an event loop, work that is under way stays suspended for good (and leaks).
    if (!QCoreApplication::instance())
        qFatal("TestApplication released after the Qt application object: release it first "
               "(in a Qt Quick test, in the setup's cleanupTestCase())");
    // This runs in the destructor's body, before the member app_ is destroyed.
    app_->finishBackgroundWork(std::chrono::seconds(5));
}

PageRecord::PageRecord(Navigator* navigator, QObject* parent)
    : QObject(parent)
    , navigator_(navigator) {
    // A push and a replace are recorded alike, so pushed alone cannot tell them apart; pops are
    // only counted.
    connect(navigator_, &Navigator::pushRequested, this,
            [this](const QUrl& page, const QVariantMap&) { pushed << page.toString(); });
    connect(navigator_, &Navigator::replaceRequested, this,
            [this](const QUrl& page, const QVariantMap&) { pushed << page.toString(); });
    connect(navigator_, &Navigator::pushAboveFirstRequested, this,
            [this](const QUrl& page, const QVariantMap&) {
                pushed << QStringLiteral("above first: ") + page.toString();
            });
    connect(navigator_, &Navigator::popRequested, this, [this] { ++pops; });
    attach();
}

PageRecord::~PageRecord() {
    detach();
}

void PageRecord::attach() {
    navigator_->attach(this);
    navigator_->setDepth(1);
}

void PageRecord::detach() {
    navigator_->detach(this);
}

QString TempHome::dataDir() const {
    return dir_.path() + QStringLiteral("/data");
}
QString TempHome::documentsDir() const {
    return dir_.path() + QStringLiteral("/documents");
}

void spin(int ms) {
    // A nested loop: every pending event of every object is handled during the interval, and
    // exec() returns only when the single-shot timer fires.
    QEventLoop loop;
    QTimer::singleShot(ms, &loop, &QEventLoop::quit);
    loop.exec();
}

bool hasCallsUnderWay(const service::ServiceClient& client) {
    // The client's exchanges live until the call that made them has handed its result on (they
    // go with deleteLater, which QTRY_* and QTest::qWait carry out).
    return !client.findChildren<service::HttpExchange*>().isEmpty();
}

qint64 residentBytes() {
    // This file exists only on Linux; elsewhere the result is 0.
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly))
        return 0;
    for (const QByteArray& line : status.readAll().split('\n'))
        if (line.startsWith("VmRSS:"))
            return line.mid(6).trimmed().split(' ').first().toLongLong() * 1024;
    return 0;
}

ResidentPeak::ResidentPeak()
    : start_(residentBytes())
    , peak_(start_) {
    auto* timer = new QTimer(this);
    QObject::connect(timer, &QTimer::timeout, this, [this] { sample(); });
    // Samples are taken every 2 ms only while the event loop turns, so a peak reached and left
    // during blocking code is missed unless sample() is called.
    timer->start(2);
}

void ResidentPeak::sample() {
    peak_ = std::max(peak_, residentBytes());
}

namespace {

// Shared by every LogCapture; the mutex is needed because Qt may call the message handler from any
// thread.
QMutex g_mutex;
QStringList g_lines;
int g_captures = 0;
QtMessageHandler g_previous = nullptr;

// Captured or not, each message still goes on to the previous handler, so the usual output stays.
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
    // Only the first of several overlapping captures clears the lines and installs the handler;
    // later ones see what is already collected.
    if (g_captures++ == 0) {
        g_lines.clear();
        g_previous = qInstallMessageHandler(handler);
    }
}

LogCapture::~LogCapture() {
    QMutexLocker lock(&g_mutex);
    // Only the last capture to go restores the handler that was in place before the first,
    // whatever order they end in.
    if (--g_captures == 0)
        qInstallMessageHandler(g_previous);
}

QStringList LogCapture::lines() const {
    QMutexLocker lock(&g_mutex);
    return g_lines;
}

void LogCapture::clear() {
    QMutexLocker lock(&g_mutex);
    // The list is shared, so this clears it for every capture that is alive.
    g_lines.clear();
}

Notifications::Notifications(QObject* object) {
    const QMetaObject* type = object->metaObject();
    QList<int> seen;
    // Starting at propertyOffset takes only the properties declared in the object's own class, not
    // those of its base classes.
    for (int i = type->propertyOffset(); i < type->propertyCount(); ++i) {
        const QMetaProperty property = type->property(i);
        // Properties that share a notify signal get one spy, so each emission is counted once.
        if (!property.hasNotifySignal() || seen.contains(property.notifySignalIndex()))
            continue;
        seen << property.notifySignalIndex();
        spies_.push_back(std::make_unique<QSignalSpy>(object, property.notifySignal()));
    }
    if (spies_.empty())
        qFatal("%s has no notified properties", type->className());
}

Notifications::~Notifications() = default;

QStringList Notifications::fired() const {
    QStringList names;
    for (const auto& spy : spies_)
        if (!spy->isEmpty())
            names << QString::fromLatin1(spy->signal()).section(QLatin1Char('('), 0, 0);
    names.sort();
    return names;
}

qsizetype Notifications::count() const {
    qsizetype n = 0;
    // This counts emissions, so one signal that fires twice adds 2, while fired() lists it once.
    for (const auto& spy : spies_)
        n += spy->size();
    return n;
}

void Notifications::clear() {
    for (const auto& spy : spies_)
        spy->clear();
}

} // namespace test_support
