#pragma once

#include <QString>
#include <QUrl>

#include <stdexcept>

// Why the system's URL opener did not open an address.
class UrlLaunchError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// The application's one rule for opening addresses in other applications: only a valid absolute
// http or https address with a host can be opened; anything else is not handed to the system.
//
//     const QString address = build_config::officialPortalUrl();
//     try {
//         if (url_opener::canLaunch(address))
//             url_opener::launch(QUrl(address));
//     } catch (const UrlLaunchError& e) {
//         debug_log::line("Could not launch " + address + ": " + e.what());
//     }
namespace url_opener {

// Whether the address can be opened: valid, absolute, scheme http or https, a host.
bool canLaunch(const QUrl& url);
// The same for an address as text, read strictly (text that is not a well-formed URL is
// refused rather than repaired).
bool canLaunch(const QString& address);

// Opens the address with the system's URL opener (QDesktopServices). Throws UrlLaunchError when
// the address cannot be opened by the rule above or the system could not open it.
void launch(const QUrl& url);

// Opens the address when it can be opened; a failure writes the debug line
// "Could not launch <address>: <error>". True when it was handed to the system.
bool launchOrLog(const QString& address);

} // namespace url_opener
