#pragma once

#include <cstddef>
#include <string_view>

// Finding where the values of a JSON text begin and end without reading them: for cutting a text
// into the texts of its members or elements. Brackets are only counted and words and numbers not
// checked, so a cut of text that is not JSON is caught only when the pieces are read.
namespace json_scan {

inline constexpr std::size_t npos = std::string_view::npos;

// The first position from i on that is not JSON white space.
std::size_t skipSpace(std::string_view text, std::size_t i);
// One past the closing quote of the string whose opening quote is at i; npos when it has none.
std::size_t stringEnd(std::string_view text, std::size_t i);
// One past the end of the value that starts at i (a string, an object or a list with everything
// in it, or a bare word or number); npos when it does not end.
std::size_t valueEnd(std::string_view text, std::size_t i);

} // namespace json_scan
