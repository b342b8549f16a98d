#pragma once

#include <QString>
#include <QStringView>

#include <compare>
#include <optional>

// A point in time to the microsecond, held either in UTC or as a local (zone-less) time, as the
// synchronised lists keep their times: the times made here are in UTC, so that devices in other
// time zones compare the instants that were meant; a zone-less text (written by earlier versions)
// is read as a local time of this device and written back as it was. QDateTime keeps
// milliseconds only and rewrites zones, so this type reads and writes the texts itself and
// compares instants.
//
// Reading (parse) takes any ISO-8601 date-time: calendar, ordinal and week dates, basic and
// extended forms, a time of reduced precision ("T14", "T14:30"), a decimal fraction of the last
// time component ("," or "."; digits beyond the microsecond are cut off), "24:00" as the end of a
// day, a leap second (":60", as the next second), a date alone (midnight). A text with a zone
// designator ("Z", "+07:00", "-0500", "+07") is held in UTC; one without is a local time. Blanks
// around the text, a date out of range (month 13, February 30) and instants beyond 100,000,000
// days from 1970 are refused.
//
// Writing (toIsoString): "2024-03-05T14:07:09.120" (milliseconds always), three more digits when
// the microsecond part is not zero ("2024-03-05T14:07:09.120456"), "Z" after a UTC time; years
// outside 0000..9999 as "-0044" (down to -9999) or with a sign and six digits ("+012345").
//
// Comparison is by instant, whatever the zones: a local time is placed on the time line with the
// offset of this device's time zone at that date.
class IsoDateTime {
public:
    // 1970-01-01T00:00:00.000Z.
    IsoDateTime() = default;

    // The current time, held in UTC (written with "Z").
    static IsoDateTime now();
    // The instant `microseconds` after 1970-01-01T00:00:00Z, held in UTC or as local time.
    static IsoDateTime fromMicrosecondsSinceEpoch(qint64 microseconds, bool utc);
    // nullopt when text is not an ISO-8601 date-time (or out of range).
    static std::optional<IsoDateTime> parse(QStringView text);

    QString toIsoString() const;

    qint64 microsecondsSinceEpoch() const { return instant_; }
    // Whole milliseconds since 1970-01-01T00:00:00Z, rounded down.
    qint64 millisecondsSinceEpoch() const;
    // The microsecond part of the time, 0 to 999.
    int microsecond() const;
    bool isUtc() const { return utc_; }
    // The same instant as a local time of this device (a local time is returned as it is): the
    // clock fields a screen shows.
    IsoDateTime toLocalTime() const;

    // The same kind of time (UTC or local), microseconds later (or earlier when negative).
    IsoDateTime addMicroseconds(qint64 microseconds) const;

    // By instant.
    friend bool operator==(const IsoDateTime& a, const IsoDateTime& b) {
        return a.instant_ == b.instant_;
    }
    friend std::strong_ordering operator<=>(const IsoDateTime& a, const IsoDateTime& b) {
        return a.instant_ <=> b.instant_;
    }

private:
    IsoDateTime(qint64 instant, qint64 wall, bool utc)
        : instant_(instant)
        , wall_(wall)
        , utc_(utc) {}

    qint64 instant_ = 0; // microseconds since 1970-01-01T00:00:00Z
    qint64 wall_ = 0;    // the written clock fields, as microseconds since 1970-01-01T00:00:00
    bool utc_ = true;
};
