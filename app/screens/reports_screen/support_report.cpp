/*
 * Turns a support report's JSON object into the map a history card reads, and supplies the report
 * form's category list and field checks. textAt and presentText read one key of the object by its
 * text form. cardOf combines them with the status and category mappers, so an unknown or missing
 * status falls to "PENDING" in grey and an unknown category to "Masalah". No function keeps state,
 * so they may be called in any order.
 */
#include "screens/reports_screen/support_report.h"

#include "service/api_envelope.h"
#include "utils/ecma_regex.h"

#include <QStringList>

namespace support_report {

namespace {

// Only a string value counts here: a number, a boolean, null or a missing key all give the empty
// text.
QString textAt(const boost::json::object& o, std::string_view key) {
    const boost::json::value* v = o.if_contains(key);
    if (!v || !v->is_string())
        return QString();
    return ApiEnvelope::textForm(*v);
}

// Unlike textAt, any non-null value is kept in its text form, so a number under the key becomes
// text; only a missing key or null gives nullopt.
std::optional<QString> presentText(const boost::json::object& o, std::string_view key) {
    const boost::json::value* v = o.if_contains(key);
    if (!v || v->is_null())
        return std::nullopt;
    return ApiEnvelope::textForm(*v);
}

} // namespace

QVariantList categoryChoices() {
    // choice builds one entry of the list the form's picker reads: a map with "value" and "label".
    const auto choice = [](const char* value, const char* label) {
        return QVariantMap{{QStringLiteral("value"), QString::fromUtf8(value)},
                           {QStringLiteral("label"), QString::fromUtf8(label)}};
    };
    return {choice("laporan_masalah", "Masalah Aplikasi / Bug"),
            choice("keluhan", "Keluhan / Pengaduan"), choice("masukan", "Kritik & Masukan")};
}

QString defaultCategory() {
    return QStringLiteral("laporan_masalah");
}

// Must accept the same three values that categoryChoices lists; a value added there and not here
// would be rejected.
bool isCategory(const QString& value) {
    return value == QLatin1String("laporan_masalah") || value == QLatin1String("keluhan") ||
           value == QLatin1String("masukan");
}

QString categoryWord(const QString& value) {
    if (value == QLatin1String("keluhan"))
        return QStringLiteral("Keluhan");
    if (value == QLatin1String("masukan"))
        return QStringLiteral("Masukan");
    return QStringLiteral("Masalah");
}

// Any status other than "proses" or "selesai" reads as pending, including the empty text textAt
// gives for a missing status.
QString statusText(const QString& status) {
    if (status == QLatin1String("proses"))
        return QStringLiteral("Diproses").toUpper();
    if (status == QLatin1String("selesai"))
        return QStringLiteral("Selesai").toUpper();
    return QStringLiteral("Pending").toUpper();
}

QColor statusColor(const QString& status) {
    if (status == QLatin1String("proses"))
        return QColor(0xFF2196F3); // blue
    if (status == QLatin1String("selesai"))
        return QColor(0xFF4CAF50); // green
    return QColor(0xFF9E9E9E);     // grey
}

std::optional<QString> dateOf(const boost::json::object& report) {
    const std::optional<QString> created = presentText(report, "createdAt");
    if (!created)
        return std::nullopt;
    // A section from 0 to 0 keeps the text before the first space, so a value with no space is
    // returned whole and one starting with a space gives the empty text.
    return created->section(QLatin1Char(' '), 0, 0);
}

std::optional<QString> adminReplyOf(const boost::json::object& report) {
    const std::optional<QString> reply = presentText(report, "adminReply");
    // A reply made only of blanks counts as none, so the card gets hasReply false.
    if (!reply || isEcmaBlank(*reply))
        return std::nullopt;
    return reply;
}

QVariantMap cardOf(const boost::json::object& report) {
    // The status is read once and drives both the chip text and its colour, so the two always
    // agree.
    const QString status = textAt(report, "status");
    const std::optional<QString> reply = adminReplyOf(report);
    return QVariantMap{{QStringLiteral("statusText"), statusText(status)},
                       {QStringLiteral("statusColor"), statusColor(status)},
                       {QStringLiteral("category"), categoryWord(textAt(report, "category"))},
                       {QStringLiteral("date"), dateOf(report).value_or(QString())},
                       {QStringLiteral("title"), textAt(report, "title")},
                       {QStringLiteral("description"), textAt(report, "description")},
                       {QStringLiteral("hasReply"), reply.has_value()},
                       {QStringLiteral("reply"), reply.value_or(QString())}};
}

QString titleError(const QString& title) {
    // Blank covers the empty text and whitespace-only text as isEcmaBlank judges it; the empty
    // result means the title is accepted.
    return isEcmaBlank(title) ? QStringLiteral("Judul tidak boleh kosong") : QString();
}

QString descriptionError(const QString& description) {
    return isEcmaBlank(description) ? QStringLiteral("Deskripsi tidak boleh kosong") : QString();
}

} // namespace support_report
