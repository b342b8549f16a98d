#pragma once

#include <boost/json/monotonic_resource.hpp>
#include <boost/json/object.hpp>
#include <boost/json/storage_ptr.hpp>
#include <boost/json/value.hpp>

#include <cstddef>
#include <initializer_list>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

// A large JSON object read in parts on the threads that are free: the long lists of some of its
// members are cut between their elements and each run of elements is read on its own, the rest of
// the object at the same time. The values are those that json_text::parse reads from the whole
// text; any text that is not a JSON object (or a part that does not read) gives no document, and
// json_text::parse of the whole text then says where it fails.
namespace json_parts {

// The elements of one list, in order, wherever they are held.
class Elements {
public:
    std::size_t size() const { return items_.size(); }
    const boost::json::value& operator[](std::size_t index) const { return *items_[index]; }
    void append(const boost::json::value& item) { items_.push_back(&item); }
    void reserve(std::size_t count) { items_.reserve(count); }

private:
    std::vector<const boost::json::value*> items_;
};

class Document {
public:
    // The object, each list that was read in parts left empty in it.
    const boost::json::object& object() const { return object_->get_object(); }
    // The elements of a list read in parts, or nullptr when the member was read with the object.
    const Elements* list(std::string_view key) const;

private:
    friend std::optional<Document> parse(std::string_view, std::initializer_list<std::string_view>,
                                         std::size_t, boost::json::storage_ptr);
    // Declared first: what the parts are made in outlives them.
    std::vector<std::unique_ptr<boost::json::monotonic_resource>> arenas_;
    // Emplaced, never assigned: an assigned value would be copied into the default storage.
    std::vector<std::optional<boost::json::value>> parts_;
    std::optional<boost::json::value> object_;
    std::vector<std::pair<std::string, Elements>> lists_;
};

// Reads text as an object whose members named in keys, where they are lists of more than
// partBytes bytes of text, are read in parts of about partBytes each. The object itself is made
// in sp's storage; the parts in storage of their own that the document holds.
std::optional<Document> parse(std::string_view text, std::initializer_list<std::string_view> keys,
                              std::size_t partBytes, boost::json::storage_ptr sp = {});

} // namespace json_parts
