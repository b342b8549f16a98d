#pragma once

#include <QCoro/QCoroTask>
#include <QObject>
#include <QQmlEngine>
#include <QQmlParserStatus>
#include <QString>

class AuthProvider;
class Messenger;

// The state of the forgotten-password dialog of the sign-in screen: its e-mail field, the
// field's check and the busy flag. It is created when the dialog opens and dropped when it
// closes; an answer that comes after the dialog was closed shows nothing.
class ForgotPasswordState : public QObject, public QQmlParserStatus {
    Q_OBJECT
    Q_INTERFACES(QQmlParserStatus)
    QML_ELEMENT
    // The shape of the request form's (one field, its message, a busy flag), but what follows the
    // answer differs: a closed dialog shows nothing, a success hands on the temporary password.
    Q_PROPERTY(QString email READ email WRITE setEmail NOTIFY emailChanged)
    Q_PROPERTY(QString emailError READ emailError NOTIFY emailErrorChanged)
    Q_PROPERTY(bool isLoading READ isLoading NOTIFY loadingChanged)
public:
    struct Dependencies {
        AuthProvider* auth = nullptr;
        Messenger* messenger = nullptr;
    };

    // The dialog's QML: the state takes the application's account holder and messages handed to
    // its engine when QML begins to build it (classBegin).
    explicit ForgotPasswordState(QObject* parent = nullptr);
    // On the given ones (tests).
    explicit ForgotPasswordState(Dependencies dependencies, QObject* parent = nullptr);
    ~ForgotPasswordState() override;

    QString email() const { return email_; }
    QString emailError() const { return emailError_; }
    bool isLoading() const { return isLoading_; }
    void setEmail(const QString& text);

    // Checks the e-mail field; true when it passes. The message shows under the field.
    Q_INVOKABLE bool validate();
    // "Reset": starts reset() unless one runs.
    Q_INVOKABLE void startReset();
    QCoro::Task<void> reset();
    // The dialog closed (a button or a tap outside): later answers show nothing.
    Q_INVOKABLE void dialogClosed() { open_ = false; }
    bool isOpen() const { return open_; }

signals:
    void emailChanged();
    void emailErrorChanged();
    void loadingChanged();
    // The reset succeeded: the dialog closes, and the temporary password, when the answer
    // carried one, is shown in a dialog of its own.
    void succeeded(const QString& tempPassword);

protected:
    // QML's: the application's services handed to its engine.
    void classBegin() override;
    void componentComplete() override {}

private:
    Dependencies deps_;
    QString email_;
    QString emailError_;
    bool isLoading_ = false;
    bool open_ = true;
};
