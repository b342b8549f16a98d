#include "support.h"

#include "test_engine_control.h"

#include <cctype>
#include <cstdio>

namespace test_support {

// Copies the record lines in index order.
std::vector<std::string> engineRecord() {
    std::vector<std::string> lines;
    for (size_t i = 0; i < KavorindTestEngineRecordSize(); ++i)
        lines.emplace_back(KavorindTestEngineRecordLine(i));
    return lines;
}

std::vector<std::string> linesStartingWith(const std::vector<std::string>& lines,
                                           std::string_view prefix) {
    std::vector<std::string> found;
    for (const auto& line : lines) {
        // substr clamps to the line's length, so a line shorter than the prefix never matches, and
        // an empty prefix matches every line.
        if (std::string_view(line).substr(0, prefix.size()) == prefix)
            found.push_back(line);
    }
    return found;
}

bool contains(const std::vector<std::string>& lines, std::string_view line) {
    for (const auto& candidate : lines) {
        if (candidate == line)
            return true;
    }
    return false;
}

// Every line, including the last, ends in "\n"; an empty list gives empty text.
std::string joined(const std::vector<std::string>& lines) {
    std::string text;
    for (const auto& line : lines)
        text += line + "\n";
    return text;
}

// A subsequence check: each expected line must come after the previous match, with any other lines
// allowed in between. {"a","c"} is in order within {"a","b","c"}, but {"c","a"} is not. An empty
// expectation always passes.
bool inOrder(const std::vector<std::string>& lines, const std::vector<std::string>& expected) {
    size_t next = 0;
    for (const auto& line : lines) {
        if (next < expected.size() && line == expected[next])
            ++next;
    }
    return next == expected.size();
}

// Walks a loaded image's PE headers: from the DOS header to the NT headers through e_lfanew, then
// to the import directory. Its descriptors end at one whose Name is zero. Returns one lowercase
// name per descriptor, in table order. `module` must be a mapped image.
std::vector<std::string> importedModules(HMODULE module) {
    std::vector<std::string> names;
    const auto* base = reinterpret_cast<const BYTE*>(module);
    const auto* dos = reinterpret_cast<const IMAGE_DOS_HEADER*>(base);
    const auto* nt = reinterpret_cast<const IMAGE_NT_HEADERS*>(base + dos->e_lfanew);
    const IMAGE_DATA_DIRECTORY& directory =
        nt->OptionalHeader.DataDirectory[IMAGE_DIRECTORY_ENTRY_IMPORT];
    // A module with no import directory gives an empty list.
    if (directory.VirtualAddress == 0)
        return names;
    for (const auto* entry =
             reinterpret_cast<const IMAGE_IMPORT_DESCRIPTOR*>(base + directory.VirtualAddress);
         entry->Name != 0; ++entry) {
        std::string name(reinterpret_cast<const char*>(base + entry->Name));
        for (char& c : name)
            c = char(std::tolower(static_cast<unsigned char>(c)));
        names.push_back(name);
    }
    return names;
}

// Two lowercase hex digits per byte, high nibble first: the bytes 0x3a 0xff give "3aff".
std::string hex(std::string_view bytes) {
    static constexpr char digits[] = "0123456789abcdef";
    std::string out;
    for (const unsigned char c : bytes) {
        out += digits[c >> 4];
        out += digits[c & 15];
    }
    return out;
}

// Empty input returns early because the size query would give zero. Unlike WideToUtf8, this passes
// no WC_ERR_INVALID_CHARS flag, so invalid UTF-16 is not rejected.
std::string toUtf8(std::wstring_view text) {
    if (text.empty())
        return {};
    const int size = WideCharToMultiByte(CP_UTF8, 0, text.data(), int(text.size()), nullptr, 0,
                                         nullptr, nullptr);
    std::string out(size_t(size), '\0');
    WideCharToMultiByte(CP_UTF8, 0, text.data(), int(text.size()), out.data(), size, nullptr,
                        nullptr);
    return out;
}

std::wstring executableDirectory() {
    // The path is cut to the length returned; the directory is everything before the last
    // separator.
    std::wstring path(32768, L'\0');
    path.resize(GetModuleFileNameW(nullptr, path.data(), DWORD(path.size())));
    return path.substr(0, path.find_last_of(L"\\/"));
}

// Builds "<temp folder><stem>-<process id>-<n>.txt", where n counts up with each call in this
// process. Any leftover file with that name is deleted, so the test starts without one.
std::wstring tempFile(std::wstring_view stem) {
    static unsigned counter = 0;
    wchar_t folder[MAX_PATH + 1];
    const DWORD length = GetTempPathW(MAX_PATH + 1, folder);
    std::wstring path(folder, length);
    path += stem;
    path += L"-" + std::to_wstring(GetCurrentProcessId()) + L"-" + std::to_wstring(++counter);
    path += L".txt";
    DeleteFileW(path.c_str());
    return path;
}

// Reads bytes and splits only on '\n': a "\r" before it stays in the line, and only text that ends
// in a newline is returned. A file that cannot be opened gives no lines.
std::vector<std::string> readLines(const std::wstring& path) {
    std::vector<std::string> lines;
    FILE* file = _wfopen(path.c_str(), L"rb");
    if (!file)
        return lines;
    std::string line;
    for (int c; (c = std::fgetc(file)) != EOF;) {
        if (c == '\n') {
            lines.push_back(line);
            line.clear();
        } else {
            line += char(c);
        }
    }
    std::fclose(file);
    return lines;
}

// Dispatches every queued message before testing `done`, so a condition that a message sets is
// seen in the same round. Between rounds it waits up to 10 ms, or less if input arrives. It
// returns false only when the deadline has passed and `done` is still false.
bool pumpUntil(const std::function<bool()>& done, DWORD timeoutMs) {
    const ULONGLONG deadline = GetTickCount64() + timeoutMs;
    for (;;) {
        MSG message;
        while (PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE)) {
            TranslateMessage(&message);
            DispatchMessageW(&message);
        }
        if (done())
            return true;
        if (GetTickCount64() > deadline)
            return false;
        MsgWaitForMultipleObjects(0, nullptr, FALSE, 10, QS_ALLINPUT);
    }
}

