#include "platform/win32/url_scheme_registry.h"

#include <windows.h>

namespace url_scheme_registry {

namespace {

// Sets a text value; `name` nullptr is the key's default value. The empty text when it was
// written, else why not.
std::string setText(const std::wstring& key, const wchar_t* name, const std::wstring& data) {
    const LSTATUS status =
        RegSetKeyValueW(HKEY_CURRENT_USER, key.c_str(), name, REG_SZ, data.c_str(),
                        DWORD((data.size() + 1) * sizeof(wchar_t)));
    if (status == ERROR_SUCCESS)
        return {};
    return "the registry value could not be written (error " + std::to_string(status) + ")";
}

} // namespace

std::string write(const std::wstring& exe, const std::wstring& classesKey) {
    const struct {
        std::wstring key;
        const wchar_t* name;
        std::wstring data;
    } values[] = {
        {classesKey, nullptr, L"URL:KAVOrind Protocol"},
        {classesKey, L"URL Protocol", L""},
        {classesKey + L"\\DefaultIcon", nullptr, exe + L",0"},
        {classesKey + L"\\shell\\open\\command", nullptr, L"\"" + exe + L"\" \"%1\""},
    };
    for (const auto& value : values) {
        if (std::string why = setText(value.key, value.name, value.data); !why.empty())
            return why;
    }
    return {};
}

} // namespace url_scheme_registry
