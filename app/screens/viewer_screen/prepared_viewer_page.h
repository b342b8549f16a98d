#pragma once

#include "screens/viewer_screen/viewer_screen.h"

#include <QObject>
#include <QPointer>

#include <memory>

class NotifyingIncubator;
class PageNavigation;
class QQmlComponent;
class QQuickItem;

// A viewer made before it opens (the viewer of a link at start, during the routing delay): the
// screen's state, then its page, made in the slices of the engine's incubation and laid out
// hidden beside the stack's pages, so that pushing it costs little more than its first frame.
// Dropped unpushed, it ends what it made.
class PreparedViewerPage : public QObject {
    Q_OBJECT
public:
    // page: the viewer's page (ViewerScreen::warm), loaded or still loading; it outlives this.
    PreparedViewerPage(PageNavigation& navigation, QQmlComponent* page, ViewerScreen screen,
                       QObject* parent = nullptr);
    ~PreparedViewerPage() override;

    // Starts making the page once it is loaded and the stack is there (at once when both are).
    void start();
    // Pushes the page, finished at once when still being made; false when it could not be made
    // (not loaded, no stack, a failure), and the caller opens the viewer the usual way.
    bool push();

private:
    void incubate();
    void incubated();

    PageNavigation& navigation_;
    QPointer<QQmlComponent> page_;
    ViewerScreen screen_;
    bool started_ = false;
    bool begun_ = false;
    QPointer<ViewerScreenState> state_;
    std::unique_ptr<NotifyingIncubator> incubator_;
    QPointer<QQuickItem> item_;
};
