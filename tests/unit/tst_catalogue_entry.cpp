// The catalogue's pure parts: the page query, reading a page, the entry's texts, the update mark
// and the ISO 8601 reader behind it.
#include "screens/pustaka_screen/catalogue_entry.h"
#include "service/category_list.h"
#include "utils/iso_instant.h"
#include "utils/json_text.h"

#include <QtTest>

using namespace std::chrono;

namespace {

// Builds an entry from a JSON fixture and ends the run through qFatal if the fixture is not a JSON
// object.
CatalogueEntry entryOf(const char* json) {
    json_text::ParseError ec;
    boost::json::value v = json_text::parse(std::string_view(json), ec);
    if (ec || !v.is_object())
        qFatal("bad test JSON %s", json);
    return CatalogueEntry(v.get_object());
}

// Builds a successful page answer the way the server sends it, with the given number of entries,
// each with its own id. The readPage rows use it to probe the 20-entry limit.
QByteArray pageBody(int entries) {
    boost::json::array list;
    for (int i = 0; i < entries; ++i)
        list.push_back(boost::json::object{{"id", "r" + std::to_string(i)}, {"title", "T"}});
    boost::json::object out{{"success", true},
                            {"data", boost::json::object{{"regulations", std::move(list)}}}};
    return json_text::serialize(out).toUtf8();
}

} // namespace

class TestCatalogueEntry : public QObject {
    Q_OBJECT
private slots:
    void pageQuery_data();
    void pageQuery();
    void readPage_data();
    void readPage();
    void entryTexts_data();
    void entryTexts();
    void categoryList_data();
    void categoryList();
    void updateMark_data();
    void updateMark();
    void isoInstant_data();
    void isoInstant();
};

// The query always starts with page and the fixed limit of 20. search is added only when it is not
// empty, and jenis_peraturan only when the type is not exactly "All". Values are percent-encoded,
// with a space as %20.
void TestCatalogueEntry::pageQuery_data() {
    QTest::addColumn<int>("page");
    QTest::addColumn<QString>("search");
    QTest::addColumn<QString>("jenis");
    QTest::addColumn<QByteArray>("encoded");
    QTest::newRow("first page") << 1 << ""
                                << "All" << QByteArray("page=1&limit=20");
    QTest::newRow("search and type")
        << 3 << "undang undang"
        << "Peraturan Pemerintah"
        << QByteArray(
               "page=3&limit=20&search=undang%20undang&jenis_peraturan=Peraturan%20Pemerintah");
    // '+' becomes %2B so the server cannot read it as a space, and '&' and '=' are encoded so they
    // cannot split or end a parameter.
    QTest::newRow("plus, ampersand, equals")
        << 1 << "C++ & a=b"
        << "All" << QByteArray("page=1&limit=20&search=C%2B%2B%20%26%20a%3Db");
    // An existing "%41" is not taken as an escape: the percent sign itself is encoded, giving
    // %2541.
    QTest::newRow("a percent sign stays one")
        << 1 << "100%41"
        << "All" << QByteArray("page=1&limit=20&search=100%2541");
    // The search is not trimmed, so a text of blanks only is still sent.
    QTest::newRow("blanks only are sent") << 1 << "  "
                                          << "All" << QByteArray("page=1&limit=20&search=%20%20");
    // Non-ASCII text is encoded by its UTF-8 bytes, é as %C3%A9, and the slash in the type becomes
    // %2F.
    QTest::newRow("non-ASCII")
        << 2 << "pérda"
        << "Perda/Kota"
        << QByteArray("page=2&limit=20&search=p%C3%A9rda&jenis_peraturan=Perda%2FKota");
    // The check against "All" is case-sensitive, so "all" is sent as a type.
    QTest::newRow("a type named all is a type")
        << 1 << ""
        << "all" << QByteArray("page=1&limit=20&jenis_peraturan=all");
}

void TestCatalogueEntry::pageQuery() {
    QFETCH(int, page);
    QFETCH(QString, search);
    QFETCH(QString, jenis);
    QFETCH(QByteArray, encoded);
    QCOMPARE(catalogue::pageQuery(page, search, jenis).encoded(), encoded);
}

