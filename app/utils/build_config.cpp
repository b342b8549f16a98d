/*
 * Turns the build's compiled-in settings into Qt strings and byte arrays. Only the API base URL
 * can be replaced at run time, by a nonempty environment variable. Each getter converts afresh on
 * every call, except the disposable email domains, which are built once into a static and handed
 * out by reference.
 */
#include "utils/build_config.h"

#include "build_settings.h"

namespace {

QString text(std::string_view v) {
    // Takes the length from the view, so the data need not end in a null byte.
    return QString::fromUtf8(v.data(), qsizetype(v.size()));
}

} // namespace

namespace build_config {

QString apiBaseUrl() {
    const QByteArray fromEnv = qgetenv("KAVORIND_API_BASE_URL");
    // An empty or unset variable falls back to the built-in URL.
    if (!fromEnv.isEmpty())
        return QString::fromUtf8(fromEnv);
    return text(build_settings::apiBaseUrl);
}

QString webPreviewBaseUrl() {
    return text(build_settings::webPreviewBaseUrl);
}
QString storePageUrl() {
    return text(build_settings::storePageUrl);
}
QString storeAppUrl() {
    return text(build_settings::storeAppUrl);
}
QString officialPortalUrl() {
    return text(build_settings::officialPortalUrl);
}
QString setnegPortalUrl() {
    return text(build_settings::setnegPortalUrl);
}
QString bpkPortalUrl() {
    return text(build_settings::bpkPortalUrl);
}
QString whatsappSendUrl() {
    return text(build_settings::whatsappSendUrl);
}
QString tweetIntentUrl() {
    return text(build_settings::tweetIntentUrl);
}
QString avatarGeneratorDomain() {
    return text(build_settings::avatarGeneratorDomain);
}
QString operatorName() {
    return text(build_settings::operatorName);
}
QString contactEmail() {
    return text(build_settings::contactEmail);
}
QString supportEmail() {
    return text(build_settings::supportEmail);
}

const QStringList& disposableEmailDomains() {
    // Built on the first call; static initialisation makes concurrent first calls wait for a
    // single build.
    static const QStringList domains = [] {
        QStringList list;
        for (std::string_view d : build_settings::disposableEmailDomains)
            list << text(d);
        return list;
    }();
    return domains;
}

QByteArray cipherSalt() {
    return QByteArray(build_settings::cipherSalt.data(),
                      qsizetype(build_settings::cipherSalt.size()));
}

QByteArray cipherIv() {
    return QByteArray(build_settings::cipherIv.data(), qsizetype(build_settings::cipherIv.size()));
}

QString version() {
    return text(build_settings::version);
}

} // namespace build_config
