/*
 * Turns the body of a category-list answer into names, using ApiEnvelope for parsing and lookups.
 * A body that is not an object throws, while a false or missing "success" or a "data" that is not
 * an array yields nullopt.
 */
#include "service/category_list.h"

#include "service/api_envelope.h"

namespace service {

std::optional<QStringList> readCategoryList(const QByteArray& body) {
    const ApiEnvelope answer = ApiEnvelope::read(body);
    if (!answer.isObject())
        throw CategoryListError(answer.error().toStdString());
    const boost::json::value* success = answer.find("success");
    if (!success || !success->is_bool() || !success->get_bool())
        return std::nullopt;
    const boost::json::value* data = answer.find("data");
    if (!data || !data->is_array())
        return std::nullopt;
    QStringList names;
    for (const boost::json::value& v : data->get_array())
        names << ApiEnvelope::textForm(v);
    return names;
}

} // namespace service
