// The activity log's cards: title, icon, colour and sentence of every action code, the local
// date line, the labels of detail rows and the rows of a card.
#include "screens/activity_log_screen/activity_log_text.h"
#include "utils/json_text.h"

#include <QtTest>

#include <ctime>

namespace {

// Turns a JSON fixture into an object. A parse error or a top level that is not an object ends the
// whole run through qFatal, so a mistyped fixture can never reach the code under test as an empty
// object.
boost::json::object objectOf(const char* json) {
    json_text::ParseError ec;
    boost::json::value v = json_text::parse(std::string_view(json), ec);
    if (ec || !v.is_object())
        qFatal("bad fixture: %s", json);
    return v.get_object();
}

} // namespace

class TestActivityLogText : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void actions_data();
    void actions();
    void formatDateString_data();
    void formatDateString();
    void detailLabel_data();
    void detailLabel();
    void cardRows();
};

void TestActivityLogText::initTestCase() {
    // A fixed zone (UTC+7, no daylight saving) for the local date lines.
    qputenv("TZ", "Asia/Jakarta");
    // tzset makes the C library read TZ again, so local-time conversions done later in this
    // process use the zone just set rather than the one found at start-up.
    tzset();
}

// Each row gives an action code and its details JSON, with the title, icon, colour and sentence
// the card must show for it. Only the sentence depends on the details. The last two rows show the
// fallback for codes without an entry of their own: the code itself as title, a grey info icon and
// a fixed sentence.
void TestActivityLogText::actions_data() {
    QTest::addColumn<QString>("code");
    QTest::addColumn<QString>("details");
    QTest::addColumn<QString>("title");
    QTest::addColumn<QString>("icon");
    QTest::addColumn<QColor>("color");
    QTest::addColumn<QString>("sentence");

    // Each colour is one 32-bit ARGB value with alpha 0xFF, so the comparisons below also check
    // that the colours are fully opaque.
    const QColor green(0xFF4CAF50), blue(0xFF2196F3), teal(0xFF009688), deepPurple(0xFF673AB7),
        cyan(0xFF00BCD4), indigo(0xFF3F51B5), orange(0xFFFF9800), purple(0xFF9C27B0),
        deepPurpleAccent(0xFF7C4DFF), redAccent(0xFFFF5252), grey(0xFF9E9E9E);
    // Details shared by the node rows, so the copy, share, bookmark and annotation sentences all
    // name "Pasal 5" and differ only in wording and in whether and how the sample is quoted.
    const QString pasal = R"({"nodeType":"Pasal","nodeNumber":"5","contentSample":"Setiap orang"})";

    QTest::newRow("register") << "REGISTER"
                              << "{}"
                              << "Pendaftaran Akun"
                              << "person_add" << green << "Berhasil membuat akun baru.";
    QTest::newRow("login") << "LOGIN"
                           << "{}"
                           << "Login Perangkat"
                           << "login" << blue << "Berhasil masuk ke aplikasi.";
    // When both keys are present, regulationTitle is used and title is ignored.
    QTest::newRow("view, regulationTitle before title")
        << "VIEW_REGULATION"
        << R"({"regulationTitle":"UU 1/2024","title":"lain"})"
        << "Buka Dokumen"
        << "menu_book" << teal << "Membuka dokumen: UU 1/2024";
    // Without regulationTitle the title key is read, and the bookmarks source adds a bracketed
    // suffix.
    QTest::newRow("view, title only, from bookmarks")
        << "VIEW_REGULATION"
        << R"({"title":"PP 5","source":"bookmarks"})"
        << "Buka Dokumen"
        << "menu_book" << teal << "Membuka dokumen: PP 5 (dari Bookmark)";
    // A null title with no other title falls back to a generic word. The annotations source adds
    // no suffix, unlike bookmarks in the row above.
    QTest::newRow("view, from annotations, null title")
        << "VIEW_REGULATION"
        << R"({"regulationTitle":null,"source":"annotations"})"
        << "Buka Dokumen"
        << "menu_book" << teal << "Membuka dokumen: Peraturan";
    QTest::newRow("section with title")
        << "VIEW_SECTION"
        << R"({"nodeType":"BAB","nodeNumber":"II","nodeTitle":"Asas","regulationTitle":"UU 1"})"
        << "Buka Bagian"
        << "article" << deepPurple << "Membuka BAB II (Asas) di UU 1";
    // A numeric nodeNumber is printed as its number. An empty nodeTitle drops the bracketed part,
    // as an absent one would.
    QTest::newRow("section, empty title, number a number")
        << "VIEW_SECTION"
        << R"({"nodeType":"Pasal","nodeNumber":7,"nodeTitle":""})"
        << "Buka Bagian"
        << "article" << deepPurple << "Membuka Pasal 7 di Peraturan";
    // With no type and no number, a generic type word is used and the empty number keeps its
    // separating space, so two spaces stand before "di". The regulation falls back as in the view
    // rows.
    QTest::newRow("section, nothing known")
        << "VIEW_SECTION"
        << "{}"
        << "Buka Bagian"
        << "article" << deepPurple << "Membuka Bagian  di Peraturan";
    // Copy and share quote the sample followed by "...", while the ADD_ANNOTATION row quotes it
    // bare.
    QTest::newRow("copy with sample")
        << "COPY_NODE_CONTENT" << pasal << "Salin Isi"
        << "content_copy" << teal << "Menyalin teks Pasal 5: \"Setiap orang...\"";
    // Without a sample, the colon and the quoted part are left out entirely.
    QTest::newRow("copy without sample") << "COPY_NODE_CONTENT"
                                         << R"({"nodeType":"Pasal","nodeNumber":"5"})"
                                         << "Salin Isi"
                                         << "content_copy" << teal << "Menyalin teks Pasal 5";
    QTest::newRow("share") << "SHARE_NODE_CONTENT" << pasal << "Bagikan Isi"
                           << "share" << cyan << "Membagikan teks Pasal 5: \"Setiap orang...\"";
    QTest::newRow("add bookmark") << "ADD_BOOKMARK" << pasal << "Simpan Bookmark"
                                  << "bookmark_add" << indigo
                                  << "Menyimpan Pasal 5 ke daftar bookmark.";
    QTest::newRow("remove bookmark")
        << "REMOVE_BOOKMARK" << pasal << "Hapus Bookmark"
        << "bookmark_remove" << orange << "Menghapus Pasal 5 dari daftar bookmark.";
    QTest::newRow("add annotation")
        << "ADD_ANNOTATION" << pasal << "Tambah Anotasi"
        << "note_add" << purple << "Membuat catatan untuk Pasal 5: \"Setiap orang\"";
    QTest::newRow("update annotation, no sample")
        << "UPDATE_ANNOTATION"
        << R"j({"nodeType":"Ayat","nodeNumber":"(2)"})j"
        << "Perbarui Anotasi"
        << "edit_note" << deepPurpleAccent << "Memperbarui catatan untuk Ayat (2)";
    QTest::newRow("delete annotation")
        << "DELETE_ANNOTATION" << pasal << "Hapus Anotasi"
        << "delete_sweep" << redAccent << "Menghapus catatan untuk Pasal 5";
    // DOWNLOAD_START has no entry of its own, so it takes the fallback, and its details are not
    // read for the sentence.
    QTest::newRow("download start") << "DOWNLOAD_START"
                                    << R"({"regulationId":"uu-1"})"
                                    << "DOWNLOAD_START"
                                    << "info_outline" << grey << "Aktivitas sistem.";
    // Codes are matched case-sensitively: "login" is not LOGIN and comes back unchanged as its own
    // title.
    QTest::newRow("lower case falls through") << "login"
                                              << "{}"
                                              << "login"
                                              << "info_outline" << grey << "Aktivitas sistem.";
}

