/*
 * Converts Boost.JSON values to QVariant recursively, choosing by kind. Strings go through
 * json_text::toQString, so lone surrogates and a leading U+FEFF survive. Arrays and objects
 * recurse through toVariantList and toVariantMap.
 */
#include "utils/json_variant.h"

#include "utils/json_text.h"

namespace json_variant {

QVariant toVariant(const boost::json::value& value) {
    switch (value.kind()) {
    case boost::json::kind::null:
        return QVariant();
    case boost::json::kind::bool_:
        return value.get_bool();
    case boost::json::kind::int64:
        return qlonglong(value.get_int64());
    case boost::json::kind::uint64:
        return qulonglong(value.get_uint64());
    case boost::json::kind::double_:
        return value.get_double();
    case boost::json::kind::string:
        return json_text::toQString(value.get_string());
    case boost::json::kind::array:
        return toVariantList(value.get_array());
    case boost::json::kind::object:
        return toVariantMap(value.get_object());
    }
    return QVariant();
}

QVariantMap toVariantMap(const boost::json::object& object) {
    QVariantMap map;
    for (const auto& entry : object)
        map.insert(json_text::toQString(entry.key()), toVariant(entry.value()));
    return map;
}

QVariantList toVariantList(const boost::json::array& array) {
    QVariantList list;
    list.reserve(qsizetype(array.size()));
    for (const auto& v : array)
        list.append(toVariant(v));
    return list;
}

} // namespace json_variant
