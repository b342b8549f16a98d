#pragma once

#include <windows.h>

// The title of the main window.
inline constexpr wchar_t kWindowTitle[] = L"KAVOrind - Koleksi Peraturan Indonesia";

// The program: opens the main window with the engine and runs the message loop until the window
// is closed. Exit code 0 after the window was closed; 1 when it could not be opened (with one
// line saying why on standard error and on the debugger's output) or when the message loop
// failed or was ended with a non-zero code.
int RunnerMain(HINSTANCE instance, HINSTANCE previousInstance, wchar_t* commandLine,
               int showCommand);

// Dispatches this thread's messages until the quit message: 0 when it carries the code 0, 1
// when it carries another code or GetMessageW fails (each with one line saying why).
int RunMessageLoop();
