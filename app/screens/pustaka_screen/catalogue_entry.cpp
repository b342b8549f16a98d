/*
 * Wraps one catalogue JSON object with accessors and, in namespace catalogue, builds the page
 * query, reads a page answer and decides whether an update exists. The entry is not checked when
 * it is built; each accessor reads its key on every call and turns a missing or unexpected value
 * into empty text or nullopt. readPage is strict about the shape of the answer and throws
 * CatalogueError.
 */
#include "screens/pustaka_screen/catalogue_entry.h"

#include "service/api_envelope.h"
#include "utils/iso_instant.h"
#include "utils/json_text.h"

#include <cmath>

// Null counts as absent. Any other value goes through ApiEnvelope::textForm; for example, an id of
// 42 gives "42".
QString CatalogueEntry::textAt(const char* key) const {
    const boost::json::value* v = json_.if_contains(key);
    if (!v || v->is_null())
        return QString();
    return ApiEnvelope::textForm(*v);
}

QString CatalogueEntry::id() const {
    return textAt("id");
}

QString CatalogueEntry::title() const {
    return textAt("title");
}

// An absent key, a null value and an empty text all give nullopt.
std::optional<QString> CatalogueEntry::subTitle() const {
    const QString s = textAt("sub_title");
    if (s.isEmpty())
        return std::nullopt;
    return s;
}

// A non-string value, such as a number, gives nullopt; the text is not parsed here.
std::optional<QString> CatalogueEntry::updatedAt() const {
    const boost::json::value* v = json_.if_contains("updated_at");
    if (!v || !v->is_string())
        return std::nullopt;
    return json_text::toQString(v->get_string());
}

// Example: 3 gives "Diunduh: 3x". Zero, negative values, NaN, infinity, booleans and strings give
// empty text.
QString CatalogueEntry::downloadCountText() const {
    const boost::json::value* v = json_.if_contains("download_count");
    if (!v)
        return QString();
    QString number;
    if (v->is_int64() && v->get_int64() > 0) {
        number = QString::number(v->get_int64());
    } else if (v->is_uint64() && v->get_uint64() > 0) {
        number = QString::number(v->get_uint64());
    } else if (v->is_double() && v->get_double() > 0 && std::isfinite(v->get_double())) {
        const double d = v->get_double();
        // A whole double below 1e15 prints as an integer (12.0 gives "12") because a double still
        // holds every integer in that range exactly; other values print with 15 significant digits
        // (2.5 gives "2.5").
        number = d == std::floor(d) && d < 1e15 ? QString::number(qint64(d))
                                                : QString::number(d, 'g', 15);
    } else {
        return QString();
    }
    return QStringLiteral("Diunduh: ") + number + QLatin1Char('x');
}

namespace catalogue {

QStringList defaultCategories() {
    return {QStringLiteral("All"),
            QStringLiteral("Undang-Undang"),
            QStringLiteral("Peraturan Pemerintah"),
            QStringLiteral("Peraturan Presiden"),
            QStringLiteral("Peraturan Menteri"),
            QStringLiteral("Peraturan Daerah")};
}

// Example: page 2, search "pajak" and type "All" give page=2&limit=20&search=pajak with no type
// filter.
service::Query pageQuery(int page, const QString& searchQuery, const QString& selectedJenis) {
    service::Query q;
    q.add(QStringLiteral("page"), QString::number(page));
    q.add(QStringLiteral("limit"), QString::number(kPageSize));
    if (!searchQuery.isEmpty())
        q.add(QStringLiteral("search"), searchQuery);
    if (selectedJenis != QLatin1String("All"))
        q.add(QStringLiteral("jenis_peraturan"), selectedJenis);
    return q;
}

// An unreadable envelope throws with the envelope's own error text; a readable answer whose
// success flag is false gives nullopt.
std::optional<Page> readPage(const QByteArray& body) {
    const ApiEnvelope answer = ApiEnvelope::read(body);
    if (!answer.isReadable())
        throw CatalogueError(answer.error().toStdString());
    if (!answer.succeeded())
        return std::nullopt;
    const boost::json::value* data = answer.findPresent("data");
    if (!data)
        throw CatalogueError("the server's answer has no \"data\"");
    if (!data->is_object())
        throw CatalogueError("the server's \"data\" is not an object");
    Page page;
    const boost::json::value* list = data->get_object().if_contains("regulations");
    // An absent or null "regulations" reads as an empty page, whose hasMore is then false.
    if (list && !list->is_null()) {
        if (!list->is_array())
            throw CatalogueError("the server's \"regulations\" is not a list");
        for (const boost::json::value& v : list->get_array()) {
            if (!v.is_object())
                throw CatalogueError("an entry of the server's \"regulations\" is not an object");
            page.entries.append(CatalogueEntry(v.get_object()));
        }
    }
    // A page with exactly kPageSize entries sets hasMore, so when the last page is exactly full,
    // one more request is needed, and it returns an empty page.
    page.hasMore = page.entries.size() >= kPageSize;
    return page;
}

// All three inputs are required. Equal instants give false, as does a time on either side that
// does not parse.
bool isUpdateAvailable(bool downloaded, const std::optional<QString>& catalogueUpdatedAt,
                       const std::optional<QString>& storedUpdatedAt) {
    if (!downloaded || !catalogueUpdatedAt || !storedUpdatedAt)
        return false;
    const auto remote = iso_instant::parse(*catalogueUpdatedAt);
    const auto local = iso_instant::parse(*storedUpdatedAt);
    return remote && local && *remote > *local;
}

} // namespace catalogue