// Uses the same deadline but checks every 10 ms and dispatches nothing, so messages for this
// thread stay queued.
bool waitUntil(const std::function<bool()>& done, DWORD timeoutMs) {
    const ULONGLONG deadline = GetTickCount64() + timeoutMs;
    while (!done()) {
        if (GetTickCount64() > deadline)
            return false;
        Sleep(10);
    }
    return true;
}

// One list for the whole process; entries build up across tests until someone clears them.
std::vector<std::pair<std::string, std::string>>& pluginRegistrations() {
    static std::vector<std::pair<std::string, std::string>> calls;
    return calls;
}

namespace {

// A variable that is set but empty also gives length 0; clearing the last error first means only
// ERROR_ENVVAR_NOT_FOUND counts as unset.
std::optional<std::wstring> environment(const std::wstring& name) {
    std::wstring value(32767, L'\0');
    SetLastError(ERROR_SUCCESS);
    const DWORD length = GetEnvironmentVariableW(name.c_str(), value.data(), DWORD(value.size()));
    if (length == 0 && GetLastError() == ERROR_ENVVAR_NOT_FOUND)
        return std::nullopt;
    value.resize(length);
    return value;
}

void setEnvironment(const std::wstring& name, const std::optional<std::wstring>& value) {
    // A null value deletes the variable.
    SetEnvironmentVariableW(name.c_str(), value ? value->c_str() : nullptr);
}

} // namespace

// Saves the variable's current value, or the fact that it is unset, and then applies `value`;
// nullopt unsets the variable for the guard's lifetime.
ScopedEnvironment::ScopedEnvironment(std::wstring name_, std::optional<std::wstring> value)
    : name(std::move(name_))
    , previous(environment(name)) {
    setEnvironment(name, value);
}

// Restores the saved value; a variable that was unset before is deleted again.
ScopedEnvironment::~ScopedEnvironment() {
    setEnvironment(name, previous);
}

ScopedRegistryValue::ScopedRegistryValue(std::wstring key_, std::wstring value_)
    : key(std::move(key_))
    , value(std::move(value_)) {
    // The first query, with no buffer, gets the type and size; the second reads the data, and
    // `data` is then cut to the size actually read.
    DWORD size = 0;
    if (RegGetValueW(HKEY_CURRENT_USER, key.c_str(), value.c_str(), RRF_RT_ANY, &type, nullptr,
                     &size) == ERROR_SUCCESS) {
        data.resize(size);
        existed = RegGetValueW(HKEY_CURRENT_USER, key.c_str(), value.c_str(), RRF_RT_ANY, &type,
                               data.data(), &size) == ERROR_SUCCESS;
        data.resize(size);
    }
}

ScopedRegistryValue::~ScopedRegistryValue() {
    // Writes back the original type and bytes, or deletes the value if it did not exist before.
    if (existed)
        write(type, data.data(), DWORD(data.size()));
    else
        remove();
}

void ScopedRegistryValue::setDword(DWORD dword) {
    write(REG_DWORD, &dword, sizeof(dword));
}

void ScopedRegistryValue::setString(const std::wstring& text) {
    // The size is in bytes and includes the terminating null: "ab" gives 6.
    write(REG_SZ, text.c_str(), DWORD((text.size() + 1) * sizeof(wchar_t)));
}

void ScopedRegistryValue::remove() {
    RegDeleteKeyValueW(HKEY_CURRENT_USER, key.c_str(), value.c_str());
}

void ScopedRegistryValue::write(DWORD valueType, const void* bytes, DWORD size) {
    RegSetKeyValueW(HKEY_CURRENT_USER, key.c_str(), value.c_str(), valueType, bytes, size);
}

} // namespace test_support
