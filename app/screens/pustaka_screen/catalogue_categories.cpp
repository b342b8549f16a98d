/*
 * Fetches the regulation category names for the chips. Any answer other than a readable 200 gives
 * nullopt, and only unreadable answers are logged.
 */
#include "screens/pustaka_screen/catalogue_categories.h"

#include "service/category_list.h"
#include "service/service_client.h"
#include "utils/debug_log.h"

namespace catalogue {

QCoro::Task<std::optional<QStringList>>
fetchCategories(service::ServiceClient* client, QPointer<QObject> screen, QString failureText) {
    if (!client)
        co_return std::nullopt;
    const service::Response r = co_await client->get(QStringLiteral("/regulations/categories"));
    // This check comes before any reading, so a screen that has already gone gets nothing read or
    // logged.
    if (!screen)
        co_return std::nullopt;
    try {
        if (!r.answered())
            throw service::CategoryListError(r.error.toStdString());
        if (r.status == 200)
            co_return service::readCategoryList(r.body);
    } catch (const std::exception& e) {
        debug_log::failure(lcScreens(), failureText + QString::fromUtf8(e.what()));
    }
    co_return std::nullopt;
}

} // namespace catalogue
