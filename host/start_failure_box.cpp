/*
 * Shows why the start failed in a small QML window built from the inline markup, and calls back
 * once the user closes it. show compiles that markup on the caller's engine and creates the window
 * with the message and title as initial properties. It returns the window, or null after logging
 * the QML errors as warnings. The closed callback runs at most once, on the first hide, and the
 * window is then deleted later from the event loop.
 */
#include "start_failure_box.h"

#include <QDebug>
#include <QQmlComponent>
#include <QQmlEngine>
#include <QQuickWindow>
#include <QUrl>

namespace start_failure_box {

namespace {

// A plain window (not a dialog of another: there is no other window).
const char* const kComponent = R"(
import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import QtQuick.Layouts

ApplicationWindow {
    id: box
    property string message
    width: 440
    height: content.implicitHeight + 48
    minimumWidth: 320
    minimumHeight: height
    flags: Qt.Dialog
    visible: true
    // The application's own colour (the seed of its theme).
    Material.accent: Material.DeepPurple
    Component.onCompleted: requestActivate()

    ColumnLayout {
        id: content
        anchors.fill: parent
        anchors.margins: 24
        spacing: 20
        Label {
            objectName: "message"
            text: box.message
            textFormat: Text.PlainText
            wrapMode: Text.Wrap
            font.pixelSize: 14
            Layout.fillWidth: true
        }
        Button {
            objectName: "ok"
            text: "OK"
            highlighted: true
            focus: true
            Layout.alignment: Qt.AlignRight
            onClicked: box.close()
        }
    }
    Shortcut {
        sequences: [StandardKey.Cancel, "Return", "Enter"]
        onActivated: box.close()
    }
}
)";

} // namespace

QString title() {
    return QStringLiteral("KAVOrind");
}

QQuickWindow* show(QQmlEngine& engine, const QString& message, std::function<void()> closed) {
    QQmlComponent component(&engine);
    // The URL only names the component for its error messages and relative lookups; the markup
    // itself comes from kComponent.
    component.setData(kComponent, QUrl(QStringLiteral("qrc:/kavorind/StartFailureBox.qml")));
    if (component.isError()) {
        for (const QQmlError& error : component.errors())
            qWarning().noquote() << error.toString();
        return nullptr;
    }
    QObject* made = component.createWithInitialProperties(
        {{QStringLiteral("message"), message}, {QStringLiteral("title"), title()}});
    auto* window = qobject_cast<QQuickWindow*>(made);
    // A root that is not a QQuickWindow, or a creation that failed, ends here; deleting made does
    // nothing when it is null.
    if (!window) {
        for (const QQmlError& error : component.errors())
            qWarning().noquote() << error.toString();
        delete made;
        return nullptr;
    }
    // Closing hides it; it goes with the engine.
    QObject::connect(window, &QWindow::visibleChanged, window,
                     [window, closed = std::move(closed), done = false](bool visible) mutable {
                         // done keeps closed to one call even if the window is shown and hidden
                         // again before its deferred deletion runs.
                         if (visible || done)
                             return;
                         done = true;
                         window->deleteLater();
                         if (closed)
                             closed();
                     });
    return window;
}

} // namespace start_failure_box
