// The records of the synchronised lists (UserFolder, AnnotationItem, BookmarkItem): their JSON
// forms, defaults and refusals, the ids made for bookmarks and notes, and the merge of a
// service copy into a local list.
#include "models/item_id_scheme.h"
#include "models/user_folder.h"
#include "providers/annotations_provider.h"
#include "providers/settings_provider.h"
#include "providers/synced_list.h"
#include "utils/json_text.h"

#include <QtTest>

namespace {

// Parse errors abort the run; unlike a helper that insists on an object, any JSON value is
// returned, so refusal rows can feed arrays or bare numbers.
boost::json::value json(const char* text) {
    json_text::ParseError ec;
    boost::json::value v = json_text::parse(std::string_view(text), ec);
    if (ec)
        qFatal("bad JSON in test: %s", text);
    return v;
}

// Comparing serialized text checks both the key order and the exact written forms.
QString serialized(const boost::json::object& o) {
    return json_text::serialize(o);
}

// Returns the RecordFormatError message, or an empty text when reading succeeds; other exceptions
// are not caught and fail the test.
template <typename R> QString readError(const char* text) {
    try {
        R::fromJson(json(text));
    } catch (const RecordFormatError& e) {
        return QString::fromUtf8(e.what());
    }
    return QString();
}

// The parse result is dereferenced unchecked, so only valid ISO-8601 text may be passed.
IsoDateTime at(const char* text) {
    return *IsoDateTime::parse(QString::fromLatin1(text));
}

// A stand-in for the regulation's node record: anything with the five fields converts.
struct SomeNode {
    QString id = QStringLiteral("pasal-1");
    // parentId and order are outside the five converted fields; they show that extra members do
    // not prevent the conversion.
    QString parentId;
    QString type = QStringLiteral("PASAL");
    QString number = QStringLiteral("1");
    QString title = QStringLiteral("Ketentuan Umum");
    QString content = QStringLiteral("<p>isi</p>");
    int order = 3;
};

// A record of the merge tests: id, label, time (or none).
struct Rec {
    QString id;
    QString label;
    IsoDateTime time;
    bool timeAbsent = false;

    // fromJson and toJson return empty values; these tests use Rec only through the merge.
    static Rec fromJson(const boost::json::value&) { return {}; }
    boost::json::object toJson() const { return {}; }
    const IsoDateTime& mergeTime() const { return time; }
    // A record flagged here as having no time never replaces one already held.
    bool mergeTimeWasAbsent() const { return timeAbsent; }
};

// "a@10" is id a with label "a@10" at 10 microseconds; "a@-" has no time.
QList<Rec> recs(const QStringList& specs) {
    QList<Rec> out;
    for (const QString& s : specs) {
        const QString id = s.section(QLatin1Char('@'), 0, 0);
        const QString t = s.section(QLatin1Char('@'), 1);
        Rec r{id, s, IsoDateTime::fromMicrosecondsSinceEpoch(t.toLongLong(), true),
              t == QLatin1String("-")};
        out.append(r);
    }
    return out;
}

// Labels carry the time as well as the id, so the comparison tells which version of an id survived
// and in which position.
QStringList labels(const QList<Rec>& list) {
    QStringList out;
    for (const Rec& r : list)
        out << r.label;
    return out;
}

} // namespace

class TestSyncRecords : public QObject {
    Q_OBJECT
private slots:
    void folderJson();
    void folderDefaults();
    void folderRefusals_data();
    void folderRefusals();
    void folderCopyWith();
    void folderId();
    void bookmarkJson();
    void bookmarkIds_data();
    void bookmarkIds();
    void bookmarkRefusals_data();
    void bookmarkRefusals();
    void annotationJson();
    void annotationDefaultsAndRefusals();
    void itemIdScheme_data();
    void itemIdScheme();
    void nodeFieldsFromANodeRecord();
    void storedListErrors_data();
    void storedListErrors();
    void merge_data();
    void merge();
};

// ---- UserFolder ----