// entries -1 means readPage returns no page because the server refused. A non-empty error means
// readPage must throw CatalogueError with exactly that text. hasMore is true only when a page
// holds the full limit of 20.
void TestCatalogueEntry::readPage_data() {
    QTest::addColumn<QByteArray>("body");
    QTest::addColumn<int>("entries"); // -1: "success" false
    QTest::addColumn<bool>("hasMore");
    QTest::addColumn<QString>("error");
    // 20 entries fill the limit, so another page may follow; 19 mark the last page.
    QTest::newRow("full page") << pageBody(20) << 20 << true << "";
    QTest::newRow("short page") << pageBody(19) << 19 << false << "";
    QTest::newRow("empty page") << pageBody(0) << 0 << false << "";
    // A missing "regulations" is read as an empty page, not as an error.
    QTest::newRow("no regulations")
        << QByteArray(R"({"success":true,"data":{}})") << 0 << false << "";
    // A refusal gives no page but throws nothing, unlike the broken answers below.
    QTest::newRow("refused") << QByteArray(R"({"success":false,"message":"x"})") << -1 << false
                             << "";
    QTest::newRow("not JSON") << QByteArray("<html>") << 0 << false
                              << "the server's answer is not valid JSON";
    QTest::newRow("success as text") << QByteArray(R"({"success":"true","data":{}})") << 0 << false
                                     << "the server's answer has no boolean \"success\"";
    QTest::newRow("no data") << QByteArray(R"({"success":true})") << 0 << false
                             << "the server's answer has no \"data\"";
    QTest::newRow("data a list") << QByteArray(R"({"success":true,"data":[]})") << 0 << false
                                 << "the server's \"data\" is not an object";
    QTest::newRow("regulations an object")
        << QByteArray(R"({"success":true,"data":{"regulations":{}}})") << 0 << false
        << "the server's \"regulations\" is not a list";
    // One entry that is not an object rejects the whole page; it is not skipped.
    QTest::newRow("an entry that is not an object")
        << QByteArray(R"({"success":true,"data":{"regulations":[{"id":"a"},3]}})") << 0 << false
        << "an entry of the server's \"regulations\" is not an object";
}

// A row that expects an error but returns normally fails at QVERIFY2. A row that throws without
// expecting an error fails at the QCOMPARE against the empty error text.
void TestCatalogueEntry::readPage() {
    QFETCH(QByteArray, body);
    QFETCH(int, entries);
    QFETCH(bool, hasMore);
    QFETCH(QString, error);
    try {
        const std::optional<catalogue::Page> page = catalogue::readPage(body);
        QVERIFY2(error.isEmpty(), "expected an error");
        if (entries < 0) {
            QVERIFY(!page);
            return;
        }
        QVERIFY(page);
        QCOMPARE(page->entries.size(), entries);
        QCOMPARE(page->hasMore, hasMore);
    } catch (const CatalogueError& e) {
        QCOMPARE(QString::fromUtf8(e.what()), error);
    }
}

// "-" stands for no value in the two optional columns. id and title fall back to an empty text. An
// empty sub_title counts as none. A count text is given only for a positive number.
void TestCatalogueEntry::entryTexts_data() {
    QTest::addColumn<QByteArray>("json");
    QTest::addColumn<QString>("id");
    QTest::addColumn<QString>("title");
    QTest::addColumn<QString>("subTitle");  // "-": none
    QTest::addColumn<QString>("updatedAt"); // "-": none
    QTest::addColumn<QString>("count");
    QTest::newRow("whole") << QByteArray(
                                  R"({"id":"uu-1","title":"UU 1","sub_title":"TENTANG X",)"
                                  R"("updated_at":"2024-01-01T00:00:00Z","download_count":12})")
                           << "uu-1"
                           << "UU 1"
                           << "TENTANG X"
                           << "2024-01-01T00:00:00Z"
                           << "Diunduh: 12x";
    QTest::newRow("nothing") << QByteArray("{}") << ""
                             << ""
                             << "-"
                             << "-"
                             << "";
    QTest::newRow("nulls") << QByteArray(R"({"id":null,"title":null,"sub_title":null,)"
                                         R"("updated_at":null,"download_count":null})")
                           << ""
                           << ""
                           << "-"
                           << "-"
                           << "";
    // An empty sub_title is treated as missing, and a count of 0 gives no text rather than
    // "Diunduh: 0x".
    QTest::newRow("empty sub-title, zero count")
        << QByteArray(R"({"id":"a","title":"b","sub_title":"","download_count":0})") << "a"
        << "b"
        << "-"
        << "-"
        << "";
    // A numeric id and title are shown as text, but a numeric updated_at is not taken as a time.
    // The count 3.0 is shown as 3.
    QTest::newRow("number id and title")
        << QByteArray(R"({"id":42,"title":7,"updated_at":20240101,"download_count":3.0})") << "42"
        << "7"
        << "-"
        << "-"
        << "Diunduh: 3x";
    // A count sent as the text "5" gives no count text, like a missing one.
    QTest::newRow("count as text or negative")
        << QByteArray(R"({"id":"a","download_count":"5"})") << "a"
        << ""
        << "-"
        << "-"
        << "";
    QTest::newRow("negative count") << QByteArray(R"({"download_count":-2})") << ""
                                    << ""
                                    << "-"
                                    << "-"
                                    << "";
    // A fractional count is shown as it is, not rounded: 2.5 stays 2.5.
    QTest::newRow("fractional count") << QByteArray(R"({"download_count":2.5})") << ""
                                      << ""
                                      << "-"
                                      << "-"
                                      << "Diunduh: 2.5x";
}