void TestActivityLogText::actions() {
    QFETCH(QString, code);
    QFETCH(QString, details);
    QFETCH(QString, title);
    QFETCH(QString, icon);
    QFETCH(QColor, color);
    QFETCH(QString, sentence);
    // Title, icon and colour are looked up from the code alone, so a row's details can change only
    // the sentence.
    QCOMPARE(activity_log::actionTitle(code), title);
    QCOMPARE(activity_log::actionIcon(code), icon);
    QCOMPARE(activity_log::actionColor(code), color);
    QCOMPARE(activity_log::actionSubtitle(code, objectOf(details.toUtf8().constData())), sentence);
}

// These rows are read in the UTC+7 zone set by initTestCase. Times in UTC move seven hours
// forward, explicit offsets are converted, and a text without a zone is taken as local time and
// kept. Text that is not a date, including the empty text, comes back unchanged.
void TestActivityLogText::formatDateString_data() {
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("shown");
    // 01:07:09Z plus seven hours is 08:07. Seconds and milliseconds are dropped, the day has no
    // leading zero, and hour and minute keep theirs.
    QTest::newRow("UTC to local, leading zeros") << "2024-03-05T01:07:09.000Z"
                                                 << "5 Mar 2024, 08:07";
    // 20:30Z plus seven hours crosses midnight at the year's end: 31 Dec 2024 becomes 1 Jan 2025,
    // 03:30.
    QTest::newRow("next local day") << "2024-12-31T20:30:00Z"
                                    << "1 Jan 2025, 03:30";
    // 10:00 at +09:00 is 01:00Z, which is 08:00 at UTC+7.
    QTest::newRow("offset") << "2024-08-17T10:00:00+09:00"
                            << "17 Agu 2024, 08:00";
    QTest::newRow("local time stays") << "2024-05-09T23:59:00"
                                      << "9 Mei 2024, 23:59";
    QTest::newRow("Okt, Des") << "2023-10-10T00:00:00+07:00"
                              << "10 Okt 2023, 00:00";
    QTest::newRow("not a date") << "kemarin"
                                << "kemarin";
    QTest::newRow("empty") << ""
                           << "";
}

