/*
 * Gets the running executable's full path and drops its last component.
 */
#include "program_folder.h"

#include <windows.h>

std::wstring ProgramFolder() {
    std::wstring path(MAX_PATH, L'\0');
    for (;;) {
        const DWORD length = GetModuleFileNameW(nullptr, path.data(), DWORD(path.size()));
        if (length == 0)
            return {};
        // A length equal to the buffer size means the path was cut off, so the buffer doubles
        // (260, 520, 1040, ...) and the call is repeated.
        if (length < path.size()) {
            path.resize(length);
            break;
        }
        path.resize(path.size() * 2);
    }
    const auto slash = path.find_last_of(L"\\/");
    // A path with no separator gives empty text.
    return slash == std::wstring::npos ? std::wstring() : path.substr(0, slash);
}
