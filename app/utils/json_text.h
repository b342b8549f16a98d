#pragma once

#include <QString>

#include <boost/json.hpp>

#include <string_view>
#include <vector>

// Bridges between Qt texts and Boost.JSON, which keeps the key order of objects and keeps
// integers and doubles apart.
namespace json_text {

// Nesting that real documents reach (a regulation tree inside the service's envelope); deeper
// input is refused by parse().
inline constexpr std::size_t maxDepth = 512;

inline QString toQString(boost::json::string_view s) {
    return QString::fromUtf8(s.data(), qsizetype(s.size()));
}

inline boost::json::string toJson(const QString& s) {
    const QByteArray utf8 = s.toUtf8();
    return boost::json::string(
        boost::json::string_view(utf8.constData(), std::size_t(utf8.size())));
}

// Parses text (UTF-8) with the depth limit above. Sets ec and returns null on failure.
boost::json::value parse(std::string_view text, boost::system::error_code& ec);
boost::json::value parse(const QString& text, boost::system::error_code& ec);

// Compact serialisation, as UTF-8 in a QString.
QString serialize(const boost::json::value& value);

// The texts of the elements of the array under key in the JSON object text, exactly as they
// appear in it (the key matched as written, without escapes). Empty when the text is not such an
// object or the member is not an array. The text is assumed to be valid JSON (parse() it first).
std::vector<std::string_view> memberArrayElementTexts(std::string_view objectText,
                                                      std::string_view key);

} // namespace json_text