void TestSyncRecords::folderJson() {
    // The two times differ in form, six fractional digits without a zone and three with "Z", and
    // both must be written back exactly as read.
    const char* text = R"({"id":"folder_1709647629120_456","name":"Pajak","parentId":"folder_1",)"
                       R"("type":"all","createdAt":"2024-03-05T21:07:09.120456",)"
                       R"("updatedAt":"2024-03-06T01:00:00.000Z"})";
    const UserFolder f = UserFolder::fromJson(json(text));
    QCOMPARE(f.id, QStringLiteral("folder_1709647629120_456"));
    QCOMPARE(f.name, QStringLiteral("Pajak"));
    QCOMPARE(f.parentId, std::optional<QString>(QStringLiteral("folder_1")));
    QVERIFY(!f.isRoot());
    // updatedAt was present, so it is not flagged as absent.
    QVERIFY(!f.updatedAtWasAbsent);
    // The keys in their order, the times as they were written.
    QCOMPARE(serialized(f.toJson()), QString::fromLatin1(text));
}

void TestSyncRecords::folderDefaults() {
    const IsoDateTime before = IsoDateTime::now();
    // Null name and parentId read as absent: the name becomes empty, the parent none, and type
    // defaults to "all".
    const UserFolder f = UserFolder::fromJson(json(R"({"parentId":null,"name":null})"));
    QCOMPARE(f.id, QString());
    QCOMPARE(f.name, QString());
    QCOMPARE(f.parentId, std::nullopt);
    QCOMPARE(f.type, QStringLiteral("all"));
    QVERIFY(f.isRoot());
    // Absent times are the time of reading, one time for both.
    QVERIFY(f.createdAt >= before && f.createdAt <= IsoDateTime::now());
    QCOMPARE(f.createdAt, f.updatedAt);
    QVERIFY(f.updatedAtWasAbsent);
    QVERIFY(serialized(f.toJson())
                .startsWith(QStringLiteral(R"({"id":"","name":"","parentId":null,"type":"all",)")));
    // An empty parent id also makes a root folder.
    QVERIFY(UserFolder::fromJson(json(R"({"parentId":""})")).isRoot());
}

void TestSyncRecords::folderRefusals_data() {
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("error");
    // Each refusal names the offending key in quotes; a non-object top level gets its own message.
    QTest::newRow("not an object") << "[]"
                                   << "not a JSON object";
    QTest::newRow("id a number") << R"({"id":5})"
                                 << R"("id" is not a text)";
    QTest::newRow("name a list") << R"({"name":[]})"
                                 << R"("name" is not a text)";
    QTest::newRow("parent a number") << R"({"parentId":1})"
                                     << R"("parentId" is not a text)";
    QTest::newRow("type a boolean") << R"({"type":true})"
                                    << R"("type" is not a text)";
    // Times must be ISO-8601 texts; a number of epoch seconds is refused.
    QTest::newRow("time a number") << R"({"createdAt":1709647629})"
                                   << R"("createdAt" is not an ISO-8601 date-time)";
    QTest::newRow("time not ISO") << R"({"updatedAt":"05/03/2024"})"
                                  << R"("updatedAt" is not an ISO-8601 date-time)";
}

void TestSyncRecords::folderRefusals() {
    QFETCH(QString, text);
    QFETCH(QString, error);
    QCOMPARE(readError<UserFolder>(text.toUtf8().constData()), error);
}

void TestSyncRecords::folderCopyWith() {
    UserFolder f = UserFolder::fromJson(
        json(R"({"id":"f1","name":"A","parentId":"p","createdAt":"2024-01-01T00:00:00.000Z"})"));
    const IsoDateTime later = at("2024-02-01T00:00:00.000001Z");
    // std::nullopt for the parent keeps the current one, while an empty QString sets an empty
    // parent, so "no change" and "empty" stay distinct. The id and createdAt are kept, and
    // updatedAt takes the given time and loses its absent flag.
    const UserFolder kept = f.copyWith(QStringLiteral("B"), std::nullopt, later);
    QCOMPARE(kept.id, f.id);
    QCOMPARE(kept.name, QStringLiteral("B"));
    QCOMPARE(kept.parentId, f.parentId);
    QCOMPARE(kept.createdAt, f.createdAt);
    QCOMPARE(kept.updatedAt, later);
    QVERIFY(!kept.updatedAtWasAbsent);
    QCOMPARE(f.copyWith(QStringLiteral("B"), QString(), later).parentId,
             std::optional<QString>(QString()));
    QCOMPARE(f.copyWith(QStringLiteral("B"), QStringLiteral("q"), later).parentId,
             std::optional<QString>(QStringLiteral("q")));
}

