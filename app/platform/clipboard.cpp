/*
 * Copies text to the system clipboard, doing nothing when Qt has none.
 */
#include "platform/clipboard.h"

#include <QClipboard>
#include <QGuiApplication>

namespace clipboard {

void setText(const QString& text) {
    if (QClipboard* board = QGuiApplication::clipboard())
        board->setText(text);
}

} // namespace clipboard
