/*
 * Parses an answer body into a JSON object once and then answers questions about it: whether it is
 * JSON, whether it is an object, and what "success", "message" and other keys hold. read() sets
 * two flags, and error() checks them in order, so its text names the first test the body fails.
 * Every key lookup goes through find(), which yields nothing when the body was not an object.
 */
#include "service/api_envelope.h"

#include "utils/failure_text.h"
#include "utils/json_text.h"

ApiEnvelope ApiEnvelope::read(const QByteArray& body) {
    ApiEnvelope e;
    json_text::ParseError ec;
    boost::json::value v =
        json_text::parse(std::string_view(body.constData(), std::size_t(body.size())), ec);
    // On a parse error both flags stay false and object_ stays empty, so every later lookup finds
    // nothing.
    if (ec)
        return e;
    e.isJson_ = true;
    if (v.is_object()) {
        e.isObject_ = true;
        e.object_ = std::move(v.get_object());
    }
    return e;
}

QString ApiEnvelope::error() const {
    if (!isJson_)
        return QStringLiteral("the server's answer is not valid JSON");
    // Valid JSON that is not an object, such as an array or a number, stops here.
    if (!isObject_)
        return QStringLiteral("the server's answer is not a JSON object");
    if (!success())
        return QStringLiteral("the server's answer has no boolean \"success\"");
    return QString();
}

QString ApiEnvelope::userError() const {
    // Every unreadable answer gets the same text for the user, whichever test it failed.
    return isReadable() ? QString() : failure_text::notJson();
}

std::optional<bool> ApiEnvelope::success() const {
    const boost::json::value* v = find("success");
    if (!v || !v->is_bool())
        return std::nullopt;
    return v->get_bool();
}

std::optional<QString> ApiEnvelope::message() const {
    const boost::json::value* v = findPresent("message");
    if (!v)
        return std::nullopt;
    return textForm(*v);
}

const boost::json::value* ApiEnvelope::find(std::string_view key) const {
    if (!isObject_)
        return nullptr;
    return object_.if_contains(boost::json::string_view(key.data(), key.size()));
}

const boost::json::value* ApiEnvelope::findPresent(std::string_view key) const {
    const boost::json::value* v = find(key);
    return v && !v->is_null() ? v : nullptr;
}

QString ApiEnvelope::textForm(const boost::json::value& value) {
    if (value.is_string())
        return json_text::toQString(value.get_string());
    return json_text::serialize(value);
}
