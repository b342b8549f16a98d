#pragma once

#include <QObject>
#include <QPointer>

#include <atomic>

class QQuickWindow;

// Shows the root window's content from its second frame on.
//
// The window's first exposure, which the toolkit draws completely before the UI thread goes on,
// shows the window's background colour alone; the content appears in the next frame, drawn while
// the UI thread turns. Nothing else about the window's frames is touched: every request for a
// frame goes to the toolkit as it comes.
class FirstFrameReveal : public QObject {
    Q_OBJECT
public:
    // Watches window (and ends with it); call before the window is shown.
    explicit FirstFrameReveal(QQuickWindow* window);

    // Whether the window's content has been shown (after the first frame).
    bool contentShown() const { return contentShown_; }

private:
    // On the thread that draws.
    void frameEnded();
    // On the UI thread.
    void reveal();

    QPointer<QQuickWindow> window_;
    // Set on the drawing thread at the end of the first frame.
    std::atomic<bool> firstFrameEnded_{false};
    bool contentShown_ = false;
};
