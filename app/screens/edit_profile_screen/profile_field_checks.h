#pragma once

#include <QString>
#include <QStringList>

// The checks of the profile form's three text fields: those of the registration form
// (auth_form_checks.h), with the format message of the e-mail field given without an example.
// Each returns the message shown under the field, or an empty text when the field passes.
namespace profile_field_checks {

// "Nama Lengkap": not empty after trimming.
QString fullNameError(const QString& text);
// "Username": at least 3 characters after trimming (what a save sends).
QString usernameError(const QString& text);
// "Alamat Email": not empty, the text as typed has the form of an e-mail address, and its domain
// is not one of the disposable domains.
QString emailError(const QString& text, const QStringList& disposableDomains);

} // namespace profile_field_checks
