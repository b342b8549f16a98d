#pragma once

#include "utils/iso_date_time.h"

#include <QString>

#include <boost/json.hpp>

#include <optional>
#include <stdexcept>
#include <string_view>

// A record of a synchronised list (a folder, a bookmark, a note) that cannot be read from its
// JSON form: what() says which field and why, e.g. "\"timestamp\" is not an ISO-8601 date-time".
class RecordFormatError : public std::runtime_error {
public:
    explicit RecordFormatError(const QString& message)
        : std::runtime_error(message.toStdString()) {}
};

// Reading and writing the fields of the records' JSON objects. A field that is absent or null
// takes its default; a field of another kind makes the read fail.
namespace record_json {

// The object a record is read from.
const boost::json::object& object(const boost::json::value& value);

// A text field.
QString text(const boost::json::object& o, std::string_view key, const QString& fallback = {});
// A field that is a text or null.
std::optional<QString> nullableText(const boost::json::object& o, std::string_view key);

// A date-time field: an ISO-8601 text; absent (or null) gives the time of reading, taken once per
// record (readingTime holds it once taken).
struct Time {
    IsoDateTime value;
    bool absent = false;
};
Time time(const boost::json::object& o, std::string_view key,
          std::optional<IsoDateTime>& readingTime);

// The text form of "id" (a text as it is, another value serialised); nullopt when the key is
// absent, null or its text form is empty.
std::optional<QString> idTextForm(const boost::json::object& o);

// For writing.
boost::json::value textValue(const QString& s);
boost::json::value nullableTextValue(const std::optional<QString>& s);

} // namespace record_json