void TestActivityLogText::formatDateString() {
    QFETCH(QString, text);
    QFETCH(QString, shown);
    QCOMPARE(activity_log::formatDateString(text), shown);
}

// detailLabel upper-cases the first letter and puts a space before each later capital. A key that
// starts with a capital therefore gets a leading space, as "URL" shows. Only A–Z count as
// capitals: Ä starts no new word.
void TestActivityLogText::detailLabel_data() {
    QTest::addColumn<QString>("key");
    QTest::addColumn<QString>("label");
    QTest::newRow("two words") << "regulationId"
                               << "Regulation Id";
    QTest::newRow("three words") << "focusedNodeId"
                                 << "Focused Node Id";
    QTest::newRow("one word") << "role"
                              << "Role";
    QTest::newRow("capital first") << "URL"
                                   << " U R L";
    QTest::newRow("non-Latin capital") << "nilaiÄ"
                                       << "NilaiÄ";
}

void TestActivityLogText::detailLabel() {
    QFETCH(QString, key);
    QFETCH(QString, label);
    QCOMPARE(activity_log::detailLabel(key), label);
}

void TestActivityLogText::cardRows() {
    // Without details and device: the sentence and the two fixed rows.
    activity_log::Card bare =
        activity_log::cardOf(objectOf(R"({"action":"LOGIN","timestamp":"2024-03-05T01:07:00Z"})"));
    QCOMPARE(bare.rows.size(), 2);
    QCOMPARE(bare.rows[0].label, QStringLiteral("Perangkat"));
    QCOMPARE(bare.rows[0].value, QStringLiteral("Perangkat Tidak Dikenal"));
    QCOMPARE(bare.rows[1].label, QStringLiteral("Aksi Log"));
    QCOMPARE(bare.rows[1].value, QStringLiteral("LOGIN"));
    // The card's date goes through the same conversion as formatDateString, so 01:07Z shows as
    // 08:07 in UTC+7.
    QCOMPARE(bare.date, QStringLiteral("5 Mar 2024, 08:07"));

    // Details rows follow in the object's order, values by their text form.
    activity_log::Card full = activity_log::cardOf(objectOf(
        R"({"action":"DOWNLOAD_ERROR","deviceInfo":"windows 10","timestamp":"x",)"
        R"("details":{"title":"UU 1","regulationId":"uu-1","error":"Timeout","page":3}})"));
    // Each row is joined into "label=value" so that labels, values and their order are all checked
    // in one comparison.
    QStringList rows;
    for (const activity_log::InfoRow& r : full.rows)
        rows << r.label + QLatin1Char('=') + r.value;
    QCOMPARE(rows, QStringList({"Perangkat=windows 10", "Aksi Log=DOWNLOAD_ERROR", "Title=UU 1",
                                "Regulation Id=uu-1", "Error=Timeout", "Page=3"}));
    // A timestamp that is not a date is shown as given, and an unknown code gives the fallback
    // sentence; the number 3 in the details is shown as "3".
    QCOMPARE(full.date, QStringLiteral("x"));
    QCOMPARE(full.sentence, QStringLiteral("Aktivitas sistem."));
}

QTEST_GUILESS_MAIN(TestActivityLogText)
#include "tst_activity_log_text.moc"
