#pragma once

#include <QString>
#include <QStringList>

// The field checks of the sign-in and registration form and of the forgotten-password dialog.
// Each takes the field's text as typed and returns its message, or an empty text when the field
// passes. Lengths count UTF-16 code units of the trimmed text, which is what the form sends;
// trimming strips ECMAScript white space.
namespace auth_form {

QString checkFullName(const QString& text);
QString checkUsername(const QString& text);
QString checkCompany(const QString& text);
QString checkPhone(const QString& text);
// The identifier field: in sign-in mode only required; in registration mode an e-mail address
// of a domain that is not in disposableDomains.
QString checkIdentifier(const QString& text, bool registerMode,
                        const QStringList& disposableDomains);
QString checkPassword(const QString& text);
// The e-mail field of the forgotten-password dialog: required and of the e-mail form.
QString checkResetEmail(const QString& text);

// Whether the untrimmed text has the form of an e-mail address: a name, "@", and labels joined by
// dots, the last of 2 to 63 characters.
bool isEmailAddress(const QString& text);
// Whether the text has exactly one "@" and the part after it, lower-cased and trimmed, equals
// one of the domains.
bool hasDisposableDomain(const QString& text, const QStringList& disposableDomains);

// The example address shown with "Format email tidak valid" in registration mode.
inline QString exampleEmail() {
    return QStringLiteral("nama@perusahaan.com");
}

} // namespace auth_form
