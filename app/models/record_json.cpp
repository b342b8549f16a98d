/*
 * Reads the fields of synchronised records from boost::json objects and writes them back. present
 * is the shared test: an absent key and a null one are treated alike and give the default, while a
 * value of the wrong kind throws RecordFormatError naming the key. time lets the caller's optional
 * carry one reading time across all of a record's absent dates.
 */
#include "models/record_json.h"

#include "service/api_envelope.h"
#include "utils/json_text.h"

namespace record_json {

namespace {

QString keyText(std::string_view key) {
    return QString::fromUtf8(key.data(), qsizetype(key.size()));
}

const boost::json::value* present(const boost::json::object& o, std::string_view key) {
    const boost::json::value* v = o.if_contains(boost::json::string_view(key.data(), key.size()));
    return v && !v->is_null() ? v : nullptr;
}

} // namespace

const boost::json::object& object(const boost::json::value& value) {
    // A value that is not an object throws, rather than being read as an empty record.
    if (!value.is_object())
        throw RecordFormatError(QStringLiteral("not a JSON object"));
    return value.get_object();
}

QString text(const boost::json::object& o, std::string_view key, const QString& fallback) {
    const boost::json::value* v = present(o, key);
    if (!v)
        return fallback;
    // A number or a boolean throws, e.g. with the message "\"name\" is not a text".
    if (!v->is_string())
        throw RecordFormatError(QLatin1Char('"') + keyText(key) +
                                QStringLiteral("\" is not a text"));
    return json_text::toQString(v->get_string());
}

std::optional<QString> nullableText(const boost::json::object& o, std::string_view key) {
    if (!present(o, key))
        return std::nullopt;
    // A present value that is not a text throws from text, not here.
    return text(o, key);
}

Time time(const boost::json::object& o, std::string_view key,
          std::optional<IsoDateTime>& readingTime) {
    const boost::json::value* v = present(o, key);
    if (!v) {
        // The first absent date of a record takes the current time, and later ones reuse it, so a
        // folder that lacks both of its dates gets equal values.
        if (!readingTime)
            readingTime = IsoDateTime::now();
        return {*readingTime, true};
    }
    std::optional<IsoDateTime> t;
    // A value that is not a text and a text that does not parse both throw the same message.
    if (v->is_string())
        t = IsoDateTime::parse(json_text::toQString(v->get_string()));
    if (!t)
        throw RecordFormatError(QLatin1Char('"') + keyText(key) +
                                QStringLiteral("\" is not an ISO-8601 date-time"));
    return {*t, false};
}

std::optional<QString> idTextForm(const boost::json::object& o) {
    const boost::json::value* v = present(o, "id");
    if (!v)
        return std::nullopt;
    QString id = ApiEnvelope::textForm(*v);
    // An empty text form counts as no id, so the caller makes one itself.
    if (id.isEmpty())
        return std::nullopt;
    return id;
}

boost::json::value textValue(const QString& s) {
    return json_text::toJson(s);
}

boost::json::value nullableTextValue(const std::optional<QString>& s) {
    if (!s)
        return nullptr;
    return json_text::toJson(*s);
}

} // namespace record_json
