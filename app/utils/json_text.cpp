#include "utils/json_text.h"

namespace json_text {

boost::json::value parse(std::string_view text, boost::system::error_code& ec) {
    boost::json::parse_options options;
    options.max_depth = maxDepth;
    boost::json::value v = boost::json::parse(boost::json::string_view(text.data(), text.size()),
                                              ec, boost::json::storage_ptr(), options);
    if (ec)
        return nullptr;
    return v;
}

boost::json::value parse(const QString& text, boost::system::error_code& ec) {
    const QByteArray utf8 = text.toUtf8();
    return parse(std::string_view(utf8.constData(), std::size_t(utf8.size())), ec);
}

QString serialize(const boost::json::value& value) {
    return QString::fromStdString(boost::json::serialize(value));
}

namespace {

bool isSpace(char c) {
    return c == ' ' || c == '\t' || c == '\n' || c == '\r';
}

std::size_t skipSpace(std::string_view t, std::size_t i) {
    while (i < t.size() && isSpace(t[i]))
        ++i;
    return i;
}

// The position after the string that starts at i (a quote); npos when it does not end.
std::size_t skipString(std::string_view t, std::size_t i) {
    for (++i; i < t.size(); ++i) {
        if (t[i] == '\\')
            ++i;
        else if (t[i] == '"')
            return i + 1;
    }
    return std::string_view::npos;
}

// The position after the value that starts at i; npos when it does not end.
std::size_t skipValue(std::string_view t, std::size_t i) {
    if (i >= t.size())
        return std::string_view::npos;
    if (t[i] == '"')
        return skipString(t, i);
    if (t[i] == '{' || t[i] == '[') {
        int depth = 0;
        while (i < t.size()) {
            const char c = t[i];
            if (c == '"') {
                i = skipString(t, i);
                if (i == std::string_view::npos)
                    return i;
                continue;
            }
            if (c == '{' || c == '[')
                ++depth;
            else if ((c == '}' || c == ']') && --depth == 0)
                return i + 1;
            ++i;
        }
        return std::string_view::npos;
    }
    while (i < t.size() && t[i] != ',' && t[i] != '}' && t[i] != ']' && !isSpace(t[i]))
        ++i;
    return i;
}

} // namespace

std::vector<std::string_view> memberArrayElementTexts(std::string_view t, std::string_view key) {
    constexpr auto npos = std::string_view::npos;
    std::vector<std::string_view> out;
    std::size_t i = skipSpace(t, 0);
    if (i >= t.size() || t[i] != '{')
        return out;
    i = skipSpace(t, i + 1);
    std::string_view found;
    while (i < t.size() && t[i] == '"') {
        const std::size_t keyEnd = skipString(t, i);
        if (keyEnd == npos)
            return out;
        const std::string_view name = t.substr(i + 1, keyEnd - i - 2);
        i = skipSpace(t, keyEnd);
        if (i >= t.size() || t[i] != ':')
            return out;
        const std::size_t start = skipSpace(t, i + 1);
        const std::size_t end = skipValue(t, start);
        if (end == npos)
            return out;
        if (name == key)
            found = t.substr(start, end - start); // the last of duplicate keys, as parse() keeps
        i = skipSpace(t, end);
        if (i < t.size() && t[i] == ',')
            i = skipSpace(t, i + 1);
    }
    if (found.empty() || found.front() != '[')
        return out;
    std::size_t j = skipSpace(found, 1);
    while (j < found.size() && found[j] != ']') {
        const std::size_t end = skipValue(found, j);
        if (end == npos)
            return {};
        out.push_back(found.substr(j, end - j));
        j = skipSpace(found, end);
        if (j < found.size() && found[j] == ',')
            j = skipSpace(found, j + 1);
    }
    return out;
}

} // namespace json_text
