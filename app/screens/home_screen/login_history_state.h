#pragma once

#include <QCoro/QCoroTask>
#include <QObject>
#include <QQmlEngine>
#include <QQmlParserStatus>
#include <QString>
#include <QVariantList>

class AuthProvider;

// The login-history dialog of the home screen: waiting, then either the error of a failed read
// or the entries in the order received, each a map with "device" (the entry's "deviceInfo", or
// "Unknown Device") and "time" (see timeText).
class LoginHistoryState : public QObject, public QQmlParserStatus {
    Q_OBJECT
    Q_INTERFACES(QQmlParserStatus)
    QML_ELEMENT
    Q_PROPERTY(Status status READ status NOTIFY statusChanged)
    Q_PROPERTY(QString errorText READ errorText NOTIFY errorTextChanged)
    Q_PROPERTY(QVariantList entries READ entries NOTIFY entriesChanged)
public:
    enum class Status { Loading, Failed, Loaded };
    Q_ENUM(Status)

    // The dialog's QML: the state takes the application's account holder handed to its engine
    // when QML begins to build it (classBegin).
    explicit LoginHistoryState(QObject* parent = nullptr);
    // On the given one (tests).
    explicit LoginHistoryState(AuthProvider* auth, QObject* parent = nullptr);

    Status status() const { return status_; }
    // "Gagal memuat log: <error>" after a failed read.
    QString errorText() const { return errorText_; }
    QVariantList entries() const { return entries_; }

    // The dialog opened: load(), not awaited.
    Q_INVOKABLE void start();
    // Reads AuthProvider::getMyLoginLogs (which answers an empty list on a failed request).
    QCoro::Task<void> load();

    // The time of an entry: its "timestamp" read as an ISO-8601 date-time, in local time, as
    // "d/M/yyyy HH:mm" (5/3/2025 09:07); a text that is not a date-time as it is.
    static QString timeText(const QString& timestamp);

signals:
    void statusChanged();
    void errorTextChanged();
    void entriesChanged();

protected:
    // QML's: the application's services handed to its engine.
    void classBegin() override;
    void componentComplete() override {}

private:
    AuthProvider* auth_ = nullptr;
    Status status_ = Status::Loading;
    QString errorText_;
    QVariantList entries_;
    bool started_ = false;
};
