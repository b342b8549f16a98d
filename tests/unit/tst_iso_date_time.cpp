// The time type of the synchronised lists: reading ISO-8601 texts, writing the lists' form, and
// comparing instants to the microsecond. The process runs in a zone seven hours east of UTC
// without daylight saving ("WIB-7"), so that local times have a known offset.
#include "utils/iso_date_time.h"

#include <QDateTime>
#include <QtTest>

#include <cstdlib>
#include <ctime>

namespace {

// Microseconds in one hour, 3,600 s × 1,000,000, so that 24 × kHour steps back exactly one day.
constexpr qint64 kHour = 3'600'000'000;

// Microseconds since 1970 of a UTC text, for the expectations.
qint64 us(const char* utcText) {
    // Expectations are built with the parser under test. A text that fails to read, or that reads
    // as a local time whose instant would depend on the zone, stops the whole run through qFatal
    // instead of producing a wrong expected number.
    const auto t = IsoDateTime::parse(QString::fromLatin1(utcText));
    if (!t || !t->isUtc())
        qFatal("bad expectation %s", utcText);
    return t->microsecondsSinceEpoch();
}

} // namespace

class TestIsoDateTime : public QObject {
    Q_OBJECT
private slots:
    void reads_data();
    void reads();
    void refuses_data();
    void refuses();
    void writes_data();
    void writes();
    void comparesToTheMicrosecond();
    void comparesAcrossZones();
    void nowIsUtcAndReadsBack();
    void localTimeOfAnInstant_data();
    void localTimeOfAnInstant();
    void millisecondsAndMicrosecondPart_data();
    void millisecondsAndMicrosecondPart();
};

