#pragma once

#include <windows.h>

// The title of the main window.
inline constexpr wchar_t kWindowTitle[] = L"KAVOrind - Koleksi Peraturan Indonesia";

// The program: opens the main window with the engine and runs the message loop until the window
// is closed. Exit code 0 after the window was closed, 1 when it could not be opened.
int RunnerMain(HINSTANCE instance, HINSTANCE previousInstance, wchar_t* commandLine,
               int showCommand);
