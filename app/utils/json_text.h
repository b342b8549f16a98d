#pragma once

#include <QString>

#include <boost/json.hpp>

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

// Bridges between Qt texts and Boost.JSON, which keeps the key order of objects and keeps
// integers and doubles apart.
//
// Texts are read as ECMAScript's JSON.parse reads them: a lone surrogate escape ("\ud83d", what a
// service writes for a text cut in the middle of an emoji) is kept as that one UTF-16 code unit,
// and a leading U+FEFF stays part of the text. Inside a boost::json::string a lone code unit is
// held as its three-byte generalised UTF-8 form (0xED 0xA0..0xBF 0x80..0xBF), which only the
// functions below read and write; serialize() writes it back as its "\uXXXX" escape. Numbers are
// read to the nearest double (Boost.JSON's own reading of many is one unit in the last place
// off), and serialize() writes text that reads back to the same value.
namespace json_text {

// Nesting that real documents reach (a regulation tree inside the service's envelope); deeper
// input is refused by parse().
inline constexpr std::size_t maxDepth = 512;

// Why and where a text could not be read.
struct ParseError {
    boost::system::error_code code;
    std::size_t offset = 0; // bytes from the start of the text
    std::size_t line = 0;   // from 1
    std::size_t column = 0; // from 1, in characters

    explicit operator bool() const { return bool(code); }
    // "syntax error at line 3, column 14"
    std::string message() const;
};

// The text of a JSON string, lone surrogates and a leading U+FEFF included.
QString toQString(boost::json::string_view s);
// The JSON string of a text; a lone surrogate stays one (see above).
boost::json::string toJson(const QString& s);

// Parses text (UTF-8) with the depth limit above, into sp's storage. Sets error and returns null
// on failure.
boost::json::value parse(std::string_view text, ParseError& error,
                         boost::json::storage_ptr sp = {});
boost::json::value parse(const QString& text, ParseError& error);

// Compact serialisation without recursion (values of any depth), as UTF-8. Doubles are written
// in their shortest form that reads back to the same double, always with a point or an exponent
// so that they read back as doubles; the infinities that reading "1e400" gives are written
// "1e999" and "-1e999".
std::string serializeUtf8(const boost::json::value& value);
std::string serializeUtf8(const boost::json::array& array);
std::string serializeUtf8(const boost::json::object& object);
QString serialize(const boost::json::value& value);
QString serialize(const boost::json::array& array);
QString serialize(const boost::json::object& object);

// A JSON object that may nest deeper than a thread's stack could follow (Boost.JSON destroys
// values recursively): it is taken apart level by level when it ends.
class DeepObject {
public:
    DeepObject() = default;
    explicit DeepObject(boost::json::object object)
        : object_(std::move(object)) {}
    DeepObject(DeepObject&& other) noexcept = default;
    DeepObject& operator=(DeepObject&& other) noexcept;
    DeepObject(const DeepObject&) = delete;
    DeepObject& operator=(const DeepObject&) = delete;
    ~DeepObject();

    const boost::json::object& operator*() const { return object_; }
    const boost::json::object* operator->() const { return &object_; }

private:
    boost::json::object object_;
};

// The texts of the elements of the array under key in the JSON object text, exactly as they
// appear in it (the key matched as written, without escapes). Empty when the text is not such an
// object or the member is not an array. The text is assumed to be valid JSON (parse() it first).
std::vector<std::string_view> memberArrayElementTexts(std::string_view objectText,
                                                      std::string_view key);

} // namespace json_text
