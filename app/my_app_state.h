#pragma once

#include <QObject>
#include <QPointer>
#include <QQmlEngine>
#include <QQmlParserStatus>

#include <QQuickWindow>

class AuthProvider;
class PageNavigation;

// The state of the application root: the session check on return to the foreground and the one
// session-ended dialog.
class MyAppState : public QObject, public QQmlParserStatus {
    Q_OBJECT
    Q_INTERFACES(QQmlParserStatus)
    QML_ELEMENT
    Q_PROPERTY(bool dialogShowing READ dialogShowing NOTIFY dialogShowingChanged)
public:
    // The root's: the session holder and the navigator handed to its engine.
    explicit MyAppState(QObject* parent = nullptr);
    MyAppState(AuthProvider* auth, PageNavigation* navigation, QObject* parent = nullptr);

    // Observes the application's lifecycle and, after the first frame of the window has been
    // drawn, installs the session-ended callback.
    Q_INVOKABLE void initState(QQuickWindow* window);
    void didChangeAppLifecycleState(Qt::ApplicationState state);

    bool dialogShowing() const { return dialogShowing_; }
    bool sessionCallbackInstalled() const { return callbackInstalled_; }

    // Shows the session-ended dialog with message unless one is open or there is no navigator.
    Q_INVOKABLE void showSessionTerminatedDialog(const QString& message);
    // The dialog closed, by any means.
    Q_INVOKABLE void dialogClosed();
    // "Masuk Kembali": closes the dialog and opens "/login" above the first route.
    Q_INVOKABLE void signInAgain();

    // The dialog's texts.
    static QString dialogTitle() { return QStringLiteral("Sesi Telah Berakhir"); }
    static QString dialogContent(const QString& message);

    // Installs the session-ended callback (after the first frame).
    void installSessionCallback();

signals:
    void dialogShowingChanged();
    // The root opens its dialog with this text (message and the rule of one device).
    void openSessionDialog(const QString& title, const QString& content);
    void closeSessionDialog();
    // Return to the foreground while signed in: the session check was started.
    void sessionCheckStarted();

protected:
    void classBegin() override;
    void componentComplete() override {}

private:
    void setDialogShowing(bool v);

    QPointer<AuthProvider> auth_;
    PageNavigation* navigation_ = nullptr;
    bool dialogShowing_ = false;
    bool callbackInstalled_ = false;
    bool wasActive_ = false;
    Qt::ApplicationState lastState_ = Qt::ApplicationInactive;
};
