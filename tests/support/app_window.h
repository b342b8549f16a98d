#pragma once

#include <QList>
#include <QString>

class Navigator;
class QObject;
class QQmlApplicationEngine;
class QQuickItem;
class QQuickWindow;

// The application's window in a test, and the items a test finds and clicks in it.
namespace test_support {

// Loads the application's root (MyApp.qml, with the icon font) into engine and shows its window
// at 1280 by 720; nullptr, with a warning that says why, when it did not load or show.
QQuickWindow* showApplicationWindow(QQmlApplicationEngine* engine);

// Every item below root in the visual tree.
QList<QQuickItem*> itemsBelow(QQuickItem* root);

// The first item below root with the object name; nullptr when there is none.
QQuickItem* namedItem(QQuickItem* root, const QString& objectName);

// The window's popup (dialog, sheet, drawer) with the object name, once open with its entrance
// over; nullptr while there is none.
QObject* openedPopup(QQuickWindow* window, const QString& objectName);

// The loading placeholders below root held still at one phase of their shimmer (every item with a
// "phase" that an animation of its own moves): a picture does not depend on the moment.
void holdShimmers(QQuickItem* root);

// Clicks the middle of the item.
void clickCentre(QQuickWindow* window, QQuickItem* item);

// Closes every popup of the window and goes back to the navigator's first route: what a test
// function that failed half-way left open does not spoil the next one.
void backToTheFirstRoute(QQuickWindow* window, Navigator& navigator);

} // namespace test_support
