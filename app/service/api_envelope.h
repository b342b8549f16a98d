#pragma once

#include <QByteArray>
#include <QString>

#include <boost/json.hpp>

#include <optional>
#include <string_view>

// The JSON object of every answer of the service: "success" (boolean), "message" (a sentence
// for the user, optional), the payload under "data" or its own name, and on some answers "code",
// "isAlreadyLoggedIn" or "tempPassword".
//
// A caller that reads "success" treats a body that is not a JSON object, and a "success" that is
// not a boolean, as a failed call; error() then says which (never quoting the body).
class ApiEnvelope {
public:
    // Reads an answer's body; never throws.
    static ApiEnvelope read(const QByteArray& body);

    // The body is a JSON object.
    bool isObject() const { return isObject_; }
    // The body is a JSON object with a boolean "success".
    bool isReadable() const { return isObject_ && success().has_value(); }
    // Why the answer cannot be read (empty when isReadable()), in English for the debug log.
    QString error() const;
    // The same for the user (empty when isReadable()).
    QString userError() const;

    // "success" when it is a boolean.
    std::optional<bool> success() const;
    // "success" is the boolean true.
    bool succeeded() const { return success().value_or(false); }

    // The text form of "message" (a text as it is, another JSON value serialised); nullopt when
    // the key is absent or null.
    std::optional<QString> message() const;
    QString messageOr(const QString& fallback) const { return message().value_or(fallback); }

    // The value under key; nullptr when absent (a JSON null is returned as a value).
    const boost::json::value* find(std::string_view key) const;
    // The value under key unless it is absent or null.
    const boost::json::value* findPresent(std::string_view key) const;
    // The whole object (empty when the body is not an object).
    const boost::json::object& object() const { return object_; }

    // The text form of a JSON value: a text as it is, anything else serialised.
    static QString textForm(const boost::json::value& value);

private:
    boost::json::object object_;
    bool isObject_ = false;
    bool isJson_ = false;
};
