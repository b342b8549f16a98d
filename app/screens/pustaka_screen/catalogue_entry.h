#pragma once

#include "service/service_client.h"

#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>

#include <boost/json/object.hpp>

#include <optional>
#include <stdexcept>

// One entry of a catalogue page: a JSON object of "data"."regulations", held as received.
class CatalogueEntry {
public:
    CatalogueEntry() = default;
    explicit CatalogueEntry(boost::json::object json)
        : json_(std::move(json)) {}

    const boost::json::object& json() const { return json_; }

    // "id" and "title" as text: a text as it is, another value in its JSON form, absent or null
    // as the empty text.
    QString id() const;
    QString title() const;
    // "sub_title" when it is present and its text is not empty.
    std::optional<QString> subTitle() const;
    // "updated_at" when it is a text.
    std::optional<QString> updatedAt() const;
    // "Diunduh: <n>x" when "download_count" is a number greater than 0; empty otherwise.
    QString downloadCountText() const;

private:
    QString textAt(const char* key) const;
    boost::json::object json_;
};

// A catalogue answer that cannot be read.
class CatalogueError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

namespace catalogue {

// Entries per page; a shorter page is the last one.
inline constexpr int kPageSize = 20;

// The type chips before the service's list arrives.
QStringList defaultCategories();

// The query of GET "/regulations": "page", "limit", then "search" (when not empty) and
// "jenis_peraturan" (when not "All"), in this order.
service::Query pageQuery(int page, const QString& searchQuery, const QString& selectedJenis);

struct Page {
    QList<CatalogueEntry> entries;
    // The page was full, so the service may hold more.
    bool hasMore = true;
};

// Reads the body of a 200 answer to a catalogue page. nullopt when "success" is false. Throws
// CatalogueError when the body is not a JSON object, "success" is not a boolean, "data" is missing
// or not an object, or "regulations" is neither absent nor a list of objects.
std::optional<Page> readPage(const QByteArray& body);

// Whether the stored copy of a downloaded entry is older than the catalogue's: both times are
// given and read as ISO 8601, and the catalogue's instant is strictly later. Any text that does
// not read gives false.
bool isUpdateAvailable(bool downloaded, const std::optional<QString>& catalogueUpdatedAt,
                       const std::optional<QString>& storedUpdatedAt);

} // namespace catalogue
