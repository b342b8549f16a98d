#pragma once

#include <windows.h>

#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace test_support {

// The test engine's record (see test_engine_control.h).
std::vector<std::string> engineRecord();
// The lines of `lines` that start with `prefix`.
std::vector<std::string> linesStartingWith(const std::vector<std::string>& lines,
                                           std::string_view prefix);
bool contains(const std::vector<std::string>& lines, std::string_view line);
// The lines, each followed by a newline (readable in a failed check).
std::string joined(const std::vector<std::string>& lines);
// Whether `expected` appear in `lines` in this order (other lines may come between).
bool inOrder(const std::vector<std::string>& lines, const std::vector<std::string>& expected);

// The names (lower case) of the DLLs whose functions `module`, mapped as an image, imports.
std::vector<std::string> importedModules(HMODULE module);

std::string hex(std::string_view bytes);
std::string toUtf8(std::wstring_view text);
std::wstring executableDirectory();
std::wstring tempFile(std::wstring_view stem);
std::vector<std::string> readLines(const std::wstring& path);

// Pumps this thread's messages until `done` holds or `timeoutMs` has passed.
bool pumpUntil(const std::function<bool()>& done, DWORD timeoutMs = 5000);
// Waits (without pumping) until `done` holds or `timeoutMs` has passed.
bool waitUntil(const std::function<bool()>& done, DWORD timeoutMs = 15000);

// The registration functions the host called, with the name of the registrar each was given.
std::vector<std::pair<std::string, std::string>>& pluginRegistrations();

// Sets (or, for nullopt, removes) an environment variable until the end of the scope.
class ScopedEnvironment {
public:
    ScopedEnvironment(std::wstring name, std::optional<std::wstring> value);
    ~ScopedEnvironment();
    ScopedEnvironment(const ScopedEnvironment&) = delete;
    ScopedEnvironment& operator=(const ScopedEnvironment&) = delete;

private:
    std::wstring name;
    std::optional<std::wstring> previous;
};

// A registry value under HKEY_CURRENT_USER that is put back as it was at the end of the scope.
class ScopedRegistryValue {
public:
    ScopedRegistryValue(std::wstring key, std::wstring value);
    ~ScopedRegistryValue();
    ScopedRegistryValue(const ScopedRegistryValue&) = delete;
    ScopedRegistryValue& operator=(const ScopedRegistryValue&) = delete;

    void setDword(DWORD data);
    void setString(const std::wstring& data);
    void remove();

private:
    void write(DWORD type, const void* data, DWORD size);

    std::wstring key;
    std::wstring value;
    bool existed = false;
    DWORD type = 0;
    std::vector<BYTE> data;
};

} // namespace test_support
