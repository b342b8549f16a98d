#pragma once

#include "providers/account_result.h"

#include <QCoro/QCoroTask>
#include <QObject>
#include <QPointer>
#include <QQmlEngine>
#include <QQmlParserStatus>
#include <QString>
#include <QStringList>

#include <coroutine>
#include <memory>
#include <optional>

class AnnotationsProvider;
class AuthProvider;
class FoldersProvider;
class Messenger;
class PageNavigation;
class SecureStore;
class SettingsProvider;

// The state of the sign-in and registration screen ("/auth", "/login", "/register"): one form in
// two modes (sign-in: identifier and password; registration: full name, user name, company,
// phone, e-mail and password), its checks, the remembered identifier ("remember_identifier" in
// the secure store), the confirmation of a sign-in that takes over a session on another device,
// and the forgotten-password and temporary-password dialogs. After a successful sign-in or
// registration it starts the merge of the bookmarks and notes with the service and closes the
// screen.
//
// Work that is awaited belongs to the application's holders: an answer that comes after the
// screen closed changes nothing here (no message, no navigation).
class AuthScreenState : public QObject, public QQmlParserStatus {
    Q_OBJECT
    Q_INTERFACES(QQmlParserStatus)
    QML_ELEMENT
    Q_PROPERTY(bool isRegisterMode READ isRegisterMode NOTIFY modeChanged)
    Q_PROPERTY(bool obscurePassword READ obscurePassword NOTIFY obscurePasswordChanged)
    Q_PROPERTY(bool isLoading READ isLoading NOTIFY loadingChanged)
    Q_PROPERTY(bool rememberMe READ rememberMe WRITE setRememberMe NOTIFY rememberMeChanged)
    // Each field notifies alone: typing in one wakes only its own binding.
    Q_PROPERTY(QString fullName READ fullName WRITE setFullName NOTIFY fullNameChanged)
    Q_PROPERTY(QString username READ username WRITE setUsername NOTIFY usernameChanged)
    Q_PROPERTY(QString company READ company WRITE setCompany NOTIFY companyChanged)
    Q_PROPERTY(QString phone READ phone WRITE setPhone NOTIFY phoneChanged)
    Q_PROPERTY(QString identifier READ identifier WRITE setIdentifier NOTIFY identifierChanged)
    Q_PROPERTY(QString password READ password WRITE setPassword NOTIFY passwordChanged)
    // The messages under the fields from the last validation (empty: none); they change together.
    Q_PROPERTY(QString fullNameError READ fullNameError NOTIFY fieldErrorsChanged)
    Q_PROPERTY(QString usernameError READ usernameError NOTIFY fieldErrorsChanged)
    Q_PROPERTY(QString companyError READ companyError NOTIFY fieldErrorsChanged)
    Q_PROPERTY(QString phoneError READ phoneError NOTIFY fieldErrorsChanged)
    Q_PROPERTY(QString identifierError READ identifierError NOTIFY fieldErrorsChanged)
    Q_PROPERTY(QString passwordError READ passwordError NOTIFY fieldErrorsChanged)
public:
    struct Dependencies {
        AuthProvider* auth = nullptr;
        SettingsProvider* settings = nullptr;
        AnnotationsProvider* annotations = nullptr;
        // Merged first after a sign-in, so that notes and bookmarks find their folders.
        FoldersProvider* folders = nullptr;
        SecureStore* store = nullptr;
        Messenger* messenger = nullptr;
        // The screen pops itself from it.
        PageNavigation* navigation = nullptr;
        QStringList disposableEmailDomains;
    };

    // The screen's QML: the state takes the application's holders, store, messages and
    // navigation handed to its engine when QML begins to build it (classBegin).
    explicit AuthScreenState(QObject* parent = nullptr);
    // On the given ones (tests); start() begins the work.
    explicit AuthScreenState(Dependencies dependencies, QObject* parent = nullptr);
    ~AuthScreenState() override;

    // The start of the screen: loads the remembered identifier, not awaited. Runs once (QML starts
    // it when the screen's component is complete).
    void start();

