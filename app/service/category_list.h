#pragma once

#include <QByteArray>
#include <QStringList>

#include <optional>
#include <stdexcept>

namespace service {

// An answer of GET "/regulations/categories" that cannot be read at all.
class CategoryListError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// The category names of a 200 answer of GET "/regulations/categories": the text form of each
// element of "data", in order, as sent (not trimmed, not de-duplicated). nullopt when "success"
// is not true or "data" is not an array. Throws CategoryListError when the body is not a JSON
// object.
std::optional<QStringList> readCategoryList(const QByteArray& body);

} // namespace service