void TestCatalogueEntry::entryTexts() {
    QFETCH(QByteArray, json);
    QFETCH(QString, id);
    QFETCH(QString, title);
    QFETCH(QString, subTitle);
    QFETCH(QString, updatedAt);
    QFETCH(QString, count);
    const CatalogueEntry e = entryOf(json.constData());
    QCOMPARE(e.id(), id);
    QCOMPARE(e.title(), title);
    QCOMPARE(e.subTitle().value_or(QStringLiteral("-")), subTitle);
    QCOMPARE(e.updatedAt().value_or(QStringLiteral("-")), updatedAt);
    QCOMPARE(e.downloadCountText(), count);
}

// read false means readCategoryList returns no list, and throws true means it throws
// CategoryListError. Names are kept as sent: not trimmed, not deduplicated, "All" kept. Items that
// are not text are turned into their JSON text, null included.
void TestCatalogueEntry::categoryList_data() {
    QTest::addColumn<QByteArray>("body");
    QTest::addColumn<QStringList>("names");
    QTest::addColumn<bool>("read");
    QTest::addColumn<bool>("throws");
    QTest::newRow("as sent") << QByteArray(R"({"success":true,"data":[" A ","All","A",5,null]})")
                             << QStringList{" A ", "All", "A", "5", "null"} << true << false;
    QTest::newRow("empty") << QByteArray(R"({"success":true,"data":[]})") << QStringList() << true
                           << false;
    // A refusal, a "success" that is not a boolean and a "data" that is not a list all give no
    // list, while only an unparseable body or a top level that is not an object throws.
    QTest::newRow("refused") << QByteArray(R"({"success":false,"data":["A"]})") << QStringList()
                             << false << false;
    QTest::newRow("success as text")
        << QByteArray(R"({"success":"true","data":["A"]})") << QStringList() << false << false;
    QTest::newRow("data an object")
        << QByteArray(R"({"success":true,"data":{}})") << QStringList() << false << false;
    QTest::newRow("not JSON") << QByteArray("oops") << QStringList() << false << true;
    QTest::newRow("a list") << QByteArray(R"(["A"])") << QStringList() << false << true;
}

void TestCatalogueEntry::categoryList() {
    QFETCH(QByteArray, body);
    QFETCH(QStringList, names);
    QFETCH(bool, read);
    QFETCH(bool, throws);
    try {
        const std::optional<QStringList> got = service::readCategoryList(body);
        QVERIFY(!throws);
        QCOMPARE(got.has_value(), read);
        if (got)
            QCOMPARE(*got, names);
    } catch (const service::CategoryListError&) {
        QVERIFY(throws);
    }
}

// A mark is shown only when the entry is downloaded, both times are present and readable, and the
// service's time is strictly later than the stored one. Any other case gives false and no error.
void TestCatalogueEntry::updateMark_data() {
    QTest::addColumn<bool>("downloaded");
    QTest::addColumn<QString>("remote"); // "-": none
    QTest::addColumn<QString>("local");  // "-": none
    QTest::addColumn<bool>("update");
    QTest::newRow("newer on the service") << true << "2025-02-03T09:30:00.000Z"
                                          << "2025-02-01T09:30:00.000Z" << true;
    QTest::newRow("equal") << true << "2025-02-03T09:30:00.000Z"
                           << "2025-02-03T09:30:00.000Z" << false;
    // Instants are compared, not texts: 16:30+07:00 is 09:30Z, so the two are equal.
    QTest::newRow("same instant, other zone") << true << "2025-02-03T16:30:00+07:00"
                                              << "2025-02-03T09:30:00Z" << false;
    // The comparison works to the microsecond, so one microsecond later already counts as newer.
    QTest::newRow("one microsecond later") << true << "2025-02-03T09:30:00.000001Z"
                                           << "2025-02-03T09:30:00Z" << true;
    // Date-only texts are read as well, so these rows compare whole days.
    QTest::newRow("older on the service") << true << "2024-01-01"
                                          << "2025-01-01" << false;
    QTest::newRow("not downloaded") << false << "2025-02-03"
                                    << "2025-02-01" << false;
    QTest::newRow("no stored time") << true << "2025-02-03"
                                    << "-" << false;
    QTest::newRow("no service time") << true << "-"
                                     << "2025-02-01" << false;
    QTest::newRow("unreadable service time") << true << "kemarin"
                                             << "2025-02-01" << false;
    // A stored time with month 13 cannot be read, which gives no mark rather than an error.
    QTest::newRow("unreadable stored time") << true << "2025-02-03"
                                            << "2025-13-01" << false;
}

