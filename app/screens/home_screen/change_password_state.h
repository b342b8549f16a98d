#pragma once

#include <QCoro/QCoroTask>
#include <QObject>
#include <QPointer>
#include <QQmlEngine>
#include <QQmlParserStatus>
#include <QString>

class AuthProvider;
class Messenger;

// The password-change dialog of the home screen, for one opening: the two fields as typed, their
// messages (set only when "Simpan" is pressed), and isChangingPassword while the request runs.
// Both passwords are sent trimmed, as sign-in sends the password, so that the new password is the
// one sign-in presents; the checks count what is sent.
// On success the dialog is asked to close and "Password berhasil diubah." shows on green; on
// failure the result's message (or "Gagal mengubah password") shows on red and the fields stay
// for a retry. Once the dialog is dismissed (dismiss()), a late result changes nothing.
class ChangePasswordState : public QObject, public QQmlParserStatus {
    Q_OBJECT
    Q_INTERFACES(QQmlParserStatus)
    QML_ELEMENT
    Q_PROPERTY(QString currentPassword READ currentPassword WRITE setCurrentPassword NOTIFY
                   currentPasswordChanged)
    Q_PROPERTY(QString newPassword READ newPassword WRITE setNewPassword NOTIFY newPasswordChanged)
    // The two fields' messages, set together by validate().
    Q_PROPERTY(QString currentPasswordError READ currentPasswordError NOTIFY errorsChanged)
    Q_PROPERTY(QString newPasswordError READ newPasswordError NOTIFY errorsChanged)
    Q_PROPERTY(bool isChangingPassword READ isChangingPassword NOTIFY changingPasswordChanged)
public:
    struct Dependencies {
        AuthProvider* auth = nullptr;
        Messenger* messenger = nullptr;
    };

    // The dialog's QML: the state takes the application's services handed to its engine when
    // QML begins to build it (classBegin).
    explicit ChangePasswordState(QObject* parent = nullptr);
    // On the given ones (tests).
    explicit ChangePasswordState(Dependencies dependencies, QObject* parent = nullptr);

    QString currentPassword() const { return currentPassword_; }
    QString newPassword() const { return newPassword_; }
    void setCurrentPassword(const QString& text);
    void setNewPassword(const QString& text);
    QString currentPasswordError() const { return currentPasswordError_; }
    QString newPasswordError() const { return newPasswordError_; }
    bool isChangingPassword() const { return isChangingPassword_; }
    bool isDismissed() const { return dismissed_; }

    // The field checks of the texts as typed: the message under the field, empty when it passes.
    // The current password must not be empty after trimming; the new one needs 6 characters
    // (UTF-16 code units) after trimming.
    static QString currentPasswordCheck(const QString& text);
    static QString newPasswordCheck(const QString& text);

    // Runs both checks and shows their messages; true when both pass.
    bool validate();
    // "Simpan": save(), not awaited. Ignored while a request runs.
    Q_INVOKABLE void startSave();
    // Validates, then awaits AuthProvider::changePassword with both texts trimmed.
    QCoro::Task<void> save();
    // The dialog closed (a tap outside, "Batal" or after success).
    Q_INVOKABLE void dismiss() { dismissed_ = true; }

signals:
    void currentPasswordChanged();
    void newPasswordChanged();
    void errorsChanged();
    void changingPasswordChanged();
    // The password was changed: the dialog closes.
    void closeRequested();

protected:
    // QML's: the application's services handed to its engine.
    void classBegin() override;
    void componentComplete() override {}

private:
    Dependencies deps_;
    QString currentPassword_;
    QString newPassword_;
    QString currentPasswordError_;
    QString newPasswordError_;
    bool isChangingPassword_ = false;
    bool dismissed_ = false;
};
