#pragma once

#include <optional>
#include <string>

// Why `folder` cannot serve as the application folder the engine loads the application from, or
// nothing when it can: it is missing, is not a folder, or cannot be listed. UTF-8.
std::optional<std::string> DataFolderProblem(const std::wstring& folder);
