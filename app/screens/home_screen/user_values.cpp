/*
 * Reads fields of the signed-in user's JSON record from AuthProvider. A missing provider, record
 * or key counts as absent, and so does a JSON null. userText renders the value through
 * ApiEnvelope::textForm, and userPhoto wraps that text in a variant, or returns a null variant.
 */
#include "screens/home_screen/user_values.h"

#include "providers/auth_provider.h"
#include "service/api_envelope.h"

namespace user_values {

namespace {

// Returns one pointer that is null for every absent case, so callers test a single value.
const boost::json::value* presentValue(const AuthProvider* auth, std::string_view key) {
    if (!auth || !auth->user())
        return nullptr;
    const boost::json::value* v = auth->user()->if_contains(key);
    return v && !v->is_null() ? v : nullptr;
}

} // namespace

QString userText(const AuthProvider* auth, std::string_view key) {
    const boost::json::value* v = presentValue(auth, key);
    return v ? ApiEnvelope::textForm(*v) : QString();
}

QVariant userPhoto(const AuthProvider* auth) {
    const boost::json::value* v = presentValue(auth, "profilePhoto");
    return v ? QVariant(ApiEnvelope::textForm(*v)) : QVariant::fromValue(nullptr);
}

} // namespace user_values
