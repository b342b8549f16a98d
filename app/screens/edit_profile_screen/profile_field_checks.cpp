#include "screens/edit_profile_screen/profile_field_checks.h"

#include "utils/ecma_regex.h"

namespace profile_field_checks {

QString fullNameError(const QString& text) {
    if (ecmaTrim(text).isEmpty())
        return QStringLiteral("Nama lengkap wajib diisi");
    return {};
}

QString usernameError(const QString& text) {
    if (text.size() < 3)
        return QStringLiteral("Username minimal 3 karakter");
    return {};
}

QString emailError(const QString& text, const QStringList& disposableDomains) {
    if (text.isEmpty())
        return QStringLiteral("Email tidak boleh kosong");
    if (!looksLikeEmail(text))
        return QStringLiteral("Format email tidak valid");
    if (usesDisposableDomain(text, disposableDomains))
        return QStringLiteral("Tidak boleh menggunakan email sementara (temporary email)");
    return {};
}

bool looksLikeEmail(const QString& text) {
    static const EcmaRegex pattern(u"^[\\w-\\.]+@([\\w-]+\\.)+[\\w-]{2,4}$");
    return pattern.test(text);
}

bool usesDisposableDomain(const QString& text, const QStringList& disposableDomains) {
    const QStringList parts = text.split(QLatin1Char('@'));
    if (parts.size() != 2)
        return false;
    const QString domain = ecmaTrim(parts[1].toLower());
    return disposableDomains.contains(domain);
}

} // namespace profile_field_checks
