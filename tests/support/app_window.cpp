/*
 * Loads the application's root QML into a shown window and gives tests ways to find, freeze, click
 * and reset what it shows. itemsBelow walks the visual tree, and namedItem and holdShimmers search
 * its result. Popups are looked up among the window's QObject children instead.
 * backToTheFirstRoute resets the window and navigator between test functions.
 */
#include "app_window.h"

#include "navigator.h"

#include <QFontDatabase>
#include <QQmlApplicationEngine>
#include <QQuickItem>
#include <QQuickWindow>
#include <QTest>

namespace test_support {

QQuickWindow* showApplicationWindow(QQmlApplicationEngine* engine) {
    QFontDatabase::addApplicationFont(QStringLiteral(":/fonts/MaterialIcons-Regular.ttf"));
    engine->addImportPath(QStringLiteral("qrc:/qt/qml"));
    engine->load(QUrl(QStringLiteral("qrc:/qt/qml/Kavorind/MyApp.qml")));
    // Exactly one root object is expected. With none, the QML did not load.
    if (engine->rootObjects().size() != 1) {
        qWarning("the application's root did not load");
        return nullptr;
    }
    auto* window = qobject_cast<QQuickWindow*>(engine->rootObjects().first());
    if (!window) {
        qWarning("the application's root is not a window");
        return nullptr;
    }
    window->resize(1280, 720);
    window->show();
    if (!QTest::qWaitForWindowExposed(window)) {
        qWarning("the application's window did not show");
        return nullptr;
    }
    return window;
}

// An explicit stack gives an iterative depth-first walk. root itself is not in the result, and
// items come in the order they are reached, not in strict tree order.
QList<QQuickItem*> itemsBelow(QQuickItem* root) {
    QList<QQuickItem*> out;
    QList<QQuickItem*> todo{root};
    while (!todo.isEmpty()) {
        QQuickItem* item = todo.takeLast();
        for (QQuickItem* child : item->childItems()) {
            out << child;
            todo << child;
        }
    }
    return out;
}

// With duplicate names, the item returned is the first one in itemsBelow's order.
QQuickItem* namedItem(QQuickItem* root, const QString& objectName) {
    for (QQuickItem* item : itemsBelow(root))
        if (item->objectName() == objectName)
            return item;
    return nullptr;
}

void holdShimmers(QQuickItem* root) {
    for (QQuickItem* item : itemsBelow(root)) {
        bool animated = false;
        for (QObject* child : item->children())
            if (child->inherits("QQuickAbstractAnimation")) {
                child->setProperty("paused", true);
                animated = true;
            }
        // Animations are paused on every item that has them, but only items that also have a
        // "phase" property get it set to 0.25.
        if (animated && item->property("phase").isValid())
            item->setProperty("phase", 0.25);
    }
}

QObject* openedPopup(QQuickWindow* window, const QString& objectName) {
    for (QObject* popup : window->findChildren<QObject*>(objectName))
        if (popup->property("opened").toBool())
            return popup;
    return nullptr;
}

void clickCentre(QQuickWindow* window, QQuickItem* item) {
    const QPointF centre = item->mapToScene(QPointF(item->width() / 2, item->height() / 2));
    QTest::mouseClick(window, Qt::LeftButton, {}, centre.toPoint());
}

// Popups are closed before popping routes. QTRY_COMPARE waits for the depth to reach 1 and fails
// the current test if it never does.
void backToTheFirstRoute(QQuickWindow* window, Navigator& navigator) {
    for (QObject* object : window->findChildren<QObject*>())
        if (object->inherits("QQuickPopup") && object->property("visible").toBool())
            QMetaObject::invokeMethod(object, "close");
    while (navigator.depth() > 1)
        navigator.pop();
    QTRY_COMPARE(navigator.depth(), 1);
}

} // namespace test_support
