#pragma once

#include <QString>
#include <QVariantMap>

#include <boost/json.hpp>

// The map an account operation returns to its screen: always "success" (boolean) and, except for
// a plain sign-in or registration success, "message" (text); a refused sign-in adds
// "isAlreadyLoggedIn". The password change and the forgotten password hand back the service's
// answer object unchanged, which is held here as well (its keys in the order received).
class AccountResult {
public:
    AccountResult() = default;
    explicit AccountResult(boost::json::object map)
        : map_(std::move(map)) {}

    static AccountResult succeeded();
    static AccountResult succeeded(const QString& message);
    static AccountResult failed(const QString& message);

    // "success" is the boolean true.
    bool success() const;
    // The text form of "message"; empty when absent or null.
    QString message() const;
    // "isAlreadyLoggedIn" is the boolean true.
    bool isAlreadyLoggedIn() const;
    bool contains(std::string_view key) const { return map_.contains(key); }

    const boost::json::object& map() const { return map_; }
    // For QML (keys sorted, as a QVariantMap keeps them).
    QVariantMap toVariantMap() const;

private:
    boost::json::object map_;
};
