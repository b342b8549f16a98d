#pragma once

#include <QVariant>
#include <QVariantList>
#include <QVariantMap>

#include <boost/json.hpp>

// Boost.JSON values as QVariants for QML (objects become QVariantMap, whose keys are sorted:
// only for showing, never for data that is written back).
namespace json_variant {

QVariant toVariant(const boost::json::value& value);
QVariantMap toVariantMap(const boost::json::object& object);
QVariantList toVariantList(const boost::json::array& array);

} // namespace json_variant
