#pragma once

#include <QString>
#include <QStringList>

// The checks of the profile form's three text fields. Each returns the message shown under the
// field, or an empty text when the field passes.
namespace profile_field_checks {

// "Nama Lengkap": not empty after trimming.
QString fullNameError(const QString& text);
// "Username": at least 3 characters as typed (UTF-16 code units, blanks included).
QString usernameError(const QString& text);
// "Alamat Email": not empty, the text as typed matches the e-mail pattern, and its domain is not
// one of the disposable domains.
QString emailError(const QString& text, const QStringList& disposableDomains);

// Whether the text as typed has the form of an e-mail address.
bool looksLikeEmail(const QString& text);
// Whether the text, split at every "@" into exactly two parts, has a second part that (lower-cased
// and trimmed) equals one of the domains.
bool usesDisposableDomain(const QString& text, const QStringList& disposableDomains);

} // namespace profile_field_checks
