#pragma once

#include <QString>

// The system clipboard, plain text only.
namespace clipboard {

// Puts the text on the clipboard; nothing when the application has no clipboard (no GUI).
void setText(const QString& text);

} // namespace clipboard
