// The application module's registry units, run against wine's registry in the test prefix: the
// scheme registration's four values written and read back, and the app theme read.
#include "platform/win32/app_theme_registry.h"
#include "platform/win32/url_scheme_registry.h"
#include "support.h"

#include <doctest/doctest.h>

#include <optional>
#include <string>

namespace {

// A text value read back, or nothing when it is missing or not REG_SZ.
std::optional<std::wstring> readText(const std::wstring& key, const wchar_t* name) {
    DWORD size = 0;
    if (RegGetValueW(HKEY_CURRENT_USER, key.c_str(), name, RRF_RT_REG_SZ, nullptr, nullptr,
                     &size) != ERROR_SUCCESS)
        return std::nullopt;
    std::wstring text(size / sizeof(wchar_t), L'\0');
    if (RegGetValueW(HKEY_CURRENT_USER, key.c_str(), name, RRF_RT_REG_SZ, nullptr, text.data(),
                     &size) != ERROR_SUCCESS)
        return std::nullopt;
    text.resize(size / sizeof(wchar_t));
    while (!text.empty() && text.back() == L'\0')
        text.pop_back();
    return text;
}

// A key of this test's own under the per-user classes, removed at the end of the scope.
struct ScratchKey {
    const std::wstring path =
        L"Software\\Classes\\kavorind-test-" + std::to_wstring(GetCurrentProcessId());
    ScratchKey() { RegDeleteTreeW(HKEY_CURRENT_USER, path.c_str()); }
    ~ScratchKey() { RegDeleteTreeW(HKEY_CURRENT_USER, path.c_str()); }
};

} // namespace

TEST_CASE("The scheme's key is the per-user class \"kavorind\"") {
    CHECK(std::wstring(url_scheme_registry::kClassesKey) == L"Software\\Classes\\kavorind");
}

TEST_CASE("The scheme registration writes its four values, and writes them again over old ones") {
    struct Row {
        const char* name;
        std::wstring exe;
    };
    const Row rows[] = {
        {"plain path", L"C:\\Program Files\\KAVOrind\\kavorind.exe"},
        {"path outside ASCII", L"C:\\Users\\S\u00fcsi\\\U0001F4DA\\kavorind.exe"},
    };
    ScratchKey scratch;
    // A stale registration of another program is replaced.
    REQUIRE(url_scheme_registry::write(L"C:\\old\\kavorind.exe", scratch.path).empty());
    for (const Row& row : rows) {
        CAPTURE(row.name);
        CHECK(url_scheme_registry::write(row.exe, scratch.path) == "");
        CHECK(readText(scratch.path, nullptr) == L"URL:KAVOrind Protocol");
        CHECK(readText(scratch.path, L"URL Protocol") == L"");
        CHECK(readText(scratch.path + L"\\DefaultIcon", nullptr) == row.exe + L",0");
        CHECK(readText(scratch.path + L"\\shell\\open\\command", nullptr) ==
              L"\"" + row.exe + L"\" \"%1\"");
    }
}

TEST_CASE("A registration that cannot be written says why") {
    // A key name longer than the registry takes.
    const std::wstring tooLong = L"Software\\Classes\\" + std::wstring(300, L'k');
    const std::string why = url_scheme_registry::write(L"C:\\kavorind.exe", tooLong);
    CHECK(why.rfind("the registry value could not be written (error ", 0) == 0);
}

TEST_CASE("The app theme is dark exactly when AppsUseLightTheme is the DWORD 0") {
    struct Row {
        const char* name;
        std::optional<DWORD> dword;
        std::optional<std::wstring> text;
        std::optional<bool> expected;
    };
    const Row rows[] = {
        {"dark", 0u, std::nullopt, true},
        {"light", 1u, std::nullopt, false},
        {"another number", 2u, std::nullopt, false},
        {"missing", std::nullopt, std::nullopt, std::nullopt},
        {"a text", std::nullopt, L"0", std::nullopt},
    };
    for (const Row& row : rows) {
        CAPTURE(row.name);
        test_support::ScopedRegistryValue value(app_theme_registry::kPersonalizeKey,
                                                app_theme_registry::kLightThemeValue);
        if (row.dword)
            value.setDword(*row.dword);
        else if (row.text)
            value.setString(*row.text);
        else
            value.remove();
        CHECK(app_theme_registry::appsUseDarkTheme() == row.expected);
    }
}
