#pragma once

#include <QString>
#include <QVariant>

#include <string_view>

class AuthProvider;

// The signed-in user's record as the home screen's account views show it.
namespace user_values {

// The value under key as a text (a text as it is, another value in its JSON form); the empty
// text when there is no record or the value is absent or null.
QString userText(const AuthProvider* auth, std::string_view key);

// "profilePhoto" for the avatar: its text, or null when there is no record or no photo.
QVariant userPhoto(const AuthProvider* auth);

} // namespace user_values
