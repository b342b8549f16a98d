// The saved-item lists' pure parts: the folder filter and search over a fixture list, the
// newest-first order, the clean content and the card dates (in a zone seven hours east of UTC).
#include "screens/annotations_screen/annotations_screen.h"
#include "screens/bookmarks_screen/bookmarks_screen.h"
#include "screens/saved_items/saved_entry.h"

#include <QtTest>

#include <ctime>

using namespace saved_items;

namespace {

// Every time used in this file must parse, since the result is dereferenced directly.
IsoDateTime at(const char* text) {
    return *IsoDateTime::parse(QString::fromLatin1(text));
}

// Builds one saved item with a fixed law title; only b3 gets number 15 and the title "Ketentuan
// Pidana", so searches for those have a single target.
SavedEntry entry(const QString& id, std::optional<QString> folderId, const char* time,
                 const QString& content = QStringLiteral("<p>Isi</p>"),
                 std::optional<QString> note = std::nullopt,
                 std::optional<QString> link = std::nullopt) {
    SavedEntry e;
    e.id = id;
    e.lawTitle = QStringLiteral("Undang-Undang Nomor 1 Tahun 2024");
    e.nodeType = QStringLiteral("PASAL");
    e.nodeNumber = id == u"b3" ? QStringLiteral("15") : QStringLiteral("1");
    e.nodeTitle = id == u"b3" ? QStringLiteral("Ketentuan Pidana") : QString();
    e.nodeContent = content;
    e.note = std::move(note);
    e.link = std::move(link);
    e.folderId = std::move(folderId);
    e.timestamp = at(time);
    return e;
}

// Stored in an order that is not the newest-first one.
QList<SavedEntry> fixture() {
    // The folder ids cover no folder, an empty id, folder fA with its child fA1 and grandchild
    // fA1x, another folder fB, and the id of a removed folder.
    return {
        entry("b3", QStringLiteral("fA"), "2024-01-03T10:00:00.000"),
        entry("b1", std::nullopt, "2024-01-01T10:00:00.000"),
        entry("b5", QStringLiteral("fA1x"), "2024-01-05T10:00:00.000",
              QStringLiteral("<p>Setiap orang berhak</p>")),
        entry("b2", QStringLiteral(""), "2024-01-02T10:00:00.000"),
        entry("b4", QStringLiteral("fA1"), "2024-01-04T10:00:00.000",
              QStringLiteral("<p>Setiap <b>orang</b></p>")),
        entry("b7", QStringLiteral("gone"), "2024-01-07T10:00:00.000", QStringLiteral("x"),
              QStringLiteral("Tafsiran saya"), QStringLiteral("https://contoh.id/ORANG")),
        entry("b6", QStringLiteral("fB"), "2024-01-06T10:00:00.000"),
    };
}

QStringList ids(const QList<SavedEntry>& list) {
    QStringList out;
    for (const SavedEntry& e : list)
        out << e.id;
    return out;
}

} // namespace

class TestSavedEntry : public QObject {
    Q_OBJECT
private slots:
    void filterAndSort_data();
    void filterAndSort();
    void equalTimesKeepEveryItem();
    void cleanContent_data();
    void cleanContent();
    void cardTimes_data();
    void cardTimes();
    void copyText();
};

// filterAndSort does not work out descendants itself: each row hands in the set of folder ids that
// count for the filter.
void TestSavedEntry::filterAndSort_data() {
    QTest::addColumn<QString>("filter");
    QTest::addColumn<QStringList>("folderIds");
    QTest::addColumn<QString>("query");
    QTest::addColumn<QStringList>("expected");
    const QStringList none;
    const QStringList subtreeA{"fA", "fA1", "fA1x"};
    QTest::newRow("all, newest first")
        << "ALL" << none << "" << QStringList{"b7", "b6", "b5", "b4", "b3", "b2", "b1"};
    // UNORGANIZED takes the items with no folder id and those whose id is empty.
    QTest::newRow("no folder: none and empty text")
        << "UNORGANIZED" << none << "" << QStringList{"b2", "b1"};
    QTest::newRow("a folder with its descendants")
        << "fA" << subtreeA << "" << QStringList{"b5", "b4", "b3"};
    QTest::newRow("a subfolder") << "fA1" << QStringList{"fA1", "fA1x"} << ""
                                 << QStringList{"b5", "b4"};
    QTest::newRow("a removed folder's id")
        << "gone" << QStringList{"gone"} << "" << QStringList{"b7"};
    QTest::newRow("blanks only filter nothing")
        << "ALL" << none << "   " << QStringList{"b7", "b6", "b5", "b4", "b3", "b2", "b1"};
    QTest::newRow("case-insensitive title") << "ALL" << none << "PIDANA" << QStringList{"b3"};
    // The search runs on the stored HTML, so markup such as "<b>" matches.
    QTest::newRow("markup is searched") << "ALL" << none << "<b>" << QStringList{"b4"};
    // The query is not trimmed: " orang" matches b5's "Setiap orang", but not b4, where a tag's
    // ">" comes before "orang", nor b7's link, where "/" does.
    QTest::newRow("leading blank is kept") << "ALL" << none << " orang" << QStringList{"b5"};
    QTest::newRow("the note") << "ALL" << none << "tafsiran" << QStringList{"b7"};
    QTest::newRow("content and link") << "ALL" << none << "orang" << QStringList{"b7", "b5", "b4"};
    QTest::newRow("search within a folder")
        << "fA" << subtreeA << "orang" << QStringList{"b5", "b4"};
    // b3, the only item numbered 15, lies in folder fA, so the unorganized filter leaves nothing
    // for the search to find.
    QTest::newRow("number") << "UNORGANIZED" << none << "15" << QStringList{};
}

