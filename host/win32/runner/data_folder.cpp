#include "data_folder.h"

#include "utils.h"

#include <windows.h>

std::wstring ProgramFolder() {
    std::wstring path(MAX_PATH, L'\0');
    for (;;) {
        const DWORD length = GetModuleFileNameW(nullptr, path.data(), DWORD(path.size()));
        if (length == 0)
            return {};
        if (length < path.size()) {
            path.resize(length);
            break;
        }
        path.resize(path.size() * 2);
    }
    const auto slash = path.find_last_of(L"\\/");
    return slash == std::wstring::npos ? std::wstring() : path.substr(0, slash);
}

std::optional<std::string> DataFolderProblem(const std::wstring& folder) {
    const std::string shown = WideToUtf8(folder.c_str());
    const DWORD attributes = GetFileAttributesW(folder.c_str());
    if (attributes == INVALID_FILE_ATTRIBUTES)
        return "the application folder " + shown + " is missing";
    if (!(attributes & FILE_ATTRIBUTE_DIRECTORY))
        return "the application folder " + shown + " is not a folder";
    WIN32_FIND_DATAW entry;
    HANDLE listing = FindFirstFileW((folder + L"\\*").c_str(), &entry);
    if (listing == INVALID_HANDLE_VALUE)
        return "the application folder " + shown + " cannot be read";
    FindClose(listing);
    return std::nullopt;
}