// Each row gives the input, the exact text toIsoString must write, whether the time is held as
// UTC, and the instant in microseconds since 1970. Most instants are offsets from base, which is
// 14:07:09 UTC on 5 March 2024.
void TestIsoDateTime::reads_data() {
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("written");
    QTest::addColumn<bool>("utc");
    QTest::addColumn<qint64>("instant");
    const qint64 base = us("2024-03-05T14:07:09Z");
    auto row = [](const char* name, const char* text, const char* written, bool utc,
                  qint64 instant) {
        QTest::newRow(name) << QString::fromLatin1(text) << QString::fromLatin1(written) << utc
                            << instant;
    };
    // A text without a zone is local: 21:07:09.120 at UTC+7 is 14:07:09.120 UTC, so the instant is
    // base + 120 ms = base + 120,000 µs, and the time is still written without Z.
    row("local, milliseconds", "2024-03-05T21:07:09.120", "2024-03-05T21:07:09.120", false,
        base + 120'000);
    row("local, microseconds", "2024-03-05T21:07:09.120456", "2024-03-05T21:07:09.120456", false,
        base + 120'456);
    row("UTC, microseconds", "2024-03-05T14:07:09.120456Z", "2024-03-05T14:07:09.120456Z", true,
        base + 120'456);
    // Digits after the sixth are dropped, not rounded: .1204569 gives 120,456 µs rather than
    // 120,457.
    row("digits beyond the microsecond are cut off", "2024-03-05T14:07:09.1204569Z",
        "2024-03-05T14:07:09.120456Z", true, base + 120'456);
    // A whole-second time is still written with three fraction digits, here .000.
    row("no fraction", "2024-03-05T14:07:09Z", "2024-03-05T14:07:09.000Z", true, base);
    // A comma also marks the fraction: ,5 is 500,000 µs, and it is written back with a dot.
    row("comma fraction", "2024-03-05T14:07:09,5Z", "2024-03-05T14:07:09.500Z", true,
        base + 500'000);
    // An explicit offset is folded into the instant: 21:07:09 at +07:00 is 14:07:09 UTC, and the
    // result counts as UTC, so it is written with Z.
    row("offset +07:00 is held in UTC", "2024-03-05T21:07:09+07:00", "2024-03-05T14:07:09.000Z",
        true, base);
    row("offset -0500", "2024-03-05T09:07:09-0500", "2024-03-05T14:07:09.000Z", true, base);
    row("offset of hours only", "2024-03-05T21:07:09+07", "2024-03-05T14:07:09.000Z", true, base);
    row("offset with minutes", "2024-03-05T19:37:09+05:30", "2024-03-05T14:07:09.000Z", true, base);
    row("basic form", "20240305T140709Z", "2024-03-05T14:07:09.000Z", true, base);
    row("basic form, fraction and offset", "20240305T210709.25+0700", "2024-03-05T14:07:09.250Z",
        true, base + 250'000);
    row("blank instead of T", "2024-03-05 14:07:09Z", "2024-03-05T14:07:09.000Z", true, base);
    row("lower-case t and z", "2024-03-05t14:07:09z", "2024-03-05T14:07:09.000Z", true, base);
    // Seconds left out are zero: 14:07:00 is 9 s before base, hence base − 9,000,000.
    row("hours and minutes", "2024-03-05T14:07Z", "2024-03-05T14:07:00.000Z", true,
        base - 9'000'000);
    // 14:00:00 is 7 min 9 s = 429 s before base, hence base − 429,000,000.
    row("hours only", "2024-03-05T14Z", "2024-03-05T14:00:00.000Z", true, base - 429'000'000);
    // A fraction on the last unit given scales that unit: 0.5 h is 30 min. In the next row 0.25
    // min is 15 s, which is 6 s after base.
    row("fraction of an hour", "2024-03-05T14.5Z", "2024-03-05T14:30:00.000Z", true,
        us("2024-03-05T14:30:00Z"));
    row("fraction of a minute", "2024-03-05T14:07.25Z", "2024-03-05T14:07:15.000Z", true,
        base + 6'000'000);
    // 0.0000002777777777 h × 3,600,000,000 µs/h ≈ 999.9999997 µs. It is cut down to 999, as long
    // second fractions are, so the written form needs six digits: .000999.
    row("long fraction of an hour", "2024-03-05T14.0000002777777777Z",
        "2024-03-05T14:00:00.000999Z", true, us("2024-03-05T14:00:00Z") + 999);
    // Hour 24 is taken only as exactly 24:00:00 (see refuses_data) and means midnight at the start
    // of the next day.
    row("end of the day", "2024-03-05T24:00:00Z", "2024-03-06T00:00:00.000Z", true,
        us("2024-03-06T00:00:00Z"));
    // Second 60 reads as the first second of the next minute, here rolling over into the next
    // year.
    row("leap second", "2016-12-31T23:59:60Z", "2017-01-01T00:00:00.000Z", true,
        us("2017-01-01T00:00:00Z"));
    // A date alone is local midnight: 00:00 at UTC+7 is 17:00 UTC on the day before.
    row("date alone, local midnight", "2024-03-05", "2024-03-05T00:00:00.000", false,
        us("2024-03-04T17:00:00Z"));
    // Day 65 of 2024 is 31 (January) + 29 (leap February) + 5, which is 5 March.
    row("ordinal date", "2024-065T14:07:09Z", "2024-03-05T14:07:09.000Z", true, base);
    row("ordinal date, basic", "2024065T140709Z", "2024-03-05T14:07:09.000Z", true, base);
    // 1 January 2024 is a Monday, so week 1 starts on that day. Week 10 starts 63 days later, on 4
    // March, and weekday 2 is 5 March.
    row("week date", "2024-W10-2T14:07:09Z", "2024-03-05T14:07:09.000Z", true, base);
    row("week date, basic", "2024W102T140709Z", "2024-03-05T14:07:09.000Z", true, base);
    // 2020 has 53 ISO weeks, and the Sunday of its last week is 3 January 2021. In the next row,
    // the Monday of the first week of 2025 is 30 December 2024.
    row("week 53 ends in the next year", "2020-W53-7T00:00Z", "2021-01-03T00:00:00.000Z", true,
        us("2021-01-03T00:00:00Z"));
    row("week 1 starts in the year before", "2025-W01-1T00:00Z", "2024-12-30T00:00:00.000Z", true,
        us("2024-12-30T00:00:00Z"));
    row("29 February", "2024-02-29T00:00:00Z", "2024-02-29T00:00:00.000Z", true,
        us("2024-03-01T00:00:00Z") - 24 * kHour);
    // One microsecond before the epoch is −1, and the fraction keeps six digits.
    row("before 1970", "1969-12-31T23:59:59.999999Z", "1969-12-31T23:59:59.999999Z", true, -1);
    // Years at or before 0 are written with four digits, and negative ones with a leading minus.
    // Years past 9999 are written with a sign and six digits.
    row("year 0", "0000-01-01T00:00:00Z", "0000-01-01T00:00:00.000Z", true, -62167219200000000);
    row("negative year", "-0044-03-15T12:00:00Z", "-0044-03-15T12:00:00.000Z", true,
        -63549316800000000);
    row("six-digit year", "+012345-01-01T00:00:00Z", "+012345-01-01T00:00:00.000Z", true,
        327403382400000000);
    // 8,640,000,000,000,000,000 µs is 100,000,000 days × 86,400 s × 1,000,000. refuses_data
    // rejects one microsecond past the latest instant and one second before the earliest.
    row("latest instant", "+275760-09-13T00:00:00Z", "+275760-09-13T00:00:00.000Z", true,
        8640000000000000000);
    row("earliest instant", "-271821-04-20T00:00:00Z", "-271821-04-20T00:00:00.000Z", true,
        -8640000000000000000);
}

// Besides the three values, the written form must parse back to the same text and instant. A
// toIsoString output that parse refused would fail here.
void TestIsoDateTime::reads() {
    QFETCH(QString, text);
    QFETCH(QString, written);
    QFETCH(bool, utc);
    QFETCH(qint64, instant);
    const std::optional<IsoDateTime> t = IsoDateTime::parse(text);
    QVERIFY(t);
    QCOMPARE(t->toIsoString(), written);
    QCOMPARE(t->isUtc(), utc);
    QCOMPARE(t->microsecondsSinceEpoch(), instant);
    // What is written reads back as the same time.
    const std::optional<IsoDateTime> back = IsoDateTime::parse(written);
    QVERIFY(back);
    QCOMPARE(back->toIsoString(), written);
    QCOMPARE(back->microsecondsSinceEpoch(), instant);
}

// Each text must make parse return no value. The rows are named after their texts, and the empty
// text gets the name "empty".
void TestIsoDateTime::refuses_data() {
    QTest::addColumn<QString>("text");
    // The rows cover impossible dates (30 February, 29 February 2023, 31 April), fields out of
    // range (hour 25, minute 60, second 61, offset hour 24 or offset minute 60), fields with too
    // few digits, a dot with no digits, and blanks or extra characters around the time. They also
    // cover day 366 of a common year, week 53 of a 52-week year, weekday 8, and instants just
    // outside the range read above.
    for (const char* t : {"",
                          "2024",
                          "2024-03",
                          "2024-3-5",
                          "2024-13-01",
                          "2024-00-10",
                          "2024-02-30",
                          "2023-02-29",
                          "2024-04-31",
                          "2024-03-05T",
                          "2024-03-05T1",
                          "2024-03-05T25:00",
                          "2024-03-05T24:00:01",
                          "2024-03-05T24:00:00.5",
                          "2024-03-05T14:60",
                          "2024-03-05T14:07:61",
                          "2024-03-05T14:07:09.Z",
                          "2024-03-05T14:07:09+24:00",
                          "2024-03-05T14:07:09+07:60",
                          "2024-03-05T14:07:09+7",
                          "2024-03-05T14:07:09ZZ",
                          "2024-03-05T14:07:09 ",
                          " 2024-03-05T14:07:09",
                          "2024-03-05X14:07:09",
                          "2024-03-05T14:07:0",
                          "2023-366",
                          "2024-367",
                          "2024-000",
                          "2021-W53-1",
                          "2024-W00-1",
                          "2024-W10-8",
                          "2024-W10",
                          "20240305T14:07:09Z0",
                          "kemarin",
                          "2024-03-05T14:07:09.120+07:00 extra",
                          "+275760-09-13T00:00:00.000001Z",
                          "-271821-04-19T23:59:59Z",
                          "+999999-01-01T00:00:00Z"})
        QTest::newRow(*t ? t : "empty") << QString::fromLatin1(t);
    // Digits other than ASCII ones.
    QTest::newRow("Arabic-Indic digits") << QStringLiteral("٢٠٢٤-03-05T14:07:09Z");
}

void TestIsoDateTime::refuses() {
    QFETCH(QString, text);
    QVERIFY(!IsoDateTime::parse(text));
}

// The fraction is written with three digits when the instant is a whole millisecond and with six
// otherwise: 1,500 µs gives .001500, and 123,000 µs gives .123.
void TestIsoDateTime::writes_data() {
    QTest::addColumn<qint64>("micros");
    QTest::addColumn<bool>("utc");
    QTest::addColumn<QString>("text");
    QTest::newRow("epoch") << qint64(0) << true << "1970-01-01T00:00:00.000Z";
    QTest::newRow("one microsecond") << qint64(1) << true << "1970-01-01T00:00:00.000001Z";
    QTest::newRow("1.5 ms") << qint64(1500) << true << "1970-01-01T00:00:00.001500Z";
    QTest::newRow("whole milliseconds") << qint64(123000) << true << "1970-01-01T00:00:00.123Z";
    QTest::newRow("before the epoch") << qint64(-1) << true << "1969-12-31T23:59:59.999999Z";
    // Zero microseconds held as local time is 07:00 at UTC+7 and is written without Z.
    QTest::newRow("local epoch") << qint64(0) << false << "1970-01-01T07:00:00.000";
    QTest::newRow("local with microseconds")
        << us("2024-03-05T14:07:09.000042Z") << false << "2024-03-05T21:07:09.000042";
    // Year 10000 needs the signed six-digit form. Year −1 keeps four digits after its minus.
    QTest::newRow("year 10000") << us("+010000-01-01T00:00:00Z") << true
                                << "+010000-01-01T00:00:00.000Z";
    QTest::newRow("year -1") << us("-0001-12-31T00:00:00Z") << true << "-0001-12-31T00:00:00.000Z";
}

// The time is built from a raw count with fromMicrosecondsSinceEpoch. The count must come back
// unchanged, whichever zone it is written in.
void TestIsoDateTime::writes() {
    QFETCH(qint64, micros);
    QFETCH(bool, utc);
    QFETCH(QString, text);
    const IsoDateTime t = IsoDateTime::fromMicrosecondsSinceEpoch(micros, utc);
    QCOMPARE(t.toIsoString(), text);
    QCOMPARE(t.microsecondsSinceEpoch(), micros);
}

// The two times differ by one microsecond, and both ordering and inequality must see that.
void TestIsoDateTime::comparesToTheMicrosecond() {
    const auto a = IsoDateTime::parse(u"2024-03-05T14:07:09.120456Z");
    const auto b = IsoDateTime::parse(u"2024-03-05T14:07:09.120457Z");
    QVERIFY(a && b);
    QVERIFY(*a < *b);
    QVERIFY(*a != *b);
    // QDateTime keeps milliseconds only: it cannot tell these apart.
    QCOMPARE(
        QDateTime::fromString(QStringLiteral("2024-03-05T14:07:09.120456Z"), Qt::ISODateWithMs),
        QDateTime::fromString(QStringLiteral("2024-03-05T14:07:09.120457Z"), Qt::ISODateWithMs));
    // addMicroseconds returns a new time one microsecond later, which equals b and writes b's
    // text.
    QCOMPARE(a->addMicroseconds(1), *b);
    QCOMPARE(a->addMicroseconds(1).toIsoString(), QStringLiteral("2024-03-05T14:07:09.120457Z"));
}

// Comparisons use the instant, not the written form or the zone. 14:07:09.5Z, 21:07:09.500+07:00
// and the local 21:07:09.500 at UTC+7 are all equal.
void TestIsoDateTime::comparesAcrossZones() {
    const auto utc = IsoDateTime::parse(u"2024-03-05T14:07:09.5Z");
    const auto offset = IsoDateTime::parse(u"2024-03-05T21:07:09.500+07:00");
    const auto local = IsoDateTime::parse(u"2024-03-05T21:07:09.500");
    const auto later = IsoDateTime::parse(u"2024-03-05T21:07:09.500001");
    QVERIFY(utc && offset && local && later);
    QVERIFY(*utc == *offset);
    QVERIFY(*utc == *local);
    QVERIFY(*local < *later);
    QVERIFY(*utc < *later);
    QVERIFY(!local->isUtc());
}

void TestIsoDateTime::nowIsUtcAndReadsBack() {
    // A time made here is written in UTC: another device, in another zone, reads the same instant.
    const IsoDateTime before = IsoDateTime::now();
    const IsoDateTime t = IsoDateTime::now();
    QVERIFY(t.isUtc());
    QVERIFY(t.toIsoString().endsWith(QLatin1Char('Z')));
    QVERIFY(before <= t);
    const auto back = IsoDateTime::parse(t.toIsoString());
    QVERIFY(back);
    QCOMPARE(back->microsecondsSinceEpoch(), t.microsecondsSinceEpoch());
    QCOMPARE(back->toIsoString(), t.toIsoString());
    const qint64 system = QDateTime::currentMSecsSinceEpoch();
    // now() must agree with Qt's clock to within 5 s, compared in milliseconds.
    QVERIFY(qAbs(system - t.millisecondsSinceEpoch()) < 5000);
}

// toLocalTime writes the same instant in the process zone, which is UTC+7.
void TestIsoDateTime::localTimeOfAnInstant_data() {
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("local");
    QTest::newRow("UTC, seven hours later here") << "2024-03-05T14:07:09.120456Z"
                                                 << "2024-03-05T21:07:09.120456";
    QTest::newRow("UTC, into the next day here") << "2024-12-31T20:30:00.000Z"
                                                 << "2025-01-01T03:30:00.000";
    // 09:29:10.162 at +08:00 is 01:29:10.162 UTC, which is 08:29:10.162 at UTC+7.
    QTest::newRow("an offset") << "2024-03-05T09:29:10.162+08:00"
                               << "2024-03-05T08:29:10.162";
    // A zone-less time stays as it was written.
    QTest::newRow("local") << "2024-03-05T09:29:10.162026"
                           << "2024-03-05T09:29:10.162026";
}

// The local form must not be UTC, must write the expected text, and must still compare equal to
// the time it came from.
void TestIsoDateTime::localTimeOfAnInstant() {
    QFETCH(QString, text);
    QFETCH(QString, local);
    const auto t = IsoDateTime::parse(text);
    QVERIFY(t);
    const IsoDateTime l = t->toLocalTime();
    QVERIFY(!l.isUtc());
    QCOMPARE(l.toIsoString(), local);
    QVERIFY(l == *t);
}

// millisecondsSinceEpoch is micros / 1000 rounded down, and microsecond() is the remainder from 0
// to 999. So −1 µs is −1 ms plus 999 µs, not 0 ms and −1 µs.
void TestIsoDateTime::millisecondsAndMicrosecondPart_data() {
    QTest::addColumn<qint64>("micros");
    QTest::addColumn<qint64>("millis");
    QTest::addColumn<int>("micro");
    QTest::newRow("positive") << qint64(1'709'647'629'120'456) << qint64(1'709'647'629'120) << 456;
    QTest::newRow("zero part") << qint64(5000) << qint64(5) << 0;
    QTest::newRow("negative rounds down") << qint64(-1) << qint64(-1) << 999;
    QTest::newRow("negative whole") << qint64(-2000) << qint64(-2) << 0;
}

void TestIsoDateTime::millisecondsAndMicrosecondPart() {
    QFETCH(qint64, micros);
    QFETCH(qint64, millis);
    QFETCH(int, micro);
    // The split is checked for both UTC and local times, because the zone changes only the written
    // form.
    for (bool utc : {true, false}) {
        const IsoDateTime t = IsoDateTime::fromMicrosecondsSinceEpoch(micros, utc);
        QCOMPARE(t.millisecondsSinceEpoch(), millis);
        QCOMPARE(t.microsecond(), micro);
    }
}

int main(int argc, char** argv) {
    // A fixed zone, UTC+7 all year, before anything reads the local time.
    qputenv("TZ", "WIB-7");
    tzset();
    QCoreApplication app(argc, argv);
    TestIsoDateTime test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_iso_date_time.moc"
