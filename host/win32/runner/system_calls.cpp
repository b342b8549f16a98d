/*
 * Each function here forwards to one Windows or C runtime call. real() packs them into a Table,
 * and table() keeps one mutable copy for the whole process that callers read and tests can
 * overwrite.
 */
#include "system_calls.h"

#include <dwmapi.h>
#include <io.h>

namespace system_calls {
namespace {

BOOL attachConsole(DWORD processId) {
    return AttachConsole(processId);
}
BOOL isDebuggerPresent() {
    return IsDebuggerPresent();
}
BOOL allocConsole() {
    return AllocConsole();
}
bool reopenStream(const char* path, const char* mode, FILE* stream) {
    return std::freopen(path, mode, stream) != nullptr;
}
int duplicateDescriptor(int from, int to) {
    return _dup2(from, to);
}
HRESULT setWindowAttribute(HWND hwnd, DWORD attribute, const void* value, DWORD size) {
    return DwmSetWindowAttribute(hwnd, attribute, value, size);
}

BOOL getMessage(MSG* message, HWND hwnd, UINT first, UINT last) {
    return GetMessageW(message, hwnd, first, last);
}
void writeStandardError(const char* line) {
    std::fputs(line, stderr);
    // Flushing after every line makes the line appear right away, even when standard error is
    // buffered.
    std::fflush(stderr);
}
void outputDebugString(const wchar_t* line) {
    OutputDebugStringW(line);
}

} // namespace

Table real() {
    return Table{attachConsole, isDebuggerPresent,   allocConsole,
                 reopenStream,  duplicateDescriptor, setWindowAttribute,
                 getMessage,    writeStandardError,  outputDebugString};
}

Table& table() {
    // Set to the real calls on the first call; any change through the returned reference affects
    // every later caller.
    static Table current = real();
    return current;
}

} // namespace system_calls
