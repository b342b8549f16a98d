/*
 * Checks the profile form's three text fields: name and username go straight to the registration
 * form's checks, and the e-mail check returns the message of the first of its three steps that
 * fails.
 */
#include "screens/edit_profile_screen/profile_field_checks.h"

#include "screens/auth_screen/auth_form_checks.h"

namespace profile_field_checks {

QString fullNameError(const QString& text) {
    return auth_form::checkFullName(text);
}

QString usernameError(const QString& text) {
    return auth_form::checkUsername(text);
}

// The steps run in order and stop at the first failure, so an empty text gets only the emptiness
// message and an address is checked against the disposable domains only once its format passes.
QString emailError(const QString& text, const QStringList& disposableDomains) {
    if (text.isEmpty())
        return QStringLiteral("Email tidak boleh kosong");
    if (!auth_form::isEmailAddress(text))
        return QStringLiteral("Format email tidak valid");
    if (auth_form::hasDisposableDomain(text, disposableDomains))
        return QStringLiteral("Tidak boleh menggunakan email sementara (temporary email)");
    return {};
}

} // namespace profile_field_checks
