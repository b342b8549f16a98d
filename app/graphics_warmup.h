#pragma once

// The first window of a run waits for the graphics driver to load (tens of milliseconds with a
// software renderer). Loading it on a thread of its own at the start, while the user interface
// is still being read and made, takes that wait off the window. Only where the scene graph draws
// with OpenGL; elsewhere nothing happens. Needs the toolkit's application object.
namespace graphics_warmup {

void start();

} // namespace graphics_warmup
