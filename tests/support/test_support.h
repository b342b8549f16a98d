#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>

#include <QCoro/QCoroTask>

#include <exception>
#include <memory>
#include <optional>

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

// Collects the lines of the application's debug log while it lives.
class LogCapture {
public:
    LogCapture();
    ~LogCapture();
    QStringList lines() const;
    bool contains(const QString& line) const { return lines().contains(line); }
    void clear();
};

// Runs the event loop for ms milliseconds. Only to show that nothing more happens meanwhile: what
// must have happened is waited for on its condition (QTRY_*, a signal spy).
void spin(int ms);

// Whether a call of the client has not ended yet: its answer (or its failure) has not come, or
// what awaited it has not run on. Once false, a late answer has reached whoever asked for it.
bool hasCallsUnderWay(const service::ServiceClient& client);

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
