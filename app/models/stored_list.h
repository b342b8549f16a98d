#pragma once

#include "models/record_json.h"
#include "utils/iso_date_time.h"
#include "utils/json_text.h"

#include <QList>
#include <QString>

#include <boost/json.hpp>

#include <concepts>
#include <exception>
#include <vector>

// A record of a synchronised list: a text id that identifies it within its list, a JSON form,
// and the time that decides a merge.
template <typename R>
concept SyncRecord = requires(const R& r, const boost::json::value& v) {
    { r.id } -> std::convertible_to<QString>;
    { R::fromJson(v) } -> std::same_as<R>;
    { r.toJson() } -> std::same_as<boost::json::object>;
    { r.mergeTime() } -> std::convertible_to<IsoDateTime>;
    // Read from a JSON form without a time (it then holds the time of reading).
    { r.mergeTimeWasAbsent() } -> std::same_as<bool>;
};

// The stored and received JSON forms of a list of records: an array of their objects.
namespace stored_list {

template <SyncRecord R>
QList<R> decodeArray(const boost::json::array& array, const QString& context) {
    QList<R> out;
    out.reserve(qsizetype(array.size()));
    qsizetype i = 0;
    for (const boost::json::value& element : array) {
        try {
            out.append(R::fromJson(element));
        } catch (const RecordFormatError& e) {
            throw RecordFormatError(
                QStringLiteral("%1[%2]: %3").arg(context).arg(i).arg(QString::fromUtf8(e.what())));
        }
        ++i;
    }
    return out;
}

// An element of a received array that could not be read as a record.
struct UnreadableElement {
    std::size_t index = 0;
    QString error; // "\"folders\"[3]: ..."
};

// Reads the elements of a JSON array that are records; the others are listed in unreadable.
template <SyncRecord R>
QList<R> decodeReadable(const boost::json::array& array, const QString& context,
                        std::vector<UnreadableElement>& unreadable) {
    QList<R> out;
    out.reserve(qsizetype(array.size()));
    for (std::size_t i = 0; i < array.size(); ++i) {
        try {
            out.append(R::fromJson(array[i]));
        } catch (const std::exception& e) {
            unreadable.push_back({i, QStringLiteral("%1[%2]: %3")
                                         .arg(context)
                                         .arg(i)
                                         .arg(QString::fromUtf8(e.what()))});
        }
    }
    return out;
}

// Reads a JSON array of records; context names the array in the error
// ("the stored list", "\"folders\""). Throws RecordFormatError.
template <SyncRecord R> QList<R> decode(const boost::json::value& value, const QString& context) {
    if (!value.is_array())
        throw RecordFormatError(context + QStringLiteral(" is not a JSON array"));
    return decodeArray<R>(value.get_array(), context);
}

// Reads the stored form. Throws RecordFormatError.
template <SyncRecord R> QList<R> decodeStored(const QString& text) {
    json_text::ParseError ec;
    const boost::json::value value = json_text::parse(text, ec);
    if (ec)
        throw RecordFormatError(QStringLiteral("the stored list is not valid JSON (") +
                                QString::fromStdString(ec.message()) + QLatin1Char(')'));
    return decode<R>(value, QStringLiteral("the stored list"));
}

template <SyncRecord R> boost::json::array encode(const QList<R>& list) {
    boost::json::array a;
    a.reserve(std::size_t(list.size()));
    for (const R& r : list)
        a.push_back(r.toJson());
    return a;
}

} // namespace stored_list
