#pragma once

#include <string>

// The folder of the running program (no trailing separator), or the empty text when Windows
// cannot tell.
std::wstring ProgramFolder();