    bool isRegisterMode() const { return isRegisterMode_; }
    bool obscurePassword() const { return obscurePassword_; }
    bool isLoading() const { return isLoading_; }
    bool rememberMe() const { return rememberMe_; }
    QString fullName() const { return fullName_; }
    QString username() const { return username_; }
    QString company() const { return company_; }
    QString phone() const { return phone_; }
    QString identifier() const { return identifier_; }
    QString password() const { return password_; }
    QString fullNameError() const { return errors_.fullName; }
    QString usernameError() const { return errors_.username; }
    QString companyError() const { return errors_.company; }
    QString phoneError() const { return errors_.phone; }
    QString identifierError() const { return errors_.identifier; }
    QString passwordError() const { return errors_.password; }

    void setRememberMe(bool remember);
    void setFullName(const QString& text);
    void setUsername(const QString& text);
    void setCompany(const QString& text);
    void setPhone(const QString& text);
    void setIdentifier(const QString& text);
    void setPassword(const QString& text);

    // The eye button of the password field.
    Q_INVOKABLE void togglePasswordVisibility();
    // The words "Ingat Saya".
    Q_INVOKABLE void toggleRememberMe();
    // The mode link: flips the mode and resets the form (its messages disappear; the texts stay).
    // Nothing happens while a submit runs.
    Q_INVOKABLE void toggleMode();

    // Checks the fields of the current mode together; true when all pass. The messages show
    // under their fields.
    Q_INVOKABLE bool validate();
    // Removes the messages under the fields.
    Q_INVOKABLE void resetForm();

    // The main button: starts submit() unless one runs.
    Q_INVOKABLE void startSubmit();
    QCoro::Task<void> submit();
    QCoro::Task<void> loadRememberedIdentifier();

    // The "Lupa Password?" link: asks the view to open the reset dialog (forgotPasswordRequested).
    Q_INVOKABLE void showForgotPasswordDialog();
    // Asks the view to open the dialog that shows the temporary password.
    Q_INVOKABLE void showTempPasswordDialog(const QString& tempPassword);

    // The answer of the confirmation dialog of a session on another device: true for "Ya, Masuk",
    // false for "Batal" or a tap outside. Only the first answer to a question counts.
    Q_INVOKABLE void answerForcedLogin(bool yes);
    bool isAskingForcedLogin() const { return pendingAnswer_ != nullptr; }

    // The store entry of the remembered identifier.
    static QString rememberKey() { return QStringLiteral("remember_identifier"); }
    static QString confirmationText(const QString& message);

signals:
    void modeChanged();
    void obscurePasswordChanged();
    void loadingChanged();
    void rememberMeChanged();
    void fullNameChanged();
    void usernameChanged();
    void companyChanged();
    void phoneChanged();
    void identifierChanged();
    void passwordChanged();
    void fieldErrorsChanged();
    // The view opens the confirmation dialog with this text and answers through
    // answerForcedLogin.
    void forcedLoginConfirmationRequested(const QString& text);
    void forgotPasswordRequested();
    void tempPasswordRequested(const QString& tempPassword);

protected:
    // QML's: the application's services handed to its engine.
    void classBegin() override;
    void componentComplete() override { start(); }

private:
    // One question to the user, answered once; the waiting submit resumes from the event loop.
    struct PendingAnswer {
        std::optional<bool> answer;
        std::coroutine_handle<> waiter;
    };
    class AnswerAwaiter;
    AnswerAwaiter askForcedLogin(const QString& message);
    static void deliver(std::shared_ptr<PendingAnswer> pending, bool yes);

    struct FieldErrors {
        QString fullName;
        QString username;
        QString company;
        QString phone;
        QString identifier;
        QString password;
        bool operator==(const FieldErrors&) const = default;
    };
    // Shows these messages; notifies only when they differ from the ones shown.
    void setErrors(FieldErrors errors);

    Dependencies deps_;
    bool started_ = false;
    bool isRegisterMode_ = false;
    bool obscurePassword_ = true;
    bool isLoading_ = false;
    bool rememberMe_ = false;
    QString fullName_;
    QString username_;
    QString company_;
    QString phone_;
    QString identifier_;
    QString password_;
    FieldErrors errors_;
    std::shared_ptr<PendingAnswer> pendingAnswer_;
};
