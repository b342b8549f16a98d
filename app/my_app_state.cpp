#include "my_app_state.h"

#include "navigator.h"
#include "utils/notification_helper.h"

#include <QGuiApplication>
#include <QQuickWindow>

MyAppState::MyAppState(QObject* parent)
    : QObject(parent) {}

void MyAppState::initState(QQuickWindow* window) {
    connect(qGuiApp, &QGuiApplication::applicationStateChanged, this,
            &MyAppState::didChangeAppLifecycleState);
    lastState_ = QGuiApplication::applicationState();
    wasActive_ = lastState_ == Qt::ApplicationActive;
    if (window) {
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
    // The session check of the account holder joins here.
}

void MyAppState::installSessionCallback() {
    if (callbackInstalled_)
        return;
    callbackInstalled_ = true;
    // The account holder's session-ended callback joins here.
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
    if (dialogShowing_)
        return;
    if (!NotificationHelper::navigatorKey()->hasContext())
        return;
    setDialogShowing(true);
    emit openSessionDialog(dialogTitle(), dialogContent(message));
}

void MyAppState::dialogClosed() {
    setDialogShowing(false);
}

void MyAppState::signInAgain() {
    setDialogShowing(false);
    emit closeSessionDialog();
    NotificationHelper::navigatorKey()->pushNamedAndRemoveUntilFirst(QStringLiteral("/login"));
}