void TestCatalogueEntry::updateMark() {
    QFETCH(bool, downloaded);
    QFETCH(QString, remote);
    QFETCH(QString, local);
    QFETCH(bool, update);
    // Maps the "-" marker to an absent optional.
    const auto opt = [](const QString& s) {
        return s == QLatin1String("-") ? std::nullopt : std::optional<QString>(s);
    };
    QCOMPARE(catalogue::isUpdateAvailable(downloaded, opt(remote), opt(local)), update);
}

void TestCatalogueEntry::isoInstant_data() {
    QTest::addColumn<QString>("text");
    // iso_instant::parse returns a time point whose count is compared directly with these values,
    // so its duration must be counted in microseconds.
    QTest::addColumn<qint64>("micros"); // since the epoch; INT64_MIN: not read
    const qint64 none = std::numeric_limits<qint64>::min();
    const qint64 feb3 = 1738575000000000; // 2025-02-03T09:30:00Z
    QTest::newRow("Z") << "2025-02-03T09:30:00Z" << feb3;
    // .123 seconds is 123000 µs.
    QTest::newRow("milliseconds") << "2025-02-03T09:30:00.123Z" << feb3 + 123000;
    QTest::newRow("microseconds") << "2025-02-03T09:30:00.123456Z" << feb3 + 123456;
    // Digits past the sixth are cut, not rounded: .1234569 gives 123456, not 123457.
    QTest::newRow("more digits dropped") << "2025-02-03T09:30:00.1234569Z" << feb3 + 123456;
    // A comma works as the decimal sign: ,5 is 500000 µs.
    QTest::newRow("comma") << "2025-02-03T09:30:00,5Z" << feb3 + 500000;
    QTest::newRow("offset") << "2025-02-03T16:30:00+07:00" << feb3;
    QTest::newRow("offset without colon") << "2025-02-03T16:30:00+0700" << feb3;
    // 04:30 at -05 is 04:30 + 5 h = 09:30Z.
    QTest::newRow("offset hours") << "2025-02-03T04:30:00-05" << feb3;
    QTest::newRow("blank before zone") << "2025-02-03 09:30:00 Z" << feb3;
    QTest::newRow("basic form") << "20250203T093000Z" << feb3;
    QTest::newRow("minutes only") << "2025-02-03T09:30Z" << feb3;
    // 09:30 is 9.5 h = 34200 s = 34,200,000,000 µs after midnight, so this is midnight of 3
    // February.
    QTest::newRow("date only, as UTC comparison base") << "2025-02-03T00:00Z" << feb3 - 34200000000;
    // 24:00 on 2 February is the same instant as 00:00 on 3 February.
    QTest::newRow("end of day") << "2025-02-02T24:00:00Z" << feb3 - 34200000000;
    QTest::newRow("month 13") << "2025-13-03T09:30:00Z" << none;
    // Days are checked against the month's length, so 30 February is refused.
    QTest::newRow("30 February") << "2025-02-30" << none;
    QTest::newRow("minute 60") << "2025-02-03T09:60:00Z" << none;
    // Hour 24 is accepted only with zero minutes and seconds.
    QTest::newRow("hour 24 and a minute") << "2025-02-03T24:01Z" << none;
    QTest::newRow("words") << "kemarin" << none;
    QTest::newRow("empty") << "" << none;
    // The whole text must be used up, so any trailing character is refused.
    QTest::newRow("trailing text") << "2025-02-03T09:30:00Zx" << none;
    QTest::newRow("short year") << "25-02-03" << none;
    QTest::newRow("dangling separator") << "2025-02-03T" << none;
    // A decimal sign must be followed by at least one digit.
    QTest::newRow("empty fraction") << "2025-02-03T09:30:00.Z" << none;
}

void TestCatalogueEntry::isoInstant() {
    QFETCH(QString, text);
    QFETCH(qint64, micros);
    const auto parsed = iso_instant::parse(text);
    // INT64_MIN in a row means parse must return no value.
    if (micros == std::numeric_limits<qint64>::min()) {
        QVERIFY(!parsed);
        return;
    }
    QVERIFY(parsed);
    QCOMPARE(qint64(parsed->time_since_epoch().count()), micros);
}

QTEST_GUILESS_MAIN(TestCatalogueEntry)
#include "tst_catalogue_entry.moc"
