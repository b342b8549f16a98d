#pragma once

#include <QString>
#include <QStringList>

// The settings of the build as Qt texts. `apiBaseUrl` can be overridden for tests and local runs
// with the environment variable KAVORIND_API_BASE_URL.
namespace build_config {

QString apiBaseUrl();
QString webPreviewBaseUrl();
QString storePageUrl();
QString storeAppUrl();
QString officialPortalUrl();
QString setnegPortalUrl();
QString bpkPortalUrl();
QString whatsappSendUrl();
QString tweetIntentUrl();
QString avatarGeneratorDomain();
QString operatorName();
QString contactEmail();
QString supportEmail();
const QStringList& disposableEmailDomains();
QByteArray cipherSalt();
QByteArray cipherIv();
QString version();

} // namespace build_config
