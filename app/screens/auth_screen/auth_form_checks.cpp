/*
 * Implements the form checks with ECMAScript-style regular expressions and trimming, so the
 * lengths and patterns match what the form sends. Each check tests its conditions in order and
 * returns the first failing message. The e-mail form test is shared by the registration identifier
 * check and the reset-email check.
 */
#include "screens/auth_screen/auth_form_checks.h"

#include "utils/ecma_regex.h"

namespace auth_form {

namespace {

// The last label may be as long as a domain label can be (".local", ".online", ".museum").
const EcmaRegex& emailPattern() {
    // Built once, on the first call, and reused by both e-mail checks.
    static const EcmaRegex re(u"^[\\w-\\.]+@([\\w-]+\\.)+[\\w-]{2,63}$");
    return re;
}

} // namespace

bool isEmailAddress(const QString& text) {
    return emailPattern().test(text);
}

bool hasDisposableDomain(const QString& text, const QStringList& disposableDomains) {
    const QStringList parts = text.split(QLatin1Char('@'));
    if (parts.size() != 2)
        return false;
    const QString domain = ecmaTrim(parts[1].toLower());
    return disposableDomains.contains(domain);
}

QString checkFullName(const QString& text) {
    if (isEcmaBlank(text))
        return QStringLiteral("Nama lengkap wajib diisi");
    return {};
}

QString checkUsername(const QString& text) {
    if (ecmaTrimmed(text).size() < 3)
        return QStringLiteral("Username minimal 3 karakter");
    return {};
}

QString checkCompany(const QString& text) {
    if (ecmaTrimmed(text).size() < 2)
        return QStringLiteral("Nama perusahaan/institusi wajib diisi");
    return {};
}

QString checkPhone(const QString& text) {
    // Blanks and hyphens are removed after the emptiness test and before the pattern test:
    // "0812-3456-7890" becomes "081234567890", that is 0, 8, 1 and nine more digits, within the 6
    // to 11 the pattern allows.
    static const EcmaRegex blankOrHyphen(u"[\\s\\-]");
    static const EcmaRegex phonePattern(u"^(\\+62|62|0)8[1-9][0-9]{6,11}$");
    const QString trimmed = ecmaTrim(text);
    if (trimmed.isEmpty())
        return QStringLiteral("Nomor HP wajib diisi");
    if (!phonePattern.test(blankOrHyphen.replace(trimmed, u"")))
        return QStringLiteral("Nomor HP tidak valid (contoh: 081234567890)");
    return {};
}

QString checkIdentifier(const QString& text, bool registerMode,
                        const QStringList& disposableDomains) {
    // Sign-in accepts a user name or an e-mail, so only the untrimmed text's emptiness is checked;
    // a text of blanks passes here.
    if (!registerMode) {
        if (text.isEmpty())
            return QStringLiteral("Username/Email tidak boleh kosong");
        return {};
    }
    if (text.isEmpty())
        return QStringLiteral("Email tidak boleh kosong");
    // Registration checks stop at the first failure: empty, then form, then a disposable domain.
    if (!isEmailAddress(text))
        return QStringLiteral("Format email tidak valid (contoh: ") + exampleEmail() +
               QLatin1Char(')');
    if (hasDisposableDomain(text, disposableDomains))
        return QStringLiteral("Tidak boleh menggunakan email sementara (temporary email)");
    return {};
}

QString checkPassword(const QString& text) {
    if (ecmaTrimmed(text).size() < 6)
        return QStringLiteral("Password minimal 6 karakter");
    return {};
}

QString checkResetEmail(const QString& text) {
    if (text.isEmpty())
        return QStringLiteral("Email tidak boleh kosong");
    if (!isEmailAddress(text))
        return QStringLiteral("Format email tidak valid");
    return {};
}

} // namespace auth_form