void TestSyncRecords::folderId() {
    // The id is "folder_", the milliseconds since the epoch, "_", then the microseconds below the
    // millisecond without padding: .120456 gives 1709647629120 and 456, and .120000 gives "_0".
    QCOMPARE(UserFolder::idFor(at("2024-03-05T14:07:09.120456Z")),
             QStringLiteral("folder_1709647629120_456"));
    QCOMPARE(UserFolder::idFor(at("2024-03-05T14:07:09.120000Z")),
             QStringLiteral("folder_1709647629120_0"));
    // A local time gives the same id as its instant.
    QCOMPARE(UserFolder::idFor(at("2024-03-05T14:07:09.120007+00:00")),
             UserFolder::idFor(IsoDateTime::fromMicrosecondsSinceEpoch(1709647629120007, false)));
}

// ---- BookmarkItem ----

void TestSyncRecords::bookmarkJson() {
    // The stored id follows the node, "root" and milliseconds pattern, but here it is given, and
    // it and the zone-less timestamp are written back unchanged.
    const char* text =
        R"({"id":"pasal-1_root_1709647629120","lawId":"uu-1-2024","lawTitle":"UU 1/2024",)"
        R"("nodeId":"pasal-1","nodeType":"PASAL","nodeNumber":"1","nodeTitle":"Umum",)"
        R"("nodeContent":"<p>isi</p>","folderId":null,"timestamp":"2024-03-05T21:07:09.120"})";
    const BookmarkItem b = BookmarkItem::fromJson(json(text));
    // A null folderId reads as none and is written back as null.
    QCOMPARE(b.folderId, std::nullopt);
    QCOMPARE(b.nodeContent, QStringLiteral("<p>isi</p>"));
    QCOMPARE(serialized(b.toJson()), QString::fromLatin1(text));
}

void TestSyncRecords::bookmarkIds_data() {
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("id");
    // The 999 microseconds are dropped, since made ids use whole milliseconds.
    const QString t = R"("nodeId":"n1","timestamp":"2024-03-05T14:07:09.120999Z")";
    // An absent, empty or null id is made from the node id, the folder part ("root" for no folder,
    // the folder id itself, or nothing for an empty one) and the milliseconds.
    QTest::newRow("absent, no folder") << "{" + t + "}"
                                       << "n1_root_1709647629120";
    QTest::newRow("empty, in a folder") << R"({"id":"","folderId":"f9",)" + t + "}"
                                        << "n1_f9_1709647629120";
    QTest::newRow("null id, empty folder id") << R"({"id":null,"folderId":"",)" + t + "}"
                                              << "n1__1709647629120";
    // Non-text ids are kept in their JSON text form, so 42 gives "42" and true gives "true"; a
    // folder's numeric id is refused instead.
    QTest::newRow("a number") << R"({"id":42,)" + t + "}"
                              << "42";
    QTest::newRow("a text") << R"({"id":"b-7",)" + t + "}"
                            << "b-7";
    QTest::newRow("a boolean") << R"({"id":true,)" + t + "}"
                               << "true";
}

void TestSyncRecords::bookmarkIds() {
    QFETCH(QString, text);
    QFETCH(QString, id);
    QCOMPARE(BookmarkItem::fromJson(json(text.toUtf8().constData())).id, id);
    // Annotations take and make their ids exactly as bookmarks do.
    QCOMPARE(AnnotationItem::fromJson(json(text.toUtf8().constData())).id, id);
}

