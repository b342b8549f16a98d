#include "utils/json_parts.h"

#include "utils/json_scan.h"
#include "utils/json_text.h"
#include "utils/spread_work.h"

#include <algorithm>
#include <atomic>

namespace json = boost::json;

namespace json_parts {
namespace {

constexpr std::size_t kNone = json_scan::npos;
using json_scan::skipSpace;
using json_scan::stringEnd;
using json_scan::valueEnd;

struct Span {
    std::size_t begin;
    std::size_t end;
};

// A member's list to be read in parts: its text and its elements' texts.
struct Cut {
    std::string key;
    Span list;
    std::vector<Span> elements;
};

// One past the end of the list that starts at i (t[i] == '['), its elements' texts appended to
// elements; kNone when it is not a list of values.
std::size_t listEnd(std::string_view t, std::size_t i, std::vector<Span>& elements) {
    i = skipSpace(t, i + 1);
    if (i < t.size() && t[i] == ']')
        return i + 1;
    while (i < t.size()) {
        const std::size_t end = valueEnd(t, i);
        if (end == kNone || end == i)
            return kNone;
        elements.push_back(Span{i, end});
        i = skipSpace(t, end);
        if (i < t.size() && t[i] == ',') {
            i = skipSpace(t, i + 1);
            continue;
        }
        return i < t.size() && t[i] == ']' ? i + 1 : kNone;
    }
    return kNone;
}

// The members of the top object that are read in parts; nullopt when the text is not an object as
// expected, or none of its members is worth it.
std::optional<std::vector<Cut>>
planCuts(std::string_view t, std::initializer_list<std::string_view> keys, std::size_t partBytes) {
    std::vector<Cut> cuts;
    std::vector<std::string_view> seen;
    std::size_t i = skipSpace(t, 0);
    if (i >= t.size() || t[i] != '{')
        return std::nullopt;
    i = skipSpace(t, i + 1);
    while (true) {
        if (i >= t.size() || t[i] != '"')
            return std::nullopt;
        const std::size_t keyEnd = stringEnd(t, i);
        if (keyEnd == kNone)
            return std::nullopt;
        const std::string_view key = t.substr(i + 1, keyEnd - i - 2);
        // A key written with escapes could name a member twice: read such a text whole.
        if (key.find('\\') != kNone)
            return std::nullopt;
        i = skipSpace(t, keyEnd);
        if (i >= t.size() || t[i] != ':')
            return std::nullopt;
        i = skipSpace(t, i + 1);
        const bool wanted = std::find(keys.begin(), keys.end(), key) != keys.end();
        if (wanted) {
            // A member named twice is read whole, as the whole text's reading takes it.
            if (std::find(seen.begin(), seen.end(), key) != seen.end())
                return std::nullopt;
            seen.push_back(key);
        }
        std::size_t end = kNone;
        if (wanted && i < t.size() && t[i] == '[') {
            // Its elements are found on the way through it.
            Cut cut{std::string(key), Span{i, kNone}, {}};
            end = listEnd(t, i, cut.elements);
            if (end == kNone)
                return std::nullopt;
            cut.list.end = end;
            if (end - i > partBytes)
                cuts.push_back(std::move(cut));
        } else {
            end = valueEnd(t, i);
            if (end == kNone)
                return std::nullopt;
        }
        i = skipSpace(t, end);
        if (i < t.size() && t[i] == ',') {
            i = skipSpace(t, i + 1);
            continue;
        }
        if (i >= t.size() || t[i] != '}' || skipSpace(t, i + 1) != t.size())
            return std::nullopt;
        break;
    }
    if (cuts.empty())
        return std::nullopt;
    return cuts;
}

// A run of one list's elements read on its own.
struct Part {
    std::size_t cut;
    std::size_t first; // index of its first element in the list
    std::size_t count;
    std::string text; // "[[" elements "]]": the elements stand as deep as in the whole text
};

} // namespace

const Elements* Document::list(std::string_view key) const {
    for (const auto& [name, elements] : lists_)
        if (name == key)
            return &elements;
    return nullptr;
}

std::optional<Document> parse(std::string_view text, std::initializer_list<std::string_view> keys,
                              std::size_t partBytes, json::storage_ptr sp) {
    std::optional<std::vector<Cut>> planned = planCuts(text, keys, partBytes);
    if (!planned)
        return std::nullopt;
    const std::vector<Cut>& cuts = *planned;

    // The object with each cut list left empty.
    std::string object;
    object.reserve(text.size() / 16);
    std::size_t copied = 0;
    for (const Cut& cut : cuts) {
        object.append(text.substr(copied, cut.list.begin - copied));
        object.append("[]");
        copied = cut.list.end;
    }
    object.append(text.substr(copied));

    std::vector<Part> parts;
    for (std::size_t c = 0; c < cuts.size(); ++c) {
        const std::vector<Span>& elements = cuts[c].elements;
        std::size_t first = 0;
        while (first < elements.size()) {
            std::size_t last = first;
            while (last + 1 < elements.size() &&
                   elements[last + 1].end - elements[first].begin <= partBytes)
                ++last;
            Part part{c, first, last - first + 1, std::string()};
            const std::size_t begin = elements[first].begin;
            part.text.reserve(elements[last].end - begin + 4);
            part.text.append("[[");
            part.text.append(text.substr(begin, elements[last].end - begin));
            part.text.append("]]");
            parts.push_back(std::move(part));
            first = last + 1;
        }
    }

    Document document;
    document.arenas_.resize(parts.size());
    document.parts_.resize(parts.size());
    std::atomic<bool> failed{false};
    spread_work::run(int(parts.size()) + 1, [&](int index) {
        if (failed)
            return;
        try {
            json_text::ParseError error;
            if (index == 0) {
                document.object_.emplace(json_text::parse(object, error, sp));
                if (error || !document.object_->is_object())
                    failed = true;
                return;
            }
            const std::size_t k = std::size_t(index - 1);
            auto arena = std::make_unique<json::monotonic_resource>();
            json::value read =
                json_text::parse(parts[k].text, error, json::storage_ptr(arena.get()));
            // The elements must be what the cut found: one list holding that many.
            if (error || !read.is_array() || read.get_array().size() != 1 ||
                !read.get_array()[0].is_array() ||
                read.get_array()[0].get_array().size() != parts[k].count) {
                failed = true;
                return;
            }
            document.parts_[k].emplace(std::move(read));
            document.arenas_[k] = std::move(arena);
        } catch (...) {
            failed = true;
        }
    });
    if (failed)
        return std::nullopt;

    for (const Cut& cut : cuts) {
        Elements elements;
        elements.reserve(cut.elements.size());
        document.lists_.emplace_back(cut.key, std::move(elements));
    }
    for (std::size_t k = 0; k < parts.size(); ++k) {
        Elements& elements = document.lists_[parts[k].cut].second;
        for (const json::value& v : document.parts_[k]->get_array()[0].get_array())
            elements.append(v);
    }
    return document;
}

} // namespace json_parts
