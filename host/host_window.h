#pragma once

#include <QString>

class QWindow;

// The main window's fixed look: its title and its initial geometry in logical pixels.
namespace host_window {

inline constexpr int initialX = 10;
inline constexpr int initialY = 10;
inline constexpr int initialWidth = 1280;
inline constexpr int initialHeight = 720;

QString title();

// Gives the window its title and geometry and shows it.
void present(QWindow* window);

} // namespace host_window
