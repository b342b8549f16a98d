/*
 * Checks, in order, that a folder exists, is a directory and can be listed, and returns the first
 * problem it finds as UTF-8 text, or nothing when all three checks pass.
 */
#include "data_folder.h"

#include "utils.h"

#include <windows.h>

std::optional<std::string> DataFolderProblem(const std::wstring& folder) {
    const std::string shown = WideToUtf8(folder.c_str());
    const DWORD attributes = GetFileAttributesW(folder.c_str());
    if (attributes == INVALID_FILE_ATTRIBUTES)
        return "the application folder " + shown + " is missing";
    if (!(attributes & FILE_ATTRIBUTE_DIRECTORY))
        return "the application folder " + shown + " is not a folder";
    WIN32_FIND_DATAW entry;
    // Listing "<folder>\*" tests read access; the first entry found is not used, so the search
    // handle is closed straight away.
    HANDLE listing = FindFirstFileW((folder + L"\\*").c_str(), &entry);
    if (listing == INVALID_HANDLE_VALUE)
        return "the application folder " + shown + " cannot be read";
    FindClose(listing);
    return std::nullopt;
}
