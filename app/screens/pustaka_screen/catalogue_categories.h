#pragma once

#include <QCoro/QCoroTask>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QStringList>

#include <optional>

namespace service {
class ServiceClient;
}

namespace catalogue {

// The service's regulation categories (GET "/regulations/categories", read by
// service::readCategoryList), as the catalogue's type chips and the home screen's chips take them:
// the names of a 200 answer that lists them, nullopt for any other answer. An answer that cannot
// be read is logged as a failure, its reason after failureText. Once the screen that asks has
// gone, nothing is read or logged. Without a client: nullopt, nothing asked.
QCoro::Task<std::optional<QStringList>>
fetchCategories(service::ServiceClient* client, QPointer<QObject> screen, QString failureText);

} // namespace catalogue
