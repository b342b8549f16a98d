#pragma once

#include <QString>

#include <stdexcept>

// Registers the program as the current user's handler of links of the "kavorind" scheme, so that
// the system starts it with the link as its argument.
//
// On Windows: the per-user classes of the registry (HKEY_CURRENT_USER\Software\Classes\kavorind
// with "URL Protocol", DefaultIcon and shell\open\command), written by the plain Win32 unit
// platform/win32/url_scheme_registry.h.
// On the Linux desktop: a desktop entry "kavorind-url-handler.desktop" that declares the handler
// of "x-scheme-handler/kavorind", in the user's applications folder, made the default handler of
// that type in the user's mimeapps.list. Neither runs another program.
namespace url_scheme_registration {

// The registration could not be written.
class RegistrationError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

inline constexpr const char* kScheme = "kavorind";

// The desktop entry's file name.
QString desktopEntryFileName();

// The text of the desktop entry that starts exe with the link (exe quoted and escaped for the
// entry's command line as the Desktop Entry format has it; a path that holds "%" is started
// through "env"). Throws RegistrationError for a path the entry cannot hold (a control
// character, a relative path).
QString desktopEntryText(const QString& exe);

// The folder the desktop entry goes into: "<KAVORIND_DATA_DIR>/applications" when that variable
// is set (tests and local runs write nothing outside their folder), else the user's applications
// folder ($XDG_DATA_HOME/applications).
QString desktopEntryFolder();

// Writes (replacing whole, never half-written) the desktop entry for exe into folder; the
// folder is created when missing. Throws RegistrationError.
void writeDesktopEntry(const QString& folder, const QString& exe);

// The user's mimeapps.list: "<KAVORIND_DATA_DIR>/mimeapps.list" when that variable is set, else
// $XDG_CONFIG_HOME/mimeapps.list (~/.config by default).
QString mimeAppsListPath();

// Makes the desktop entry the default handler of "x-scheme-handler/kavorind" in the
// mimeapps.list at path, keeping every other line of it; the file is replaced whole (never
// half-written) and only when it changes. Throws RegistrationError (also for a file that exists
// and cannot be read: it is not replaced).
void writeDefaultHandler(const QString& path);

// The registration of this platform for exe, the full path of the running program: the
// registry entries on Windows; elsewhere the desktop entry in desktopEntryFolder() and the
// default handler in mimeAppsListPath(). Throws RegistrationError.
void registerScheme(const QString& exe);

} // namespace url_scheme_registration
