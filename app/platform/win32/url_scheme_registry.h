#pragma once

#include <string>

// The current user's registration of the "kavorind" link scheme in the registry's per-user
// classes, so that Windows starts the program with the link as its argument. Plain Win32: the
// module calls it on Windows, and the host's tests run it under wine.
namespace url_scheme_registry {

// The key of the scheme under HKEY_CURRENT_USER.
inline constexpr wchar_t kClassesKey[] = L"Software\\Classes\\kavorind";

// Writes, under HKEY_CURRENT_USER\<classesKey>: its default value "URL:KAVOrind Protocol", its
// value "URL Protocol" as the empty text, the default value of "DefaultIcon" as exe followed by
// ",0", and the default value of "shell\open\command" as exe in double quotation marks, a blank
// and "%1" in double quotation marks. `exe` is the full path of the running program. The empty
// text when all four were written; otherwise why not (UTF-8), with the values written so far
// left in place (the next start writes them all again).
std::string write(const std::wstring& exe, const std::wstring& classesKey = kClassesKey);

} // namespace url_scheme_registry
