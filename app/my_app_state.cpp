/*
 * Watches the application's lifecycle and, when the app comes back to the foreground with a token,
 * starts a session check. It shows the session-terminated dialog when the auth provider reports
 * that the session has ended. Its dependencies come from the constructor or, under QML, are looked
 * up in classBegin. initState must run to connect the lifecycle signal and to install the
 * termination callback. dialogShowing_ keeps a second dialog from opening until dialogClosed or
 * signInAgain clears it.
 */
#include "my_app_state.h"

#include "navigator.h"
#include "providers/auth_provider.h"
#include "utils/async.h"
#include "utils/qml_instances.h"

#include <QGuiApplication>
#include <QQuickWindow>

namespace {

QCoro::Task<void> runSessionCheck(AuthProvider* provider) {
    co_await provider->checkSession();
}

} // namespace

MyAppState::MyAppState(QObject* parent)
    : QObject(parent) {}

MyAppState::MyAppState(AuthProvider* auth, PageNavigation* navigation, QObject* parent)
    : QObject(parent)
    , auth_(auth)
    , navigation_(navigation) {}

void MyAppState::classBegin() {
    // Only dependencies that the constructor did not supply are looked up.
    if (!auth_)
        auth_ = QmlInstances::findFor<AuthProvider>(this);
    if (!navigation_)
        navigation_ = QmlInstances::findFor<Navigator>(this);
}

void MyAppState::initState(QQuickWindow* window) {
    connect(qGuiApp, &QGuiApplication::applicationStateChanged, this,
            &MyAppState::didChangeAppLifecycleState);
    // Seeding the state means the first activation at start is not taken as a resume.
    lastState_ = QGuiApplication::applicationState();
    wasActive_ = lastState_ == Qt::ApplicationActive;
    if (window) {
        // Queued and single-shot, the callback is installed once, after the window's first frame,
        // and the connection then drops.
        connect(window, &QQuickWindow::frameSwapped, this, &MyAppState::installSessionCallback,
                Qt::ConnectionType(Qt::QueuedConnection | Qt::SingleShotConnection));
    } else {
        installSessionCallback();
    }
}

void MyAppState::didChangeAppLifecycleState(Qt::ApplicationState state) {
    // "Resumed" is a return to the foreground, not the first activation at start.
    const bool resumed =
        state == Qt::ApplicationActive && lastState_ != Qt::ApplicationActive && wasActive_;
    lastState_ = state;
    if (state == Qt::ApplicationActive)
        wasActive_ = true;
    if (!resumed)
        return;
    if (!auth_ || !auth_->token())
        return;
    // Started, not awaited: only the session rule acts on its answer.
    async::startDetached(runSessionCheck(auth_), QStringLiteral("Session check failed: "));
    emit sessionCheckStarted();
}

void MyAppState::installSessionCallback() {
    // The flag makes installation happen only once.
    if (callbackInstalled_ || !auth_)
        return;
    callbackInstalled_ = true;
    // The callback can outlive this object; once it is gone, the message is dropped.
    QPointer<MyAppState> self(this);
    auth_->setOnSessionTerminated([self](const QString& message) {
        if (self)
            self->showSessionTerminatedDialog(message);
    });
}

QString MyAppState::dialogContent(const QString& message) {
    return message +
           QStringLiteral("\n\nUntuk menjaga privasi dan integritas data, satu akun hanya "
                          "dapat aktif pada 1 perangkat dalam 1 waktu.");
}

void MyAppState::setDialogShowing(bool v) {
    if (dialogShowing_ == v)
        return;
    dialogShowing_ = v;
    emit dialogShowingChanged();
}

void MyAppState::showSessionTerminatedDialog(const QString& message) {
    // A termination reported while the dialog is showing is dropped.
    if (dialogShowing_)
        return;
    // Without a navigation context the message is dropped, and the flag stays false, so a later
    // report can still open the dialog.
    if (!navigation_ || !navigation_->hasContext())
        return;
    setDialogShowing(true);
    emit openSessionDialog(dialogTitle(), dialogContent(message));
}

void MyAppState::dialogClosed() {
    setDialogShowing(false);
}

void MyAppState::signInAgain() {
    // The flag is cleared before the dialog closes and "/login" is pushed over the first route.
    setDialogShowing(false);
    emit closeSessionDialog();
    if (navigation_)
        navigation_->pushNamedAndRemoveUntilFirst(QStringLiteral("/login"));
}
