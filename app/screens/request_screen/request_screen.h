#pragma once

#include "screens/account_gate/signed_in_watch.h"

#include <QCoro/QCoroTask>
#include <QObject>
#include <QPointer>
#include <QQmlEngine>
#include <QQmlParserStatus>
#include <QString>

class AuthProvider;
class Messenger;

// The state of the regulation request screen ("/request-regulation"): the form of a request for
// a regulation the catalogue lacks (a title, checked only when sent, and optional details), sent
// through the account holder. Follows the holder: signed out, the screen shows the sign-in
// prompt instead of the form.
//
// A request the service accepted raises sent(), on which the screen shows its dialog; a refused
// or unreachable one shows a red message and leaves the fields filled.
class RequestScreenState : public QObject, public QQmlParserStatus {
    Q_OBJECT
    Q_INTERFACES(QQmlParserStatus)
    QML_ELEMENT
    Q_PROPERTY(bool signedIn READ signedIn NOTIFY signedInChanged)
    Q_PROPERTY(QString title READ title WRITE setTitle NOTIFY titleChanged)
    Q_PROPERTY(QString details READ details WRITE setDetails NOTIFY detailsChanged)
    Q_PROPERTY(QString titleError READ titleError NOTIFY titleErrorChanged)
    Q_PROPERTY(bool isSubmitting READ isSubmitting NOTIFY submittingChanged)
public:
    struct Dependencies {
        AuthProvider* auth = nullptr;
        Messenger* messenger = nullptr;
    };

    // The screen's QML: the state takes the application's account holder and messages handed to
    // its engine when QML begins to build it (classBegin).
    explicit RequestScreenState(QObject* parent = nullptr);
    // On the given ones (tests).
    explicit RequestScreenState(Dependencies dependencies, QObject* parent = nullptr);

    bool signedIn() const;
    QString title() const { return title_; }
    void setTitle(const QString& text);
    QString details() const { return details_; }
    void setDetails(const QString& text);
    QString titleError() const { return titleError_; }
    bool isSubmitting() const { return isSubmitting_; }

    // The send button: checks the title and sends, not awaited (nothing while a send runs).
    Q_INVOKABLE void submit();
    QCoro::Task<void> submitRequest();

    // The message under an empty title (empty when the title is accepted).
    static QString titleErrorOf(const QString& title);
    static QString failedText() { return QStringLiteral("Gagal mengirim request"); }

signals:
    void signedInChanged();
    void titleChanged();
    void detailsChanged();
    void titleErrorChanged();
    void submittingChanged();
    // The service accepted the request: the screen shows its dialog.
    void sent();

protected:
    // QML's: the application's services handed to its engine.
    void classBegin() override;
    void componentComplete() override {}

private:
    void attach(Dependencies dependencies);

    Dependencies deps_;
    QPointer<AuthProvider> auth_;
    SignedInWatch signedInWatch_;
    QString title_;
    QString details_;
    QString titleError_;
    bool isSubmitting_ = false;
};