void TestSyncRecords::bookmarkRefusals_data() {
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("error");
    QTest::newRow("law id a number") << R"({"lawId":1})"
                                     << R"("lawId" is not a text)";
    QTest::newRow("content an object") << R"({"nodeContent":{}})"
                                       << R"("nodeContent" is not a text)";
    QTest::newRow("folder a number") << R"({"folderId":3})"
                                     << R"("folderId" is not a text)";
    QTest::newRow("timestamp a number") << R"({"timestamp":0})"
                                        << R"("timestamp" is not an ISO-8601 date-time)";
    QTest::newRow("timestamp not ISO") << R"({"timestamp":"kemarin"})"
                                       << R"("timestamp" is not an ISO-8601 date-time)";
}

void TestSyncRecords::bookmarkRefusals() {
    QFETCH(QString, text);
    QFETCH(QString, error);
    QCOMPARE(readError<BookmarkItem>(text.toUtf8().constData()), error);
}

// ---- AnnotationItem ----

void TestSyncRecords::annotationJson() {
    const char* text =
        R"({"id":"a1","lawId":"uu-1-2024","lawTitle":"UU 1/2024","nodeId":"pasal-1",)"
        R"("nodeType":"PASAL","nodeNumber":"1","nodeTitle":"","nodeContent":"<p>isi</p>",)"
        R"("note":"Catatan","link":"https://example.com/a","folderId":"f1",)"
        R"("timestamp":"2024-03-05T14:07:09.120456Z"})";
    const AnnotationItem a = AnnotationItem::fromJson(json(text));
    QCOMPARE(a.link, std::optional<QString>(QStringLiteral("https://example.com/a")));
    QCOMPARE(a.folderId, std::optional<QString>(QStringLiteral("f1")));
    // microsecond() gives only the part below the millisecond: .120456 gives 456.
    QCOMPARE(a.timestamp.microsecond(), 456);
    QCOMPARE(serialized(a.toJson()), QString::fromLatin1(text));
}

void TestSyncRecords::annotationDefaultsAndRefusals() {
    // With only nodeId given, the timestamp is the time of reading and is flagged absent; the made
    // id uses that same time in milliseconds.
    const AnnotationItem a = AnnotationItem::fromJson(json(R"({"nodeId":"n"})"));
    QCOMPARE(a.note, QString());
    QCOMPARE(a.link, std::nullopt);
    QCOMPARE(a.folderId, std::nullopt);
    QVERIFY(a.timestampWasAbsent);
    QCOMPARE(a.id,
             QStringLiteral("n_root_") + QString::number(a.timestamp.millisecondsSinceEpoch()));
    // An absent link is written as an explicit JSON null, not left out.
    QCOMPARE(json_text::serialize(a.toJson().at("link")), QStringLiteral("null"));
    QCOMPARE(readError<AnnotationItem>(R"({"note":5})"), QStringLiteral(R"("note" is not a text)"));
    QCOMPARE(readError<AnnotationItem>(R"({"link":false})"),
             QStringLiteral(R"("link" is not a text)"));
    // A top-level value that is not an object is refused before any field is looked at.
    QCOMPARE(readError<AnnotationItem>("7"), QStringLiteral("not a JSON object"));
}

void TestSyncRecords::itemIdScheme_data() {
    QTest::addColumn<QString>("folder"); // "<null>" for none
    QTest::addColumn<QString>("time");
    QTest::addColumn<QString>("id");
    // The 999 microseconds are truncated, as in the bookmark rows.
    QTest::newRow("root") << "<null>"
                          << "2024-03-05T14:07:09.120999Z"
                          << "n_root_1709647629120";
    QTest::newRow("folder") << "folder_1_2"
                            << "2024-03-05T14:07:09.120Z"
                            << "n_folder_1_2_1709647629120";
    QTest::newRow("empty folder id") << ""
                                     << "2024-03-05T14:07:09.120Z"
                                     << "n__1709647629120";
    // 21:07 at +07:00 is the same instant as 14:07Z, so the ids match.
    QTest::newRow("local time") << "<null>"
                                << "2024-03-05T21:07:09.120+07:00"
                                << "n_root_1709647629120";
    // This time is −500 microseconds; rounding down gives −1 millisecond, where truncation toward
    // zero would give 0.
    QTest::newRow("before 1970 rounds down") << "<null>"
                                             << "1969-12-31T23:59:59.999500Z"
                                             << "n_root_-1";
}

