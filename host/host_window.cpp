/*
 * Gives the main window its title and its initial geometry from the header's constants, then shows
 * it; window must not be null.
 */
#include "host_window.h"

#include <QWindow>

namespace host_window {

QString title() {
    return QStringLiteral("KAVOrind - Koleksi Peraturan Indonesia");
}

void present(QWindow* window) {
    window->setTitle(title());
    window->setGeometry(initialX, initialY, initialWidth, initialHeight);
    window->show();
}

} // namespace host_window
