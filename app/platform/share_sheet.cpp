/*
 * Builds a "mailto:" address from a subject and a body and opens it with the desktop's URL
 * handler, logging a debug line when the address is invalid or cannot be opened.
 */
#include "platform/share_sheet.h"

#include "utils/debug_log.h"

#include <QDesktopServices>

namespace share_sheet {

namespace {

QByteArray encodedValue(QString text) {
    // Normalise every line break to CR LF first.
    text.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    // CR LF first becomes LF, then a lone CR becomes LF, then every LF becomes CR LF; "a\r\nb\rc"
    // ends as "a\r\nb\r\nc", with no break doubled.
    text.replace(u'\r', u'\n');
    text.replace(QStringLiteral("\n"), QStringLiteral("\r\n"));
    return QUrl::toPercentEncoding(text);
}

} // namespace

QUrl mailtoUrl(const QString& text, const QString& subject) {
    const QByteArray encoded =
        "mailto:?subject=" + encodedValue(subject) + "&body=" + encodedValue(text);
    // StrictMode refuses a malformed address instead of repairing it; share() then logs the
    // failure.
    return QUrl::fromEncoded(encoded, QUrl::StrictMode);
}

void share(const QString& text, const QString& subject) {
    const QUrl url = mailtoUrl(text, subject);
    if (!url.isValid() || !QDesktopServices::openUrl(url))
        debug_log::failure(lcPlatform(), QStringLiteral("Could not open the share address"));
}

} // namespace share_sheet
