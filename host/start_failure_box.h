#pragma once

#include <QString>

#include <functional>

class QQmlEngine;
class QQuickWindow;

// The small window that tells the user why the program could not start (a link that could not be
// handed to the program already running, say): who clicked a link sees no terminal. Titled
// "KAVOrind", the message as plain text and one button, "OK".
namespace start_failure_box {

QString title();

// Shows the window for message, made by engine (which must outlive it); closed runs once it is
// closed (by its button, Escape or Enter, or the window's own close button). nullptr, with closed
// not run, when it cannot be made.
QQuickWindow* show(QQmlEngine& engine, const QString& message, std::function<void()> closed);

} // namespace start_failure_box