void TestSavedEntry::filterAndSort() {
    QFETCH(QString, filter);
    QFETCH(QStringList, folderIds);
    QFETCH(QString, query);
    QFETCH(QStringList, expected);
    const QList<SavedEntry> store = fixture();
    const QList<SavedEntry> out = saved_items::filterAndSort(
        store, filter, QSet<QString>(folderIds.begin(), folderIds.end()), query);
    QCOMPARE(ids(out), expected);
    // The store's own list is left as it was.
    QCOMPARE(ids(store), (QStringList{"b3", "b1", "b5", "b2", "b4", "b7", "b6"}));
}

// Five items share one time, so an order that dropped or merged equal keys would return fewer than
// six distinct ids.
void TestSavedEntry::equalTimesKeepEveryItem() {
    QList<SavedEntry> store;
    for (int i = 0; i < 5; ++i)
        store << entry(QString::number(i), std::nullopt, "2024-02-01T08:00:00.000");
    store << entry("late", std::nullopt, "2024-02-02T08:00:00.000");
    const QStringList out = ids(saved_items::filterAndSort(store, kAllFilter, {}, QString()));
    QCOMPARE(out.first(), QStringLiteral("late"));
    QCOMPARE(QSet<QString>(out.begin(), out.end()).size(), 6);
}

void TestSavedEntry::cleanContent_data() {
    QTest::addColumn<QString>("html");
    QTest::addColumn<QString>("expected");
    QTest::newRow("tags removed whole") << "<p>Setiap <b class=\"x\">orang</b></p>"
                                        << "Setiap orang";
    // Tags are removed before entities are decoded, so text that only becomes "<b>" through
    // decoding stays in the result.
    QTest::newRow("entities decoded after") << "<p>Rp&nbsp;5 &amp;lt;b&amp;gt;</p>"
                                            << "Rp 5 <b>";
    // A "<" with no closing ">" is not a tag and is kept as text.
    QTest::newRow("an open bracket without end stays") << "a < b"
                                                       << "a < b";
}

void TestSavedEntry::cleanContent() {
    QFETCH(QString, html);
    QFETCH(QString, expected);
    QCOMPARE(saved_items::cleanContent(html), expected);
}

void TestSavedEntry::cardTimes_data() {
    QTest::addColumn<QString>("time");
    QTest::addColumn<QString>("bookmark");
    QTest::addColumn<QString>("note");
    // Bookmarks show a zero-padded day, month, hour and minute; notes show day and month unpadded
    // and no time. A time without a zone is taken as local and not shifted.
    QTest::newRow("new year") << "2025-01-01T00:05:00.000"
                              << "01/01/2025 00:05"
                              << "1/1/2025";
    // Seconds and the six-digit fraction are dropped, not rounded: 09:07:30.123456 shows 09:07,
    // and 23:59:59 in the next row shows 23:59.
    QTest::newRow("morning") << "2024-03-05T09:07:30.123456"
                             << "05/03/2024 09:07"
                             << "5/3/2024";
    QTest::newRow("november evening") << "2024-11-09T23:59:59.000"
                                      << "09/11/2024 23:59"
                                      << "9/11/2024";
    // A UTC time (as this device writes its own) is shown in local time, seven hours later.
    QTest::newRow("utc in local time") << "2024-12-31T15:30:00.000Z"
                                       << "31/12/2024 22:30"
                                       << "31/12/2024";
    // 22:30 UTC plus seven hours is 05:30 on the next day, which also moves the year to 2025.
    QTest::newRow("utc into the next day") << "2024-12-31T22:30:00.000Z"
                                           << "01/01/2025 05:30"
                                           << "1/1/2025";
    // The year is not padded to four digits in either format.
    QTest::newRow("short year unpadded") << "0987-06-07T01:02:00.000"
                                         << "07/06/987 01:02"
                                         << "7/6/987";
}

void TestSavedEntry::cardTimes() {
    QFETCH(QString, time);
    QFETCH(QString, bookmark);
    QFETCH(QString, note);
    const IsoDateTime t = *IsoDateTime::parse(time);
    QCOMPARE(BookmarksScreenState::formatTime(t), bookmark);
    QCOMPARE(AnnotationsScreenState::formatDate(t), note);
}

void TestSavedEntry::copyText() {
    SavedEntry e = entry("b9", std::nullopt, "2024-01-01T00:00:00.000",
                         QStringLiteral("<p>Ayat&nbsp;(1) <i>berlaku</i></p>"));
    e.nodeNumber = QStringLiteral("5");
    // The copied text is the law title, a line with the node type and number, a blank line, and
    // then the content with its tags removed.
    QCOMPARE(BookmarksScreenState::cleanText(e),
             QStringLiteral("Undang-Undang Nomor 1 Tahun 2024\nPASAL 5\n\nAyat (1) berlaku"));
}

// A main of its own replaces QTEST_GUILESS_MAIN so that the zone is set before the application
// object and the tests start.
int main(int argc, char** argv) {
    // A fixed zone, UTC+7 all year, before anything reads the local time.
    qputenv("TZ", "WIB-7");
    // In the POSIX TZ form "-7" means seven hours ahead of UTC; tzset makes the C library read the
    // changed variable at once.
    tzset();
    QCoreApplication app(argc, argv);
    TestSavedEntry test;
    return QTest::qExec(&test, argc, argv);
}
#include "tst_saved_entry.moc"
