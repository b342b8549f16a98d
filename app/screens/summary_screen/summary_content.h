#pragma once

#include <QString>

#include <boost/json/object.hpp>
#include <boost/json/value.hpp>

// The pure work of the summary screen: what it shows of the service's summary of a regulation
// ("data" of GET /regulations/<id>/summary), the plain text of its HTML and the share texts.
namespace summary_content {

// A value by its text form: a text as it is, a number as written, true/false; nullopt when the
// key is absent or null.
std::optional<QString> textOf(const boost::json::object& o, std::string_view key);

// Summary HTML as plain text: line breaks for <br>, paragraphs, list items and headings, " • "
// before each list item, every other tag removed, entities decoded, the ends trimmed.
QString cleanHtml(const QString& html);

// The identity card.
QString typeChip(const boost::json::object& summary);      // "Peraturan" when absent
QString title(const boost::json::object& summary);         // empty when absent
QString subTitle(const boost::json::object& summary);      // empty: no line
QString numberAndYear(const boost::json::object& summary); // "No. <nomor> Th. <tahun>", "-" each
QString dateOfForce(const boost::json::object& summary);   // "-" when absent
// The executive summary's plain text: "summary", else "description", else the fixed text.
QString summaryText(const boost::json::object& summary);

// One line of the outline card.
struct OutlineLine {
    QString text;
    int indent = 0;     // left indent
    int spaceAbove = 3; // the space below is always 3
    double size = 12;
    int weight = 400;  // 700 bold, 600 semi-bold, 400 normal
    bool teal = false; // teal, else grey

    bool operator==(const OutlineLine&) const = default;
};
OutlineLine outlineLine(const boost::json::object& entry);
// The entries of "outline" that are objects, in order; empty when absent, null, not an array.
boost::json::array outlineEntries(const boost::json::object& summary);
// "<total_pasal> Pasal[ • <total_bab> Bab]" when "total_pasal" is a number above 0, else
// "Ikhtisar susunan batang tubuh naskah".
QString outlineCountLine(const boost::json::object& summary);

// ---- sharing ----
// "share_" + "short_title" (or "peraturan") with every character but ASCII letters and digits
// made "_", one for one.
QString campaign(const boost::json::object& summary);
// The web-preview link of one share channel: <base>/preview/<id>?utm_source=<source>&
// utm_medium=social&utm_campaign=<campaign>. The id goes in as one path segment (an id of safe
// characters stays as it is); empty when the id cannot be one.
QString shareUrl(const QString& webPreviewBaseUrl, const QString& regulationId,
                 const QString& source, const boost::json::object& summary);
// "title" and "short_title" for the share texts ("Peraturan" when absent).
QString shareTitle(const boost::json::object& summary);
QString shareShortTitle(const boost::json::object& summary);

// The addresses and texts of the four channels, for the link of each.
QString whatsappUrl(const QString& sendUrl, const boost::json::object& summary,
                    const QString& link);
QString tweetUrl(const QString& intentUrl, const boost::json::object& summary, const QString& link);
QString universalShareText(const boost::json::object& summary, const QString& link);

// Percent-encoding of one URI component (what encodeURIComponent leaves stays).
QString encodeComponent(const QString& text);

} // namespace summary_content
