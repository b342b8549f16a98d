#pragma once

#include <QObject>
#include <QPointer>
#include <QQmlEngine>
#include <QString>
#include <QVariant>
#include <QVariantList>

class AuthProvider;
class Navigator;

// The account dialog behind the home app bar's avatar (signed in only). The user's values are
// read once, when the dialog is built: a dialog that stays open after the record changes keeps
// showing them. The dialog's QML closes itself around each action.
class AccountDialogState : public QObject {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QString username READ username CONSTANT)
    Q_PROPERTY(QString email READ email CONSTANT)
    // A text, or null when the user has no photo.
    Q_PROPERTY(QVariant profilePhoto READ profilePhoto CONSTANT)
public:
    struct Dependencies {
        AuthProvider* auth = nullptr;
        Navigator* navigator = nullptr;
    };

    explicit AccountDialogState(QObject* parent = nullptr);
    explicit AccountDialogState(Dependencies dependencies, QObject* parent = nullptr);

    QString username() const { return username_; }
    QString email() const { return email_; }
    QVariant profilePhoto() const { return profilePhoto_; }

    // "Edit Profil": pushes "/edit-profile".
    Q_INVOKABLE void editProfile();
    // "Logout": starts AuthProvider::logout without waiting for it. It signs out locally before
    // it contacts the service, so the home screen shows the guest at once; its result is not
    // looked at.
    Q_INVOKABLE void logout();

private:
    Dependencies deps_;
    QString username_;
    QString email_;
    QVariant profilePhoto_;
};

// The request-notice list behind the home app bar's bell: AuthProvider's notices as they were
// when the list was built (it does not follow later checks), each a map with "icon", "iconColor"
// and "message".
class NoticeListState : public QObject {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QVariantList notices READ notices CONSTANT)
public:
    explicit NoticeListState(QObject* parent = nullptr);
    explicit NoticeListState(AuthProvider* auth, QObject* parent = nullptr);

    QVariantList notices() const { return notices_; }

private:
    QVariantList notices_;
};
