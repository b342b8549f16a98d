#pragma once

#include <windows.h>

#include <cstdio>

// The Windows calls whose effect cannot be observed from inside the process (console allocation
// and the standard streams, the title bar's DWM attribute, the debugger's output) or that cannot
// be made to fail on purpose (GetMessageW) go through this table, so that tests
// can stand in for them and see which branches the host took. It holds the real calls unless a
// test replaces them.
namespace system_calls {

struct Table {
    BOOL (*attachConsole)(DWORD processId);
    BOOL (*isDebuggerPresent)();
    BOOL (*allocConsole)();
    // Reopens `stream` on the file `path` in `mode`; false when that fails.
    bool (*reopenStream)(const char* path, const char* mode, FILE* stream);
    // Makes descriptor `to` a duplicate of descriptor `from`.
    int (*duplicateDescriptor)(int from, int to);
    HRESULT (*setWindowAttribute)(HWND hwnd, DWORD attribute, const void* value, DWORD size);
    BOOL (*getMessage)(MSG* message, HWND hwnd, UINT first, UINT last);
    // Writes `line` (UTF-8, ending in a newline) to standard error.
    void (*writeStandardError)(const char* line);
    void (*outputDebugString)(const wchar_t* line);
};

// The table in use; starts with the real calls.
Table& table();
// A table of the real calls.
Table real();

} // namespace system_calls
