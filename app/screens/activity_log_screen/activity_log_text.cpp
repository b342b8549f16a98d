/*
 * Maps an activity log entry's action code, through one fixed table, to a card's title, icon
 * ligature, colour and sentence, and turns the timestamp and details into the date and the rows.
 * cardOf() combines these for one entry, and toVariantMap() gives the keys the QML reads. An
 * unknown code takes the fallbacks: the code itself as title, grey, the info_outline icon and a
 * generic sentence.
 */
#include "screens/activity_log_screen/activity_log_text.h"

#include "service/api_envelope.h"
#include "utils/iso_date_time.h"
#include "utils/json_text.h"

#include <QDateTime>
#include <QVariantList>

#include <array>
#include <optional>

namespace activity_log {

namespace {

// One row of the action table: the exact code the service sends, with the card's title, icon
// ligature and ARGB colour.
struct ActionLook {
    const char* code;
    const char* title;
    const char* icon;
    QRgb color;
};

// The Material palette's shades used by the cards.
constexpr QRgb kGreen = 0xFF4CAF50;
constexpr QRgb kBlue = 0xFF2196F3;
constexpr QRgb kTeal = 0xFF009688;
constexpr QRgb kDeepPurple = 0xFF673AB7;
constexpr QRgb kCyan = 0xFF00BCD4;
constexpr QRgb kIndigo = 0xFF3F51B5;
constexpr QRgb kOrange = 0xFFFF9800;
constexpr QRgb kPurple = 0xFF9C27B0;
constexpr QRgb kDeepPurpleAccent = 0xFF7C4DFF;
constexpr QRgb kRedAccent = 0xFFFF5252;
constexpr QRgb kGrey = 0xFF9E9E9E;

// Searched linearly by lookOf(). If a code appeared twice, only its first row would ever match.
constexpr std::array<ActionLook, 11> kActions{{
    {"REGISTER", "Pendaftaran Akun", "person_add", kGreen},
    {"LOGIN", "Login Perangkat", "login", kBlue},
    {"VIEW_REGULATION", "Buka Dokumen", "menu_book", kTeal},
    {"VIEW_SECTION", "Buka Bagian", "article", kDeepPurple},
    {"COPY_NODE_CONTENT", "Salin Isi", "content_copy", kTeal},
    {"SHARE_NODE_CONTENT", "Bagikan Isi", "share", kCyan},
    {"ADD_BOOKMARK", "Simpan Bookmark", "bookmark_add", kIndigo},
    {"REMOVE_BOOKMARK", "Hapus Bookmark", "bookmark_remove", kOrange},
    {"ADD_ANNOTATION", "Tambah Anotasi", "note_add", kPurple},
    {"UPDATE_ANNOTATION", "Perbarui Anotasi", "edit_note", kDeepPurpleAccent},
    {"DELETE_ANNOTATION", "Hapus Anotasi", "delete_sweep", kRedAccent},
}};

// Exact, case-sensitive comparison with each table code. nullptr when no row matches, which each
// action function turns into its fallback.
const ActionLook* lookOf(const QString& code) {
    for (const ActionLook& look : kActions)
        if (code == QLatin1String(look.code))
            return &look;
    return nullptr;
}

// The text form of details[key]; nullopt when absent or null.
std::optional<QString> detail(const boost::json::object& details, std::string_view key) {
    const boost::json::value* v = details.if_contains(key);
    if (!v || v->is_null())
        return std::nullopt;
    // Any non-null value, whatever its JSON kind, is turned into text by ApiEnvelope::textForm.
    return ApiEnvelope::textForm(*v);
}

QString detailOr(const boost::json::object& details, std::string_view key,
                 const QString& fallback) {
    return detail(details, key).value_or(fallback);
}

QString upperFirst(QString text) {
    if (!text.isEmpty())
        text[0] = text[0].toUpper();
    return text;
}

} // namespace

QString actionTitle(const QString& code) {
    if (const ActionLook* look = lookOf(code))
        return QString::fromUtf8(look->title);
    return code;
}

QColor actionColor(const QString& code) {
    if (const ActionLook* look = lookOf(code))
        return QColor::fromRgba(look->color);
    return QColor::fromRgba(kGrey);
}

QString actionIcon(const QString& code) {
    if (const ActionLook* look = lookOf(code))
        return QString::fromLatin1(look->icon);
    return QStringLiteral("info_outline");
}

QString actionSubtitle(const QString& code, const boost::json::object& details) {
    // regulationTitle wins over title. The literal "Peraturan" is used only when both are absent
    // or null.
    const QString regulation =
        detail(details, "regulationTitle")
            .value_or(detailOr(details, "title", QStringLiteral("Peraturan")));
    const QString type = detailOr(details, "nodeType", QStringLiteral("Bagian"));
    const QString number = detailOr(details, "nodeNumber", QString());
    const QString nodeTitle = detailOr(details, "nodeTitle", QString());
    const QString sample = detailOr(details, "contentSample", QString());
    // Without a nodeNumber the node reads as the type plus a trailing blank, for example "Bagian
    // ".
    const QString node = type + QLatin1Char(' ') + number;

    if (code == QLatin1String("REGISTER"))
        return QStringLiteral("Berhasil membuat akun baru.");
    if (code == QLatin1String("LOGIN"))
        return QStringLiteral("Berhasil masuk ke aplikasi.");
    if (code == QLatin1String("VIEW_REGULATION")) {
        QString s = QStringLiteral("Membuka dokumen: ") + regulation;
        // An absent source compares unequal, so only a source of exactly "bookmarks" adds the
        // suffix.
        if (detail(details, "source") == QStringLiteral("bookmarks"))
            s += QStringLiteral(" (dari Bookmark)");
        return s;
    }
    if (code == QLatin1String("VIEW_SECTION")) {
        QString s = QStringLiteral("Membuka ") + node;
        if (!nodeTitle.isEmpty())
            s += QStringLiteral(" (") + nodeTitle + QLatin1Char(')');
        return s + QStringLiteral(" di ") + regulation;
    }
    // Copy and share quote the sample followed by "...". An empty or missing sample adds nothing
    // to the sentence.
    const QString quotedSample =
        sample.isEmpty() ? QString() : QStringLiteral(": \"") + sample + QStringLiteral("...\"");
    if (code == QLatin1String("COPY_NODE_CONTENT"))
        return QStringLiteral("Menyalin teks ") + node + quotedSample;
    if (code == QLatin1String("SHARE_NODE_CONTENT"))
        return QStringLiteral("Membagikan teks ") + node + quotedSample;
    if (code == QLatin1String("ADD_BOOKMARK"))
        return QStringLiteral("Menyimpan ") + node + QStringLiteral(" ke daftar bookmark.");
    if (code == QLatin1String("REMOVE_BOOKMARK"))
        return QStringLiteral("Menghapus ") + node + QStringLiteral(" dari daftar bookmark.");
    // Annotation sentences quote the sample without the dots; deletion quotes nothing.
    const QString quotedNote =
        sample.isEmpty() ? QString() : QStringLiteral(": \"") + sample + QLatin1Char('"');
    if (code == QLatin1String("ADD_ANNOTATION"))
        return QStringLiteral("Membuat catatan untuk ") + node + quotedNote;
    if (code == QLatin1String("UPDATE_ANNOTATION"))
        return QStringLiteral("Memperbarui catatan untuk ") + node + quotedNote;
    if (code == QLatin1String("DELETE_ANNOTATION"))
        return QStringLiteral("Menghapus catatan untuk ") + node;
    // Reached by any code outside the table, including the empty code of an entry with no action.
    return QStringLiteral("Aktivitas sistem.");
}

QString formatDateString(const QString& text) {
    static const std::array<const char*, 12> kMonths{"Jan", "Feb", "Mar", "Apr", "Mei", "Jun",
                                                     "Jul", "Agu", "Sep", "Okt", "Nov", "Des"};
    // A text that does not parse is shown as the service sent it rather than as an empty date.
    const std::optional<IsoDateTime> parsed = IsoDateTime::parse(text);
    if (!parsed)
        return text;
    // The instant goes from epoch milliseconds into the device's local time zone before its fields
    // are read.
    const QDateTime local =
        QDateTime::fromMSecsSinceEpoch(parsed->millisecondsSinceEpoch(), Qt::LocalTime);
    if (!local.isValid())
        return text;
    const QDate d = local.date();
    const QTime t = local.time();
    // Day and year are unpadded; hour and minute are padded to two digits. 5 March 2024 at 9:07
    // local becomes "5 Mar 2024, 09:07". The month index is month() - 1, mapping 1 to 12 onto 0 to
    // 11.
    return QStringLiteral("%1 %2 %3, %4:%5")
        .arg(d.day())
        .arg(QString::fromLatin1(kMonths[std::size_t(d.month() - 1)]))
        .arg(d.year())
        .arg(t.hour(), 2, 10, QLatin1Char('0'))
        .arg(t.minute(), 2, 10, QLatin1Char('0'));
}

// "nodeNumber" gets a blank before N, giving "node Number", and upperFirst makes it "Node Number".
// A leading capital yields a leading blank, so "URL" becomes " U R L", whose first character stays
// the blank.
QString detailLabel(const QString& key) {
    QString label;
    label.reserve(key.size() + 4);
    for (const QChar c : key) {
        if (c >= QLatin1Char('A') && c <= QLatin1Char('Z'))
            label += QLatin1Char(' ');
        label += c;
    }
    return upperFirst(label);
}

Card cardOf(const boost::json::object& entry) {
    // A missing or null action gives an empty code, which takes every fallback.
    const QString code = detailOr(entry, "action", QString());
    boost::json::object details;
    // Details that are absent or not an object become an empty object: no detail rows and the
    // default words in the sentence.
    if (const boost::json::value* d = entry.if_contains("details"); d && d->is_object())
        details = d->get_object();

    Card card;
    card.icon = actionIcon(code);
    card.color = actionColor(code);
    card.title = actionTitle(code);
    card.date = formatDateString(detailOr(entry, "timestamp", QString()));
    card.sentence = actionSubtitle(code, details);
    card.rows.append({QStringLiteral("Perangkat"),
                      detailOr(entry, "deviceInfo", QStringLiteral("Perangkat Tidak Dikenal"))});
    card.rows.append({QStringLiteral("Aksi Log"), code});
    // Every details entry becomes a row in the object's own order, including the values already
    // quoted in the sentence.
    for (const auto& [key, value] : details)
        card.rows.append({detailLabel(json_text::toQString(key)), ApiEnvelope::textForm(value)});
    return card;
}

QVariantMap toVariantMap(const Card& card) {
    QVariantList rows;
    for (const InfoRow& row : card.rows)
        rows.append(QVariantMap{{QStringLiteral("label"), row.label},
                                {QStringLiteral("value"), row.value}});
    return QVariantMap{
        {QStringLiteral("icon"), card.icon},         {QStringLiteral("color"), card.color},
        {QStringLiteral("title"), card.title},       {QStringLiteral("date"), card.date},
        {QStringLiteral("sentence"), card.sentence}, {QStringLiteral("rows"), rows}};
}

} // namespace activity_log
