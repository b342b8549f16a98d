#pragma once

#include "application.h"

#include <QByteArray>
#include <QObject>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>

#include <QCoro/QCoroTask>

#include <exception>
#include <memory>
#include <optional>
#include <vector>

class Navigator;
class QQmlEngine;
class QSignalSpy;

namespace service {
class ServiceClient;
}

namespace test_support {

// The folder of the test fixtures (tests/fixtures).
QString fixturesDir();
QString fixturePath(const QString& name);
QByteArray readFixture(const QString& name);

// A fresh per-test home: a temporary folder that KAVORIND_DATA_DIR and KAVORIND_DOCUMENTS_DIR
// point to while the object lives. Background work gets up to 5 s to end before the home goes,
// as at the application's quit.
class TempHome {
public:
    TempHome();
    ~TempHome();
    QString path() const { return dir_.path(); }
    QString dataDir() const;
    QString documentsDir() const;

private:
    QTemporaryDir dir_;
    QByteArray oldData_;
    QByteArray oldDocuments_;
};

// The application object of a test: on the folders of the current home (TempHome) and the
// service address of the environment (KAVORIND_API_BASE_URL), as the program would be. Its
// background work gets up to 5 s to end before it goes.
class TestApplication {
public:
    TestApplication();
    // With options of the test's own (Application::Options::fromEnvironment() changed).
    explicit TestApplication(Application::Options options);
    ~TestApplication();
    TestApplication(const TestApplication&) = delete;
    TestApplication& operator=(const TestApplication&) = delete;

    Application& operator*() const { return *app_; }
    Application* operator->() const { return app_.get(); }
    Application* get() const { return app_.get(); }

private:
    std::unique_ptr<Application> app_;
};

// Stands in for the root's stack of pages: while attached to a navigator it records every page the
// navigator is asked to push or replace ("above first: " before a page pushed above the first
// one) and stays one page deep. Attached from the start.
class PageRecord : public QObject {
    Q_OBJECT
public:
    explicit PageRecord(Navigator* navigator, QObject* parent = nullptr);
    ~PageRecord() override;
    void attach();
    void detach();

    QStringList pushed;
    int pops = 0;

private:
    Navigator* navigator_;
};

// Collects the lines of the application's debug log while it lives.
class LogCapture {
public:
    LogCapture();
    ~LogCapture();
    QStringList lines() const;
    bool contains(const QString& line) const { return lines().contains(line); }
    void clear();
};

// Records which change signals of an object's properties fire while it lives (a property that
// notifies through a shared signal counts under that signal's name).
class Notifications {
public:
    explicit Notifications(QObject* object);
    ~Notifications();
    // The names of the signals that fired since the start or the last clear(), each once, sorted.
    QStringList fired() const;
    // How many notifications came, all signals together.
    qsizetype count() const;
    void clear();

private:
    std::vector<std::unique_ptr<QSignalSpy>> spies_;
};

// Runs the event loop for ms milliseconds. Only to show that nothing more happens meanwhile: what
// must have happened is waited for on its condition (QTRY_*, a signal spy).
void spin(int ms);

// Whether a call of the client has not ended yet: its answer (or its failure) has not come, or
// what awaited it has not run on. Once false, a late answer has reached whoever asked for it.
bool hasCallsUnderWay(const service::ServiceClient& client);

// The resident memory of this process, from /proc (0 where there is none).
qint64 residentBytes();

// The most resident memory seen while it lives, sampled every few milliseconds as the event loop
// turns (and at each sample() call).
class ResidentPeak : public QObject {
public:
    ResidentPeak();
    qint64 start() const { return start_; }
    qint64 peak() const { return peak_; }
    // How far above the start it went, in MiB.
    qint64 growthMiB() const { return (peak_ - start_) / (1024 * 1024); }
    void sample();

private:
    qint64 start_;
    qint64 peak_;
};

namespace detail {
inline QCoro::Task<std::optional<QString>> catching(QCoro::Task<void> task) {
    try {
        co_await std::move(task);
    } catch (const std::exception& e) {
        co_return QString::fromUtf8(e.what());
    }
    co_return std::nullopt;
}
} // namespace detail

// Awaits task in a test slot; the text of the exception it threw, nullopt when it succeeded.
// (QCoro::waitFor on a task that throws never returns.)
inline std::optional<QString> failureOf(QCoro::Task<void> task) {
    return QCoro::waitFor(detail::catching(std::move(task)));
}

} // namespace test_support
