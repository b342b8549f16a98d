/*
 * Turns the service's summary object of one regulation into the texts and outline lines the
 * summary screen shows, and builds its share links and texts. Every reader goes through textOf,
 * which renders a present, non-null value as text (numbers through numberText) and leaves the
 * fallback to the caller through value_or. Nothing here keeps state: cleanHtml reduces the summary
 * HTML to plain text, outlineLine maps one outline entry to its layout, shareUrl takes its
 * campaign from campaign, and the channel builders wrap the short title, title and a given link.
 */
#include "screens/summary_screen/summary_content.h"

#include "service/api_envelope.h"
#include "service/service_client.h"
#include "utils/ecma_regex.h"
#include "utils/html_helper.h"
#include "utils/json_text.h"

#include <QUrl>

#include <cmath>

namespace summary_content {

namespace {

// Fallback label of the type chip and of both share titles when their keys are absent or null.
const QString kPeraturan = QStringLiteral("Peraturan");

QString numberText(const boost::json::value& v) {
    if (v.is_int64())
        return QString::number(v.get_int64());
    if (v.is_uint64())
        return QString::number(v.get_uint64());
    if (v.is_double()) {
        const double d = v.get_double();
        // Only finite whole values below 1e15 in magnitude take the integer path, where the cast
        // to qint64 is exact; others, such as 1e20 or NaN, use QString::number's default form.
        if (std::isfinite(d) && d == std::floor(d) && std::fabs(d) < 1e15)
            return QString::number(qint64(d)) + QStringLiteral(".0");
        return QString::number(d);
    }
    // Reached only when a caller passes a non-number; textOf and outlineCountLine check is_number
    // first.
    return ApiEnvelope::textForm(v);
}

} // namespace

std::optional<QString> textOf(const boost::json::object& o, std::string_view key) {
    const boost::json::value* v = o.if_contains(key);
    // A JSON null counts as absent, so value_or fallbacks apply to both; an empty string is
    // returned as an empty text and does not trigger them.
    if (!v || v->is_null())
        return std::nullopt;
    if (v->is_string())
        return json_text::toQString(v->get_string());
    if (v->is_number())
        return numberText(*v);
    // Booleans, arrays and objects are handed to ApiEnvelope::textForm.
    return ApiEnvelope::textForm(*v);
}

// The regexes are built once per process as function statics. Block-ending tags become line breaks
// before the catch-all tag pass, which would otherwise delete them without trace; entities are
// decoded only after all tags are gone, so an encoded "&lt;b&gt;" survives as the text "<b>".
// Example: "<p>A</p><ul><li>B</li></ul>" becomes "A\n\n<ul> • B\n</ul>", then "A\n\n • B\n", and
// trimmed "A\n\n • B".
QString cleanHtml(const QString& html) {
    static const EcmaRegex br(u"<br\\s*/?>", EcmaRegex::IgnoreCase);
    static const EcmaRegex paragraphEnd(u"</p>", EcmaRegex::IgnoreCase);
    static const EcmaRegex itemEnd(u"</li>", EcmaRegex::IgnoreCase);
    static const EcmaRegex itemStart(u"<li[^>]*>", EcmaRegex::IgnoreCase);
    static const EcmaRegex headingStart(u"<h[1-6][^>]*>", EcmaRegex::IgnoreCase);
    static const EcmaRegex headingEnd(u"</h[1-6]>", EcmaRegex::IgnoreCase);
    static const EcmaRegex anyTag(u"<[^>]*>");
    // Each replacement is a fixed text, whatever the match held.
    const auto literal = [](const QString& text) {
        return [text](const QRegularExpressionMatch&) {
            return text;
        };
    };
    QString s = br.replace(html, literal(QStringLiteral("\n")));
    s = paragraphEnd.replace(s, literal(QStringLiteral("\n\n")));
    s = itemEnd.replace(s, literal(QStringLiteral("\n")));
    s = itemStart.replace(s, literal(QStringLiteral(" • ")));
    s = headingStart.replace(s, literal(QStringLiteral("\n\n")));
    s = headingEnd.replace(s, literal(QStringLiteral("\n")));
    s = anyTag.replace(s, literal(QString()));
    return ecmaTrim(HtmlHelper::decode(s));
}

QString typeChip(const boost::json::object& summary) {
    return textOf(summary, "jenis_peraturan").value_or(kPeraturan);
}

QString title(const boost::json::object& summary) {
    return textOf(summary, "title").value_or(QString());
}

QString subTitle(const boost::json::object& summary) {
    return textOf(summary, "sub_title").value_or(QString());
}

// Each part falls back on its own: nomor 12 without tahun gives "No. 12 Th. -"; a nomor sent as
// 12.0 shows as "No. 12.0".
QString numberAndYear(const boost::json::object& summary) {
    const QString dash = QStringLiteral("-");
    return QStringLiteral("No. ") + textOf(summary, "nomor").value_or(dash) +
           QStringLiteral(" Th. ") + textOf(summary, "tahun").value_or(dash);
}

QString dateOfForce(const boost::json::object& summary) {
    return textOf(summary, "tanggal_berlaku").value_or(QStringLiteral("-"));
}

// The description is used only when "summary" is absent or null; an empty summary string stays
// empty rather than falling through.
QString summaryText(const boost::json::object& summary) {
    std::optional<QString> html = textOf(summary, "summary");
    if (!html)
        html = textOf(summary, "description");
    return cleanHtml(
        html.value_or(QStringLiteral("Belum ada ringkasan detail untuk naskah peraturan ini.")));
}

OutlineLine outlineLine(const boost::json::object& entry) {
    // Upper-cased so "bab" and "Bab" take the same style as "BAB"; an unknown or missing type
    // keeps the OutlineLine defaults.
    const QString type = textOf(entry, "type").value_or(QString()).toUpper();
    const QString number = textOf(entry, "number").value_or(QString());
    const QString entryTitle = textOf(entry, "title").value_or(QString());
    const QString label = textOf(entry, "label").value_or(QString());
    bool ok = false;
    // Depth goes through its text form, so 3 parses but a double 3.0 becomes "3.0", fails toInt
    // and counts as depth 0.
    int depth = textOf(entry, "depth").value_or(QString()).trimmed().toInt(&ok);
    if (!ok)
        depth = 0;

    OutlineLine line;
    // A label wins over number and title; without either, the line is the number alone, which may
    // be empty.
    if (!label.isEmpty())
        line.text = label;
    else if (!entryTitle.isEmpty())
        line.text = number + QStringLiteral(" - ") + entryTitle;
    else
        line.text = number;

    if (type == u"BUKU") {
        line.spaceAbove = 8;
        line.size = 13;
        line.weight = 700;
        line.teal = true;
    } else if (type == u"BAB") {
        line.indent = 8;
        line.spaceAbove = 8;
        line.size = 12.5;
        line.weight = 700;
        line.teal = true;
    } else if (type == u"BAGIAN") {
        line.indent = 18;
        line.weight = 600;
    } else if (type == u"PARAGRAF") {
        line.indent = 28;
    } else if (type == u"PASAL") {
        // A PASAL indents by depth: 4 or more gives 40, exactly 3 gives 32, anything else,
        // including an unparsed depth, 18.
        line.indent = depth >= 4 ? 40 : depth == 3 ? 32 : 18;
    }
    return line;
}

boost::json::array outlineEntries(const boost::json::object& summary) {
    boost::json::array out;
    const boost::json::value* v = summary.if_contains("outline");
    if (!v || !v->is_array())
        return out;
    // Non-object elements are dropped, so callers may call get_object on every element returned.
    for (const boost::json::value& e : v->get_array())
        if (e.is_object())
            out.push_back(e);
    return out;
}

QString outlineCountLine(const boost::json::object& summary) {
    const boost::json::value* pasal = summary.if_contains("total_pasal");
    if (pasal && pasal->is_number()) {
        boost::system::error_code ec;
        const double count = pasal->to_number<double>(ec);
        // A count of 0, a negative count or a failed conversion falls back to the fixed text.
        // Example: total_pasal 120 and total_bab 10 give "120 Pasal • 10 Bab".
        if (!ec && count > 0) {
            QString line = numberText(*pasal) + QStringLiteral(" Pasal");
            // Any non-null total_bab is appended, whatever its type; without it the line is just
            // "120 Pasal".
            if (const std::optional<QString> bab = textOf(summary, "total_bab"))
                line += QStringLiteral(" • ") + *bab + QStringLiteral(" Bab");
            return line;
        }
    }
    return QStringLiteral("Ikhtisar susunan batang tubuh naskah");
}

QString campaign(const boost::json::object& summary) {
    QString name = textOf(summary, "short_title").value_or(QStringLiteral("peraturan"));
    // Works per UTF-16 unit, so a character outside the BMP becomes two underscores. Example: "UU
    // Cipta Kerja" gives "share_UU_Cipta_Kerja"; an empty short_title gives "share_".
    for (QChar& c : name) {
        const char16_t u = c.unicode();
        const bool keep =
            (u >= u'a' && u <= u'z') || (u >= u'A' && u <= u'Z') || (u >= u'0' && u <= u'9');
        if (!keep)
            c = u'_';
    }
    return QStringLiteral("share_") + name;
}

QString shareUrl(const QString& webPreviewBaseUrl, const QString& regulationId,
                 const QString& source, const boost::json::object& summary) {
    const std::optional<QString> id = service::pathSegment(regulationId);
    if (!id)
        return QString();
    // Only the id is made a path segment; source is inserted as given and the campaign holds only
    // letters, digits and underscores.
    return webPreviewBaseUrl + QStringLiteral("/preview/") + *id + QStringLiteral("?utm_source=") +
           source + QStringLiteral("&utm_medium=social&utm_campaign=") + campaign(summary);
}

QString shareTitle(const boost::json::object& summary) {
    return textOf(summary, "title").value_or(kPeraturan);
}

QString shareShortTitle(const boost::json::object& summary) {
    return textOf(summary, "short_title").value_or(kPeraturan);
}

QString encodeComponent(const QString& text) {
    // QUrl::toPercentEncoding already keeps letters, digits and "-._~"; the include list adds the
    // five marks "!*'()".
    return QString::fromLatin1(QUrl::toPercentEncoding(text, QByteArrayLiteral("!*'()")));
}

QString whatsappUrl(const QString& sendUrl, const boost::json::object& summary,
                    const QString& link) {
    // The link sits inside the message, so it is encoded once as part of the single text
    // parameter.
    const QString text = QStringLiteral("Ringkasan Resmi: ") + shareShortTitle(summary) +
                         QStringLiteral(" - ") + shareTitle(summary) +
                         QStringLiteral("\n\nBaca selengkapnya: ") + link;
    return sendUrl + QStringLiteral("?text=") + encodeComponent(text);
}

QString tweetUrl(const QString& intentUrl, const boost::json::object& summary,
                 const QString& link) {
    const QString text = QStringLiteral("Ringkasan Resmi: ") + shareShortTitle(summary) +
                         QStringLiteral(" - ") + shareTitle(summary);
    // Here the link is not part of the text but travels in its own url parameter, each encoded
    // separately.
    return intentUrl + QStringLiteral("?text=") + encodeComponent(text) + QStringLiteral("&url=") +
           encodeComponent(link);
}

QString universalShareText(const boost::json::object& summary, const QString& link) {
    // Left unencoded, as plain text for the system share sheet.
    return QStringLiteral("Ringkasan Resmi: ") + shareShortTitle(summary) + u'\n' +
           shareTitle(summary) + QStringLiteral("\n\n") + link;
}

} // namespace summary_content
