/*
 * Finds where JSON strings and values end by scanning bytes, without parsing them. valueEnd
 * decides by the first character: a string goes to stringEnd, an object or array is walked with
 * one depth counter that jumps over strings through stringEnd, and anything else runs to a
 * delimiter.
 */
#include "utils/json_scan.h"

#include <cstring>

namespace json_scan {
namespace {

bool isSpace(char c) {
    return c == ' ' || c == '\t' || c == '\n' || c == '\r';
}

} // namespace

std::size_t skipSpace(std::string_view t, std::size_t i) {
    while (i < t.size() && isSpace(t[i]))
        ++i;
    return i;
}

std::size_t stringEnd(std::string_view t, std::size_t i) {
    // A quote closes the string unless an odd number of backslashes stands right before it.
    const std::size_t open = i;
    ++i;
    while (i < t.size()) {
        const void* found = std::memchr(t.data() + i, '"', t.size() - i);
        if (!found)
            return npos;
        const std::size_t quote = std::size_t(static_cast<const char*>(found) - t.data());
        std::size_t backslashes = 0;
        // Backslashes are counted back only down to the opening quote: in "a\"b" the inner quote
        // has one before it, an odd count, so the search moves on to the next quote.
        while (quote - backslashes - 1 > open && t[quote - backslashes - 1] == '\\')
            ++backslashes;
        if (backslashes % 2 == 0)
            return quote + 1;
        i = quote + 1;
    }
    return npos;
}

std::size_t valueEnd(std::string_view t, std::size_t i) {
    if (i >= t.size())
        return npos;
    if (t[i] == '"')
        return stringEnd(t, i);
    if (t[i] == '{' || t[i] == '[') {
        std::size_t depth = 0;
        while (i < t.size()) {
            const char c = t[i];
            if (c == '"') {
                i = stringEnd(t, i);
                if (i == npos)
                    return npos;
                continue;
            }
            if (c == '{' || c == '[') {
                ++depth;
            } else if (c == '}' || c == ']') {
                if (--depth == 0)
                    return i + 1;
            }
            ++i;
        }
        return npos;
    }
    // A bare word or number stops before white space, a comma or a closing bracket, so a value
    // standing on such a character gives an empty span with i unchanged.
    while (i < t.size() && !isSpace(t[i]) && t[i] != ',' && t[i] != ']' && t[i] != '}')
        ++i;
    return i;
}

} // namespace json_scan
