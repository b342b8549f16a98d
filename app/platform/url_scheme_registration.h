#pragma once

#include <QString>

#include <stdexcept>

// Registers the program as the current user's handler of links of the "kavorind" scheme, so that
// the system starts it with the link as its argument.
//
// On Windows: the per-user classes of the registry (HKEY_CURRENT_USER\Software\Classes\kavorind
// with "URL Protocol", DefaultIcon and shell\open\command), written through the registry API.
// On the Linux desktop: a desktop entry "kavorind-url-handler.desktop" that declares the handler
// of "x-scheme-handler/kavorind", in the user's applications folder. Neither runs another program.
namespace url_scheme_registration {

// The registration could not be written.
class RegistrationError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

inline constexpr const char* kScheme = "kavorind";

// The desktop entry's file name.
QString desktopEntryFileName();

// The text of the desktop entry that starts exe with the link (exe quoted for the entry's
// command line). Throws RegistrationError for a path the entry cannot hold (a control
// character, a relative path).
QString desktopEntryText(const QString& exe);

// The folder the desktop entry goes into: "<KAVORIND_DATA_DIR>/applications" when that variable
// is set (tests and local runs write nothing outside their folder), else the user's applications
// folder ($XDG_DATA_HOME/applications).
QString desktopEntryFolder();

// Writes (replacing whole, never half-written) the desktop entry for exe into folder; the
// folder is created when missing. Throws RegistrationError.
void writeDesktopEntry(const QString& folder, const QString& exe);

// The registration of this platform for exe, the full path of the running program: the
// registry entries on Windows, the desktop entry in desktopEntryFolder() elsewhere. Throws
// RegistrationError.
void registerScheme(const QString& exe);

} // namespace url_scheme_registration
