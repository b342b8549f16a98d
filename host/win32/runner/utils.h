#pragma once

#include <string>
#include <vector>

// Gives the process a new console and points the standard streams at it (used when a debugger
// runs the program without a console of its own).
void OpenDebugConsole();

// The process's command-line arguments after the program path, each as UTF-8 (an argument that
// is not valid UTF-16 becomes an empty text, so there is one element per argument).
std::vector<std::string> CommandLineArgsUtf8();

// UTF-16 to UTF-8. Takes at most the first 32,767 units, one fewer where the cut would split a
// surrogate pair; a null or invalid text (an unpaired surrogate) gives the empty text.
std::string WideToUtf8(const wchar_t* text);
