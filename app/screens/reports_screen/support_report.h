#pragma once

#include <QColor>
#include <QString>
#include <QVariantList>
#include <QVariantMap>

#include <boost/json.hpp>

#include <optional>

// The report categories and the history cards of the support reports screen.
namespace support_report {

// The category values in the order of the form's choice list ("laporan_masalah" first, the
// default), each with its label in the form: a list of maps with "value" and "label".
QVariantList categoryChoices();
QString defaultCategory();
bool isCategory(const QString& value);

// The word of a history card ("Masalah" for "laporan_masalah" and any other value).
QString categoryWord(const QString& value);
// The status chip's text, in capitals ("DIPROSES", "SELESAI", else "PENDING").
QString statusText(const QString& status);
QColor statusColor(const QString& status);

// The card's date: the first blank-separated piece of the text form of "createdAt"; nullopt
// when absent or null.
std::optional<QString> dateOf(const boost::json::object& report);
// The operator's reply by its text form; nullopt when absent, null or blank.
std::optional<QString> adminReplyOf(const boost::json::object& report);

// The card as the screen's QML reads it: statusText, statusColor, category (the word), date
// (empty when none), title, description, hasReply, reply.
QVariantMap cardOf(const boost::json::object& report);

// The form's checks: the message under the field, empty when the text is accepted.
QString titleError(const QString& title);
QString descriptionError(const QString& description);

} // namespace support_report
