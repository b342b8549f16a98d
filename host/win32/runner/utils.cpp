#include "utils.h"

#include "kavorind_engine.h"
#include "system_calls.h"

#include <shellapi.h>
#include <windows.h>

#include <cstdio>
#include <cwchar>
#include <iostream>

namespace {

// The longest text WideToUtf8 converts, in UTF-16 units (the longest command line Windows takes).
constexpr size_t kMaxWideUnits = 32767;

} // namespace

void OpenDebugConsole() {
    auto& calls = system_calls::table();
    if (!calls.allocConsole())
        return;
    if (!calls.reopenStream("CONOUT$", "w", stdout))
        calls.duplicateDescriptor(_fileno(stdout), 1);
    if (!calls.reopenStream("CONOUT$", "w", stderr))
        calls.duplicateDescriptor(_fileno(stdout), 2);
    std::ios::sync_with_stdio();
    KavorindResyncOutputStreams();
}

std::vector<std::string> CommandLineArgsUtf8() {
    int count = 0;
    wchar_t** arguments = CommandLineToArgvW(GetCommandLineW(), &count);
    if (!arguments)
        return {};
    std::vector<std::string> result;
    for (int i = 1; i < count; ++i)
        result.push_back(WideToUtf8(arguments[i]));
    LocalFree(arguments);
    return result;
}

std::string WideToUtf8(const wchar_t* text) {
    if (!text)
        return {};
    int length = int(wcsnlen(text, kMaxWideUnits));
    // A cut between the two halves of a surrogate pair leaves the pair out whole, so the rest
    // stays valid text.
    if (length == int(kMaxWideUnits) && IS_HIGH_SURROGATE(text[length - 1]) &&
        IS_LOW_SURROGATE(text[length]))
        --length;
    const int size = WideCharToMultiByte(CP_UTF8, WC_ERR_INVALID_CHARS, text, length, nullptr, 0,
                                         nullptr, nullptr);
    if (size == 0)
        return {};
    std::string result(size_t(size), '\0');
    if (WideCharToMultiByte(CP_UTF8, WC_ERR_INVALID_CHARS, text, length, result.data(), size,
                            nullptr, nullptr) == 0)
        return {};
    return result;
}
