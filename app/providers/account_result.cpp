/*
 * Builds and reads the result maps of account operations. The factories put a boolean "success"
 * and, when given, a text "message" into a JSON object. The readers accept only a JSON boolean
 * true as success or as already logged in, so the text "true" or the number 1 counts as false.
 */
#include "providers/account_result.h"

#include "service/api_envelope.h"
#include "utils/json_text.h"
#include "utils/json_variant.h"

AccountResult AccountResult::succeeded() {
    boost::json::object m;
    m["success"] = true;
    return AccountResult(std::move(m));
}

AccountResult AccountResult::succeeded(const QString& message) {
    boost::json::object m;
    m["success"] = true;
    m["message"] = json_text::toJson(message);
    return AccountResult(std::move(m));
}

AccountResult AccountResult::failed(const QString& message) {
    boost::json::object m;
    m["success"] = false;
    m["message"] = json_text::toJson(message);
    return AccountResult(std::move(m));
}

bool AccountResult::success() const {
    const boost::json::value* v = map_.if_contains("success");
    return v && v->is_bool() && v->get_bool();
}

QString AccountResult::message() const {
    const boost::json::value* v = map_.if_contains("message");
    if (!v || v->is_null())
        return QString();
    // A present, non-null message that is not a string is still turned into text by
    // ApiEnvelope::textForm rather than dropped.
    return ApiEnvelope::textForm(*v);
}

bool AccountResult::isAlreadyLoggedIn() const {
    const boost::json::value* v = map_.if_contains("isAlreadyLoggedIn");
    return v && v->is_bool() && v->get_bool();
}

QVariantMap AccountResult::toVariantMap() const {
    return json_variant::toVariantMap(map_);
}