void TestSyncRecords::itemIdScheme() {
    QFETCH(QString, folder);
    QFETCH(QString, time);
    QFETCH(QString, id);
    const std::optional<QString> folderId =
        folder == QLatin1String("<null>") ? std::nullopt : std::optional<QString>(folder);
    QCOMPARE(ItemIdScheme::make(QStringLiteral("n"), folderId, *IsoDateTime::parse(time)), id);
    // The constructors make the same id, only when none (or an empty one) is given.
    const BookmarkItem b({.folderId = folderId,
                          .nodeId = QStringLiteral("n"),
                          .timestamp = *IsoDateTime::parse(time)});
    QCOMPARE(b.id, id);
    const AnnotationItem a({.folderId = folderId,
                            .nodeId = QStringLiteral("n"),
                            .timestamp = *IsoDateTime::parse(time),
                            .id = QString()});
    QCOMPARE(a.id, id);
    // A given id is kept as it is, even with no timestamp set.
    const BookmarkItem given({.nodeId = QStringLiteral("n"), .id = QStringLiteral("mine")});
    QCOMPARE(given.id, QStringLiteral("mine"));
}

void TestSyncRecords::nodeFieldsFromANodeRecord() {
    const SomeNode node;
    // Any record with the five fields converts implicitly by copying id, type, number, title and
    // content.
    const NodeFields f = node;
    QCOMPARE(f, NodeFields(QStringLiteral("pasal-1"), QStringLiteral("PASAL"), QStringLiteral("1"),
                           QStringLiteral("Ketentuan Umum"), QStringLiteral("<p>isi</p>")));
}

// ---- lists ----

void TestSyncRecords::storedListErrors_data() {
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("error"); // start of the message
    // The message starts with a fixed prefix followed by the parser's detail in parentheses; empty
    // text counts as invalid JSON.
    QTest::newRow("not JSON") << "[{"
                              << "the stored list is not valid JSON (";
    QTest::newRow("empty text") << ""
                                << "the stored list is not valid JSON (";
    QTest::newRow("an object") << "{}"
                               << "the stored list is not a JSON array";
    QTest::newRow("a text") << R"("[]")"
                            << "the stored list is not a JSON array";
    // Element errors are prefixed with the element's index, followed by the same message fromJson
    // gives.
    QTest::newRow("an element not an object") << R"([{"id":"a"},3])"
                                              << "the stored list[1]: not a JSON object";
    // The first two elements read fine; the third fails at index 2 on its name.
    QTest::newRow("a field of the wrong kind") << R"([{"id":"a"},{"id":"b"},{"name":1}])"
                                               << R"(the stored list[2]: "name" is not a text)";
}

void TestSyncRecords::storedListErrors() {
    QFETCH(QString, text);
    QFETCH(QString, error);
    QString got;
    try {
        // If no exception is thrown, got stays empty and the startsWith check fails, so every row
        // must be refused.
        SyncedList<UserFolder>::decodeStored(text);
    } catch (const RecordFormatError& e) {
        got = QString::fromUtf8(e.what());
    }
    QVERIFY2(got.startsWith(error), qPrintable(got));
    // An empty array is accepted and gives an empty list.
    QCOMPARE(SyncedList<UserFolder>::decodeStored(QStringLiteral("[]")).size(), 0);
}

