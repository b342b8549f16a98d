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

} // namespace

Table real() {
    return Table{attachConsole, isDebuggerPresent,   allocConsole,
                 reopenStream,  duplicateDescriptor, setWindowAttribute};
}

Table& table() {
    static Table current = real();
    return current;
}

} // namespace system_calls
