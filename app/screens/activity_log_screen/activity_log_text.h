#pragma once

#include <QColor>
#include <QList>
#include <QString>
#include <QVariantMap>

#include <boost/json.hpp>

// The texts, icons and colours of the activity log's cards, from an entry's action code and
// details. Codes are compared exactly (case matters); an unknown code is shown as itself.
namespace activity_log {

// The card's title ("Buka Dokumen"); an unknown code is its own title.
QString actionTitle(const QString& code);
// The sentence of an expanded card, with the values it quotes from the details.
QString actionSubtitle(const QString& code, const boost::json::object& details);
// The action's colour (its icon's tint is this colour at 10 % opacity).
QColor actionColor(const QString& code);
// The ligature of the action's icon in the Material icon font.
QString actionIcon(const QString& code);

// An ISO-8601 date-time in local time as "5 Mar 2024, 09:07"; a text that does not parse is
// returned unchanged.
QString formatDateString(const QString& text);

// A details key as a row label: a blank before every capital letter A to Z and the first
// character in upper case ("regulationId" -> "Regulation Id").
QString detailLabel(const QString& key);

struct InfoRow {
    QString label;
    QString value;
};

// One card of the list, as the screen draws it.
struct Card {
    QString icon;
    QColor color;
    QString title;
    QString date;
    QString sentence;
    // "Perangkat", "Aksi Log", then one row per details entry in the object's order.
    QList<InfoRow> rows;
};

// The card of one entry of the service's list.
Card cardOf(const boost::json::object& entry);
// The card as the screen's QML reads it (keys icon, color, title, date, sentence, rows with
// label and value).
QVariantMap toVariantMap(const Card& card);

} // namespace activity_log
