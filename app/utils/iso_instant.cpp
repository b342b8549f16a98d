/*
 * Reads an ISO 8601 date-time into a microsecond sys_time in one pass of a Reader over the text.
 * The date is a four-digit year with an optional sign, then month and day. The time and zone
 * follow only when text remains, and each part is read only after a separator or a following
 * digit. With a zone, the instant comes from std::chrono calendar arithmetic alone. Without one,
 * the date and whole seconds go through QDateTime in local time, and the sub-second microseconds
 * are added back after.
 */
#include "utils/iso_instant.h"

#include <QDate>
#include <QDateTime>
#include <QTime>

namespace iso_instant {
namespace {

// Reads text from pos as ISO 8601, one piece at a time.
class Reader {
public:
    explicit Reader(QStringView text)
        : text_(text) {}

    bool atEnd() const { return pos_ >= text_.size(); }
    // A null QChar past the end matches none of the characters the parser takes.
    QChar peek() const { return atEnd() ? QChar() : text_[pos_]; }
    bool take(QChar c) {
        if (peek() != c)
            return false;
        ++pos_;
        return true;
    }
    // Exactly n digits.
    std::optional<int> digits(int n) {
        // Fails without moving pos_ when fewer than n digits follow.
        if (pos_ + n > text_.size())
            return std::nullopt;
        int v = 0;
        for (int i = 0; i < n; ++i) {
            const QChar c = text_[pos_ + i];
            if (c < QLatin1Char('0') || c > QLatin1Char('9'))
                return std::nullopt;
            v = v * 10 + (c.unicode() - '0');
        }
        pos_ += n;
        return v;
    }
    bool nextIsDigit() const {
        return !atEnd() && peek() >= QLatin1Char('0') && peek() <= QLatin1Char('9');
    }
    // One or more digits as microseconds (the first six count).
    std::optional<int> fraction() {
        // Reads every digit but keeps six, scaled to microseconds: "5" gives 500000, and "1234567"
        // gives 123456 and consumes the 7.
        if (!nextIsDigit())
            return std::nullopt;
        int v = 0;
        int n = 0;
        while (nextIsDigit()) {
            if (n < 6) {
                v = v * 10 + (peek().unicode() - '0');
                ++n;
            }
            ++pos_;
        }
        for (; n < 6; ++n)
            v *= 10;
        return v;
    }

private:
    QStringView text_;
    qsizetype pos_ = 0;
};

} // namespace

std::optional<Instant> parse(QStringView text) {
    using namespace std::chrono;
    Reader r(text);

    int sign = 1;
    if (r.take(QLatin1Char('+')))
        sign = 1;
    else if (r.take(QLatin1Char('-')))
        sign = -1;
    const auto year = r.digits(4);
    if (!year)
        return std::nullopt;
    // A '-' after the year requires one after the month too; without it, the basic form "20240201"
    // is read.
    const bool dashes = r.take(QLatin1Char('-'));
    const auto month = r.digits(2);
    if (!month || (dashes && !r.take(QLatin1Char('-'))))
        return std::nullopt;
    const auto day = r.digits(2);
    if (!day)
        return std::nullopt;

    int hour = 0;
    int minute = 0;
    int second = 0;
    int micro = 0;
    bool hasZone = false;
    int offsetMinutes = 0;
    if (!r.atEnd()) {
        if (!r.take(QLatin1Char('T')) && !r.take(QLatin1Char(' ')))
            return std::nullopt;
        const auto h = r.digits(2);
        if (!h)
            return std::nullopt;
        hour = *h;
        const bool colons = r.take(QLatin1Char(':'));
        // Minutes are read after a ':' or when a digit follows the hour. Seconds are read the same
        // way after minutes, and a fraction only after seconds.
        if (colons || r.nextIsDigit()) {
            const auto m = r.digits(2);
            if (!m)
                return std::nullopt;
            minute = *m;
            const bool colon2 = r.take(QLatin1Char(':'));
            if (colon2 || r.nextIsDigit()) {
                const auto s = r.digits(2);
                if (!s)
                    return std::nullopt;
                second = *s;
                if (r.take(QLatin1Char('.')) || r.take(QLatin1Char(','))) {
                    const auto f = r.fraction();
                    if (!f)
                        return std::nullopt;
                    micro = *f;
                }
            }
        }
        // One blank may separate the time from its zone.
        r.take(QLatin1Char(' '));
        if (r.take(QLatin1Char('Z')) || r.take(QLatin1Char('z'))) {
            hasZone = true;
        } else if (r.peek() == QLatin1Char('+') || r.peek() == QLatin1Char('-')) {
            const int zoneSign = r.peek() == QLatin1Char('-') ? -1 : 1;
            r.take(r.peek());
            const auto zh = r.digits(2);
            if (!zh || *zh > 23)
                return std::nullopt;
            int zm = 0;
            const bool colon = r.take(QLatin1Char(':'));
            if (colon || r.nextIsDigit()) {
                const auto m = r.digits(2);
                if (!m || *m > 59)
                    return std::nullopt;
                zm = *m;
            }
            hasZone = true;
            offsetMinutes = zoneSign * (*zh * 60 + zm);
        }
        if (!r.atEnd())
            return std::nullopt;
    }

    // sign * year gives astronomical years. date.ok() below refuses impossible dates such as
    // February 30 or month 13.
    const year_month_day date{std::chrono::year(sign * *year), std::chrono::month(unsigned(*month)),
                              std::chrono::day(unsigned(*day))};
    // Seconds stop at 59, so a leap second is refused.
    if (!date.ok() || hour > 24 || minute > 59 || second > 59)
        return std::nullopt;
    // "24:00:00" is the end of the day; any other time in hour 24 is not a time.
    if (hour == 24 && (minute != 0 || second != 0 || micro != 0))
        return std::nullopt;

    const microseconds timeOfDay =
        hours(hour) + minutes(minute) + seconds(second) + microseconds(micro);
    if (hasZone)
        return Instant(sys_days(date)) + timeOfDay - minutes(offsetMinutes);

    // A local time: the zone's offset at that moment, as the operating system's rules give it.
    const QDate qdate(int(date.year()), int(unsigned(date.month())), int(unsigned(date.day())));
    // QDate has no year 0, so year 0 is refused here.
    if (!qdate.isValid())
        return std::nullopt;
    const qint64 wholeSeconds = duration_cast<seconds>(timeOfDay).count();
    // 24:00:00 is 86400 s, which moves to the next day at 00:00, since QTime cannot hold hour 24.
    const QDateTime local(qdate.addDays(wholeSeconds / 86400),
                          QTime(0, 0).addSecs(int(wholeSeconds % 86400)), Qt::LocalTime);
    // When Qt cannot place the local time, the text is refused.
    if (!local.isValid())
        return std::nullopt;
    // Qt works in milliseconds from whole seconds, so the microseconds below a second are added
    // back: 08:00:00.123456 adds 123456 µs.
    return Instant(milliseconds(local.toMSecsSinceEpoch())) + (timeOfDay - seconds(wholeSeconds));
}

} // namespace iso_instant