void TestSyncRecords::merge_data() {
    QTest::addColumn<QStringList>("local");
    QTest::addColumn<QStringList>("remote");
    QTest::addColumn<QStringList>("deleted");
    // Changed here, not yet accepted: "a@5" is a, changed from its version at 5.
    QTest::addColumn<QStringList>("changed");
    QTest::addColumn<QStringList>("merged");
    // Local order is kept, and remote records with new ids are appended in the order the remote
    // list gives them.
    QTest::newRow("new remote records come after the local ones, in the answer's order")
        << QStringList{"a@1", "b@1"} << QStringList{"d@1", "c@1"} << QStringList{} << QStringList{}
        << QStringList{"a@1", "b@1", "d@1", "c@1"};
    QTest::newRow("a later remote record takes the local one's place")
        << QStringList{"a@1", "b@1", "c@1"} << QStringList{"b@2"} << QStringList{} << QStringList{}
        << QStringList{"a@1", "b@2", "c@1"};
    // Only a strictly later remote time replaces; on equal times the local record stays.
    QTest::newRow("equal times keep the local record")
        << QStringList{"a@5"} << QStringList{"a@5"} << QStringList{} << QStringList{}
        << QStringList{"a@5"};
    QTest::newRow("an earlier remote record is ignored")
        << QStringList{"a@5"} << QStringList{"a@4"} << QStringList{} << QStringList{}
        << QStringList{"a@5"};
    // A remote record without a time is still added when its id is new, as b is here.
    QTest::newRow("a remote record without a time never replaces")
        << QStringList{"a@5"} << QStringList{"a@-", "b@-"} << QStringList{} << QStringList{}
        << QStringList{"a@5", "b@-"};
    // Duplicates collapse into the first one's position with the later content: a@3 ends up first,
    // ahead of b@1.
    QTest::newRow("local duplicates: the later takes the earlier's place")
        << QStringList{"a@1", "b@1", "a@3"} << QStringList{} << QStringList{} << QStringList{}
        << QStringList{"a@3", "b@1"};
    // Each remote duplicate is compared with what is held at that point: a@3 beats a@1, a@2 loses
    // to a@3, and a@4 wins.
    QTest::newRow("remote duplicates compare with what the map holds")
        << QStringList{"a@1"} << QStringList{"a@3", "a@2", "a@4"} << QStringList{} << QStringList{}
        << QStringList{"a@4"};
    // An id in the deleted set that is not held locally is dropped from the remote list, whatever
    // its versions.
    QTest::newRow("deleted while fetching: not brought back")
        << QStringList{"a@1"} << QStringList{"a@1", "b@1", "b@2"} << QStringList{"b"}
        << QStringList{} << QStringList{"a@1"};
    // The deleted set matters only when the id is missing locally; here b is present, so the later
    // remote copy wins.
    QTest::newRow("deleted and made again: merged as usual")
        << QStringList{"b@1"} << QStringList{"b@2"} << QStringList{"b"} << QStringList{}
        << QStringList{"b@2"};
    QTest::newRow("records the service lacks stay")
        << QStringList{"a@1", "b@1"} << QStringList{} << QStringList{} << QStringList{}
        << QStringList{"a@1", "b@1"};
    // Base time 5 is the version the local change started from; a remote copy at that same time is
    // the old version and does not replace the local a@3, even though 5 is later than 3.
    QTest::newRow("changed here: the version it was made to does not undo it")
        << QStringList{"a@3", "b@1"} << QStringList{"a@5", "b@1"} << QStringList{}
        << QStringList{"a@5"} << QStringList{"a@3", "b@1"};
    // The remote time 7 is later than base 5, so a change made elsewhere since then replaces the
    // local one.
    QTest::newRow("changed here: a later version from elsewhere still wins")
        << QStringList{"a@3"} << QStringList{"a@7"} << QStringList{} << QStringList{"a@5"}
        << QStringList{"a@7"};
}

void TestSyncRecords::merge() {
    QFETCH(QStringList, local);
    QFETCH(QStringList, remote);
    QFETCH(QStringList, deleted);
    QFETCH(QStringList, changed);
    QFETCH(QStringList, merged);
    // gone holds the deleted ids, and bases maps each changed id to the time of its base version;
    // the labels of the changed specs are not used.
    const QSet<QString> gone(deleted.cbegin(), deleted.cend());
    QHash<QString, IsoDateTime> bases;
    for (const Rec& r : recs(changed))
        bases.insert(r.id, r.time);
    // merged is given the local and remote lists, the deleted set and the base times, and its
    // result is compared by labels in order.
    QCOMPARE(labels(SyncedList<Rec>::merged(recs(local), recs(remote), gone, bases)), merged);
}

QTEST_GUILESS_MAIN(TestSyncRecords)
#include "tst_sync_records.moc"
