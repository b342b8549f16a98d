#pragma once

#include <QObject>
#include <QPointer>
#include <QQmlEngine>
#include <QQmlParserStatus>
#include <QString>
#include <QVariant>
#include <QVariantList>

class AuthProvider;
class PageNavigation;

// The account dialog behind the home app bar's avatar (signed in only). The user's values are
// read once, when the dialog is built: a dialog that stays open after the record changes keeps
// showing them. The dialog's QML closes itself around each action.
class AccountDialogState : public QObject, public QQmlParserStatus {
    Q_OBJECT
    Q_INTERFACES(QQmlParserStatus)
    QML_ELEMENT
    Q_PROPERTY(QString username READ username CONSTANT)
    Q_PROPERTY(QString email READ email CONSTANT)
    // A text, or null when the user has no photo.
    Q_PROPERTY(QVariant profilePhoto READ profilePhoto CONSTANT)
public:
    struct Dependencies {
        AuthProvider* auth = nullptr;
        PageNavigation* navigation = nullptr;
    };

    // The dialog's QML: the state takes the application's services handed to its engine when
    // QML begins to build it (classBegin).
    explicit AccountDialogState(QObject* parent = nullptr);
    // On the given ones (tests).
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

protected:
    // QML's: the application's services handed to its engine.
    void classBegin() override;
    void componentComplete() override {}

private:
    void attach(Dependencies dependencies);

    Dependencies deps_;
    QString username_;
    QString email_;
    QVariant profilePhoto_;
};

// The request-notice list behind the home app bar's bell: AuthProvider's notices as they were
// when the list was built (it does not follow later checks), each a map with "icon", "iconColor"
// and "message".
class NoticeListState : public QObject, public QQmlParserStatus {
    Q_OBJECT
    Q_INTERFACES(QQmlParserStatus)
    QML_ELEMENT
    Q_PROPERTY(QVariantList notices READ notices CONSTANT)
public:
    // The list's QML: the notices of the application's account holder handed to its engine, read
    // when QML begins to build the list (classBegin).
    explicit NoticeListState(QObject* parent = nullptr);
    // Those of the given holder (tests).
    explicit NoticeListState(AuthProvider* auth, QObject* parent = nullptr);

    QVariantList notices() const { return notices_; }

protected:
    void classBegin() override;
    void componentComplete() override {}

private:
    void attach(AuthProvider* auth);

    QVariantList notices_;
};
