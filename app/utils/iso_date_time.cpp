/*
 * Reads and writes ISO 8601 date-time text for IsoDateTime. Each value is kept as two microsecond
 * counts: instant_ on the UTC time line, and wall_ for the clock fields as written. parse runs
 * readDate and then readTime over one shared Reader, so the time part starts where the date
 * stopped. It then either takes the zone offset off the wall value or asks Qt's local-time rules
 * for the instant. Calendar arithmetic uses floorDiv, daysFromCivil and civilFromDays on 64-bit
 * day counts, so negative instants round toward the past. toIsoString formats from wall_ alone.
 */
#include "utils/iso_date_time.h"

#include <QDate>
#include <QDateTime>
#include <QTime>

#include <chrono>

namespace {

constexpr qint64 kMicrosPerSecond = 1'000'000;
constexpr qint64 kMicrosPerMinute = 60 * kMicrosPerSecond;
constexpr qint64 kMicrosPerHour = 60 * kMicrosPerMinute;
constexpr qint64 kMicrosPerDay = 24 * kMicrosPerHour;
// The range of instants: 100,000,000 days either side of 1970-01-01.
constexpr qint64 kMaxDays = 100'000'000;
// kMaxMicros is 8.64e18, just under the largest qint64 (about 9.22e18), so a wall or instant
// inside the range cannot overflow.
constexpr qint64 kMaxMicros = kMaxDays * kMicrosPerDay;

// The quotient is rounded toward negative infinity, where C++ division truncates. floorDiv(-1,
// 1000) is -1, not 0, so an instant 1 µs before 1970 falls in millisecond -1.
qint64 floorDiv(qint64 a, qint64 b) {
    qint64 q = a / b;
    if (a % b != 0 && ((a < 0) != (b < 0)))
        --q;
    return q;
}

// The remainder takes the sign of b: floorMod(-1, 1000) is 999.
qint64 floorMod(qint64 a, qint64 b) {
    return a - floorDiv(a, b) * b;
}

// Days since 1970-01-01 of a date of the proleptic Gregorian calendar (year 0 = 1 BC).
qint64 daysFromCivil(qint64 y, int m, int d) {
    // Years are counted from March, so February's leap day is the last day of its year and the
    // month lengths before it never depend on the year.
    y -= m <= 2 ? 1 : 0;
    const qint64 era = floorDiv(y, 400);
    const qint64 yoe = y - era * 400;
    // This is the day of the year counted from March 1; for January (m + 9 = 10) it is 306 + d -
    // 1.
    const qint64 doy = (153 * (m > 2 ? m - 3 : m + 9) + 2) / 5 + d - 1;
    const qint64 doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
    // 146097 days fill a 400-year era, and 719468 makes 1970-01-01 day 0: y = 1969, era 4, yoe
    // 369, doy 306, doe 135080, and 4 * 146097 + 135080 = 719468.
    return era * 146097 + doe - 719468;
}

struct Civil {
    qint64 year;
    int month;
    int day;
};

// This inverts daysFromCivil. It shifts to the March-based count, splits it into 400-year eras,
// and finds the year of the era by removing the leap days that the 1460-, 36524- and 146096-day
// marks add.
Civil civilFromDays(qint64 z) {
    z += 719468;
    const qint64 era = floorDiv(z, 146097);
    const qint64 doe = z - era * 146097;
    const qint64 yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
    const qint64 doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
    const qint64 mp = (5 * doy + 2) / 153;
    const int day = int(doy - (153 * mp + 2) / 5 + 1);
    // mp counts months from March, so 10 and 11 are January and February. Those belong to the next
    // civil year, hence the + 1 on the year.
    const int month = int(mp < 10 ? mp + 3 : mp - 9);
    return {yoe + era * 400 + (month <= 2 ? 1 : 0), month, day};
}

bool isLeapYear(qint64 y) {
    // % keeps the sign of y, but a zero remainder is zero either way, so negative years test
    // correctly: -4 is leap and -100 is not.
    return (y % 4 == 0 && y % 100 != 0) || y % 400 == 0;
}

int daysInMonth(qint64 y, int m) {
    static constexpr int days[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    // m must be 1 to 12; readDate checks the month before calling this.
    return m == 2 && isLeapYear(y) ? 29 : days[m - 1];
}

// 1 = Monday ... 7 = Sunday (1970-01-01 was a Thursday).
int isoWeekday(qint64 days) {
    // Day 0 is a Thursday: (0 + 3) mod 7 + 1 = 4. floorMod keeps days before 1970 in the range
    // 1..7.
    return int(floorMod(days + 3, 7)) + 1;
}

int isoWeeksInYear(qint64 y) {
    const int jan1 = isoWeekday(daysFromCivil(y, 1, 1));
    // A year has 53 ISO weeks when it starts on a Thursday, or on a Wednesday in a leap year.
    return jan1 == 4 || (isLeapYear(y) && jan1 == 3) ? 53 : 52;
}

// floor(unit * 0.<digits>), exactly, for a fraction of any length.
qint64 fractionOf(QStringView digits, qint64 unit) {
    // Works from the last digit back, carrying floor((digit * unit + carry) / 10). For "25" and a
    // unit of 1,000,000, the 5 gives 500,000 and then the 2 gives 250,000. carry stays below unit,
    // so input of any length cannot overflow.
    qint64 carry = 0;
    for (qsizetype i = digits.size() - 1; i >= 0; --i)
        carry = (qint64(digits[i].unicode() - '0') * unit + carry) / 10;
    return carry;
}

// The UTC offset (seconds) of this device's time zone at an instant.
int localOffsetAt(qint64 instantMicros) {
    // Qt takes milliseconds; floorDiv keeps a negative instant in the millisecond it belongs to.
    return QDateTime::fromMSecsSinceEpoch(floorDiv(instantMicros, 1000)).offsetFromUtc();
}

// The instant of a local wall-clock time (microseconds of its fields since 1970-01-01T00:00).
qint64 localInstantOfWall(qint64 wall) {
    // Splits wall into whole days, the second of the day and a sub-second fraction, each
    // nonnegative even before 1970, so QTime gets fields in range. A 24:00 or a leap second has
    // already spilled into the next day or minute.
    const qint64 secs = floorDiv(wall, kMicrosPerSecond);
    const qint64 fraction = wall - secs * kMicrosPerSecond;
    const qint64 days = floorDiv(secs, 86400);
    const qint64 sod = secs - days * 86400;
    const Civil c = civilFromDays(days);
    // QDate has no year 0: the year before 1 is -1.
    const QDate date(int(c.year <= 0 ? c.year - 1 : c.year), c.month, c.day);
    const QTime time(int(sod / 3600), int(sod / 60 % 60), int(sod % 60));
    // Qt applies this device's zone rules. The fraction is added back afterwards because QTime was
    // built from whole seconds.
    const QDateTime local(date, time, Qt::LocalTime);
    if (local.isValid())
        return local.toSecsSinceEpoch() * kMicrosPerSecond + fraction;
    // A time the local clock skips (or one Qt cannot place): the offset at the same reading in UTC.
    return wall - qint64(localOffsetAt(wall)) * kMicrosPerSecond;
}

// A cursor over the text. at() looks ahead without moving, while eat, number and take move past
// what they consume. readDate and readTime share one Reader, so each resumes where the last
// stopped.
class Reader {
public:
    explicit Reader(QStringView text)
        : s_(text) {}

    bool atEnd() const { return i_ >= s_.size(); }
    char16_t at(qsizetype offset = 0) const {
        // u'\0' past the end never equals an expected character, so eat fails at the end without
        // its own bound check.
        return i_ + offset < s_.size() ? s_[i_ + offset].unicode() : u'\0';
    }
    bool eat(char16_t c) {
        if (at() != c)
            return false;
        ++i_;
        return true;
    }
    // ASCII digits from the current position.
    qsizetype digitRun(qsizetype from = 0) const {
        qsizetype n = 0;
        while (i_ + from + n < s_.size() && s_[i_ + from + n].unicode() >= '0' &&
               s_[i_ + from + n].unicode() <= '9')
            ++n;
        return n;
    }
    // Exactly n digits.
    std::optional<qint64> number(qsizetype n) {
        // Only n digits are consumed even when more follow, so the basic form "20240305" reads as
        // 2024, 03, 05.
        if (digitRun() < n)
            return std::nullopt;
        qint64 v = 0;
        for (qsizetype k = 0; k < n; ++k)
            v = v * 10 + (s_[i_ + k].unicode() - '0');
        i_ += n;
        return v;
    }
    QStringView take(qsizetype n) {
        const QStringView part = s_.mid(i_, n);
        i_ += n;
        return part;
    }

private:
    QStringView s_;
    qsizetype i_ = 0;
};

// The date part: days since 1970-01-01.
std::optional<qint64> readDate(Reader& r) {
    // sign stays 0 for an unsigned year, which must then have exactly four digits.
    int sign = 0;
    if (r.eat(u'+'))
        sign = 1;
    else if (r.eat(u'-'))
        sign = -1;
    const qsizetype run = r.digitRun();
    qsizetype yearDigits = 4;
    // A signed year's length comes from the digits before the next '-': "+012345-06-07" has 6 and
    // "-0044-03-15" has 4. Without that '-' the year is six digits, so "+0123450607" is 012345,
    // 06, 07.
    if (sign != 0)
        yearDigits = r.at(run) == u'-' ? run : 6; // expanded years: six digits in the basic form
    // run >= yearDigits makes the *number below safe to dereference.
    if (yearDigits < 4 || yearDigits > 6 || run < yearDigits)
        return std::nullopt;
    const qint64 year = *r.number(yearDigits) * (sign < 0 ? -1 : 1);
    const bool extended = r.eat(u'-');

    // Week date example: 2024-W10-2 starts from the Monday of week 1, the week holding January 4
    // (in 2024 that is January 1). Adding 9 weeks and 1 day gives 2024-03-05.
    if (r.eat(u'W')) {
        const auto week = r.number(2);
        if (!week || (extended && !r.eat(u'-')))
            return std::nullopt;
        const auto weekday = r.number(1);
        // The week must exist in that year, 52 or 53 as isoWeeksInYear gives.
        if (!weekday || *week < 1 || *week > isoWeeksInYear(year) || *weekday < 1 || *weekday > 7)
            return std::nullopt;
        const qint64 jan4 = daysFromCivil(year, 1, 4);
        const qint64 week1Monday = jan4 - (isoWeekday(jan4) - 1);
        return week1Monday + (*week - 1) * 7 + (*weekday - 1);
    }

    const qsizetype n = r.digitRun();
    // Three digits after the year can only be a day of the year, in either form: "2024-065" or
    // "2024065".
    if (n == 3) { // ordinal date
        const qint64 ordinal = *r.number(3);
        if (ordinal < 1 || ordinal > (isLeapYear(year) ? 366 : 365))
            return std::nullopt;
        return daysFromCivil(year, 1, 1) + ordinal - 1;
    }
    qint64 month = 0;
    qint64 day = 0;
    if (extended) {
        // The extended form needs "-MM-DD" with two digits each, so a reduced date such as
        // "2024-03" is refused.
        if (n != 2)
            return std::nullopt;
        month = *r.number(2);
        if (!r.eat(u'-') || r.digitRun() != 2)
            return std::nullopt;
        day = *r.number(2);
    } else {
        if (n != 4)
            return std::nullopt;
        month = *r.number(2);
        day = *r.number(2);
    }
    if (month < 1 || month > 12 || day < 1 || day > daysInMonth(year, int(month)))
        return std::nullopt;
    return daysFromCivil(year, int(month), int(day));
}

struct TimeOfDay {
    qint64 micros = 0;                  // may reach 24:00:00 or run into the next minute (":60")
    std::optional<qint64> offsetMicros; // the zone designator; nullopt: a local time
};

std::optional<TimeOfDay> readTime(Reader& r) {
    TimeOfDay t;
    // Nothing after the date means midnight with no zone, which is read as local time.
    if (r.atEnd())
        return t;
    // Any other character after the date, a trailing blank included, is refused.
    if (!r.eat(u'T') && !r.eat(u't') && !r.eat(u' '))
        return std::nullopt;
    const auto hour = r.number(2);
    if (!hour)
        return std::nullopt;
    qint64 minute = 0;
    qint64 second = 0;
    int components = 1;
    if (r.eat(u':')) {
        const auto m = r.number(2);
        if (!m)
            return std::nullopt;
        minute = *m;
        components = 2;
        if (r.eat(u':')) {
            const auto s = r.number(2);
            if (!s)
                return std::nullopt;
            second = *s;
            components = 3;
        }
    } else if (r.digitRun() >= 2) {
        minute = *r.number(2);
        components = 2;
        if (r.digitRun() >= 2) {
            second = *r.number(2);
            components = 3;
        }
    }
    qint64 fraction = 0;
    // A separator with no digit after it is not consumed, so the final end check refuses the text.
    if ((r.at() == u'.' || r.at() == u',') && r.digitRun(1) > 0) {
        r.eat(r.at());
        // The fraction belongs to the last component read: "T14.5" is 30 minutes and "T14:30.5" is
        // 30 seconds.
        const qint64 unit = components == 1   ? kMicrosPerHour
                            : components == 2 ? kMicrosPerMinute
                                              : kMicrosPerSecond;
        fraction = fractionOf(r.take(r.digitRun()), unit);
    }
    // Second 60 is accepted and simply adds 60 s, so 23:59:60 becomes 24 hours and lands on the
    // next day's 00:00:00.
    if (*hour > 24 || minute > 59 || second > 60)
        return std::nullopt;
    // Hour 24 is allowed only as exactly 24:00:00, which equals the next day's midnight once added
    // to the date.
    if (*hour == 24 && (minute != 0 || second != 0 || fraction != 0))
        return std::nullopt;
    t.micros =
        *hour * kMicrosPerHour + minute * kMicrosPerMinute + second * kMicrosPerSecond + fraction;

    if (r.eat(u'Z') || r.eat(u'z')) {
        t.offsetMicros = 0;
    } else if (r.at() == u'+' || r.at() == u'-') {
        const qint64 sign = r.at() == u'-' ? -1 : 1;
        r.eat(r.at());
        const auto oh = r.number(2);
        if (!oh)
            return std::nullopt;
        qint64 om = 0;
        if (r.eat(u':')) {
            const auto m = r.number(2);
            if (!m)
                return std::nullopt;
            om = *m;
        } else if (r.digitRun() >= 2) {
            om = *r.number(2);
        }
        if (*oh > 23 || om > 59)
            return std::nullopt;
        t.offsetMicros = sign * (*oh * kMicrosPerHour + om * kMicrosPerMinute);
    }
    // Anything left over, such as a trailing blank, refuses the text.
    if (!r.atEnd())
        return std::nullopt;
    return t;
}

QString padded(qint64 value, int width) {
    // Zero-padded to width; every caller here passes a nonnegative value.
    return QStringLiteral("%1").arg(value, width, 10, QLatin1Char('0'));
}

} // namespace

IsoDateTime IsoDateTime::now() {
    const qint64 us = std::chrono::duration_cast<std::chrono::microseconds>(
                          std::chrono::system_clock::now().time_since_epoch())
                          .count();
    return fromMicrosecondsSinceEpoch(us, true);
}

IsoDateTime IsoDateTime::fromMicrosecondsSinceEpoch(qint64 microseconds, bool utc) {
    // A UTC value's wall equals its instant. A local one's wall adds this device's offset at that
    // instant, so an offset of +3600 s puts the wall one hour ahead.
    if (utc)
        return IsoDateTime(microseconds, microseconds, true);
    return IsoDateTime(
        microseconds, microseconds + qint64(localOffsetAt(microseconds)) * kMicrosPerSecond, false);
}

std::optional<IsoDateTime> IsoDateTime::parse(QStringView text) {
    Reader r(text);
    const std::optional<qint64> days = readDate(r);
    // This is checked before multiplying by kMicrosPerDay, because a six-digit year gives about
    // 3.65e8 days, whose microseconds would overflow qint64. The one day of slack on each side
    // lets a date just outside the range still give an in-range instant once its time and offset
    // apply.
    if (!days || *days > kMaxDays + 1 || *days < -kMaxDays - 1)
        return std::nullopt;
    const std::optional<TimeOfDay> time = readTime(r);
    if (!time)
        return std::nullopt;
    const qint64 wall = *days * kMicrosPerDay + time->micros;
    if (time->offsetMicros) {
        // The zone's offset is taken off the written clock fields: 12:00+02:00 becomes 10:00Z.
        const qint64 instant = wall - *time->offsetMicros;
        if (instant > kMaxMicros || instant < -kMaxMicros)
            return std::nullopt;
        return IsoDateTime(instant, instant, true);
    }
    if (wall > kMaxMicros || wall < -kMaxMicros)
        return std::nullopt;
    return IsoDateTime(localInstantOfWall(wall), wall, false);
}

QString IsoDateTime::toIsoString() const {
    // Formats the clock fields, not the instant, so a local time is written back as it was read.
    const qint64 days = floorDiv(wall_, kMicrosPerDay);
    const qint64 rest = wall_ - days * kMicrosPerDay;
    const Civil c = civilFromDays(days);
    QString year;
    if (c.year >= 0 && c.year <= 9999)
        year = padded(c.year, 4);
    else if (c.year < 0 && c.year >= -9999)
        year = QLatin1Char('-') + padded(-c.year, 4);
    else
        year = (c.year < 0 ? QLatin1Char('-') : QLatin1Char('+')) +
               padded(c.year < 0 ? -c.year : c.year, 6);
    QString out = year + QLatin1Char('-') + padded(c.month, 2) + QLatin1Char('-') +
                  padded(c.day, 2) + QLatin1Char('T') + padded(rest / kMicrosPerHour, 2) +
                  QLatin1Char(':') + padded(rest / kMicrosPerMinute % 60, 2) + QLatin1Char(':') +
                  padded(rest / kMicrosPerSecond % 60, 2) + QLatin1Char('.') +
                  padded(rest / 1000 % 1000, 3);
    // Microseconds are written only when nonzero: 120,456 µs into a second writes ".120" and then
    // "456".
    if (rest % 1000 != 0)
        out += padded(rest % 1000, 3);
    if (utc_)
        out += QLatin1Char('Z');
    return out;
}

IsoDateTime IsoDateTime::toLocalTime() const {
    // The UTC instant becomes a local wall through the device's offset at that instant.
    return utc_ ? fromMicrosecondsSinceEpoch(instant_, false) : *this;
}

qint64 IsoDateTime::millisecondsSinceEpoch() const {
    return floorDiv(instant_, 1000);
}

int IsoDateTime::microsecond() const {
    return int(floorMod(instant_, 1000));
}

IsoDateTime IsoDateTime::addMicroseconds(qint64 microseconds) const {
    // Instant and wall move together, so a local time keeps the offset it had, even where the
    // device's offset differs at the new instant.
    return IsoDateTime(instant_ + microseconds, wall_ + microseconds, utc_);
}
