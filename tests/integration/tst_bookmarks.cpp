// The bookmark list of the settings holder: adding, toggling, moving, removing, clearing and the
// list screen's undo, and the queries, against the local service.
#include "sync_test_env.h"

#include <QSignalSpy>
#include <QtTest>

using namespace sync_test;

namespace {

// All bookmarks share type, number, title and content, and only the id varies; addBookmark can
// then check that each field is copied.
NodeFields node(const QString& id) {
    return NodeFields(id, QStringLiteral("PASAL"), QStringLiteral("5"),
                      QStringLiteral("Hak dan Kewajiban"), QStringLiteral("<p>Setiap orang</p>"));
}

const QString kLaw = QStringLiteral("uu-1-2024");
const QString kTitle = QStringLiteral("Undang-Undang Nomor 1 Tahun 2024");

// Signs in before the provider is built, so the provider starts with a session. It then waits
// until idle, so each test starts after loading and any first sync have finished.
struct World {
    Env env;
    std::unique_ptr<SettingsProvider> p;
    explicit World(bool signedIn = true) {
        // Only signed-in worlds are checked against env.service.list; World(false) tests look at
        // the local list alone.
        if (signedIn)
            env.signIn();
        p = std::make_unique<SettingsProvider>(&env.store, &env.client);
        QCoro::waitFor(p->waitUntilIdle());
    }
    // Waits for addBookmark to finish, so the next line sees the updated list.
    void add(const QString& nodeId, std::optional<QString> folderId) {
        QCoro::waitFor(p->addBookmark(kLaw, kTitle, node(nodeId), std::move(folderId)));
    }
    // Renders each bookmark as "node@folder" in list order. A missing folder shows as "<null>" and
    // an empty folder id as "p1@", so the two stay distinct.
    QStringList folders() const {
        QStringList out;
        for (const BookmarkItem& b : p->bookmarks())
            out << b.nodeId + QLatin1Char('@') + b.folderId.value_or(QStringLiteral("<null>"));
        return out;
    }
};

// The reverse of that rendering for test data: "<null>" becomes nullopt, and any other text,
// including "", becomes a value.
std::optional<QString> opt(const QString& s) {
    return s == QLatin1String("<null>") ? std::nullopt : std::optional<QString>(s);
}

} // namespace

class TestBookmarks : public QObject {
    Q_OBJECT
private slots:
    void addBookmark();
    void toggleRemovesOnlyTheFirst();
    void sameNodeOfAnotherRegulationStaysApart();
    void toggleAddsAtTheRoot();
    void movedBookmarkKeepsItsId();
    void unknownIds_data();
    void unknownIds();
    void clearAndUndo();
    void bookmarkedInFolder_data();
    void bookmarkedInFolder();
    void settingsAndBookmarksLoadTogether();
    void qmlView();
};

void TestBookmarks::addBookmark() {
    World w;
    QSignalSpy changed(w.p.get(), &SettingsProvider::bookmarksChanged);
    w.add(QStringLiteral("pasal-5"), QStringLiteral("f1"));
    // Added without looking for an existing one.
    w.add(QStringLiteral("pasal-5"), QStringLiteral("f2"));
    // Two adds give two notifications, even for the same node.
    QCOMPARE(changed.size(), 2);
    // first() is the earlier add, which is why the id below is built with "f1".
    const BookmarkItem b = w.p->bookmarks().first();
    QCOMPARE(b.lawId, kLaw);
    QCOMPARE(b.lawTitle, kTitle);
    QCOMPARE(b.nodeType, QStringLiteral("PASAL"));
    QCOMPARE(b.nodeNumber, QStringLiteral("5"));
    QCOMPARE(b.nodeTitle, QStringLiteral("Hak dan Kewajiban"));
    QCOMPARE(b.nodeContent, QStringLiteral("<p>Setiap orang</p>"));
    // The id joins the node id, the folder id and the timestamp's milliseconds since the epoch
    // with underscores, for example "pasal-5_f1_" followed by those digits.
    QCOMPARE(b.id,
             QStringLiteral("pasal-5_f1_") + QString::number(b.timestamp.millisecondsSinceEpoch()));
    QVERIFY(b.timestamp.isUtc());
    QVERIFY(w.p->isBookmarked(kLaw, QStringLiteral("pasal-5")));
    QCOMPARE(w.p->getBookmarksForNode(kLaw, QStringLiteral("pasal-5")).size(), 2);
    // Both the stored text and the service's copy hold the two bookmarks.
    QCOMPARE(labelsOfText(Kind::bookmarks, w.env.stored(QStringLiteral("bookmarks"))).size(), 2);
    QCOMPARE(w.env.service.list(kUser, QStringLiteral("bookmarks")).size(), std::size_t(2));
}

void TestBookmarks::toggleRemovesOnlyTheFirst() {
    // The list is p1@f1, p2@<null>, p1@f2. The toggle below removes only the first p1 in list
    // order and leaves p1@f2 at the end.
    World w;
    w.add(QStringLiteral("p1"), QStringLiteral("f1"));
    w.add(QStringLiteral("p2"), std::nullopt);
    w.add(QStringLiteral("p1"), QStringLiteral("f2"));
    QCoro::waitFor(w.p->toggleBookmark(kLaw, kTitle, node(QStringLiteral("p1"))));
    QCOMPARE(w.folders(), (QStringList{"p2@<null>", "p1@f2"}));
    QCOMPARE(labelsOfText(Kind::bookmarks, w.env.stored(QStringLiteral("bookmarks"))).size(), 2);
    QCOMPARE(w.env.service.list(kUser, QStringLiteral("bookmarks")).size(), std::size_t(2));
}

// Node ids repeat between regulations ("pasal-1" is in most of them).
void TestBookmarks::sameNodeOfAnotherRegulationStaysApart() {
    // Signed out, so everything here stays local.
    World w(false);
    const QString other = QStringLiteral("uu-2-2024");
    QCoro::waitFor(w.p->addBookmark(other, QStringLiteral("Undang-Undang Nomor 2 Tahun 2024"),
                                    node(QStringLiteral("p1")), QStringLiteral("f1")));
    QVERIFY(w.p->isBookmarked(other, QStringLiteral("p1")));
    // Lookups match on law id and node id together; the same node id under another law does not
    // count.
    QVERIFY(!w.p->isBookmarked(kLaw, QStringLiteral("p1")));
    QVERIFY(w.p->getBookmarksForNode(kLaw, QStringLiteral("p1")).isEmpty());
    QVERIFY(!w.p->isNodeBookmarkedInFolder(kLaw, QStringLiteral("p1"), QStringLiteral("f1")));
    // Toggling the node here adds its bookmark and leaves the other regulation's one.
    QCoro::waitFor(w.p->toggleBookmark(kLaw, kTitle, node(QStringLiteral("p1"))));
    QCOMPARE(w.p->bookmarks().size(), 2);
    QVERIFY(w.p->isBookmarked(kLaw, QStringLiteral("p1")));
    QVERIFY(w.p->isBookmarked(other, QStringLiteral("p1")));
    QCoro::waitFor(w.p->toggleBookmark(kLaw, kTitle, node(QStringLiteral("p1"))));
    QCOMPARE(w.p->bookmarks().size(), 1);
    QCOMPARE(w.p->bookmarks().first().lawId, other);
}

void TestBookmarks::toggleAddsAtTheRoot() {
    World w;
    // A toggle adds with no folder, and the id uses "root" where the folder id would go, as in
    // "p1_root_" followed by the milliseconds.
    QCoro::waitFor(w.p->toggleBookmark(kLaw, kTitle, node(QStringLiteral("p1"))));
    QCOMPARE(w.folders(), QStringList{"p1@<null>"});
    QVERIFY(w.p->bookmarks().first().id.startsWith(QStringLiteral("p1_root_")));
    QCoro::waitFor(w.p->toggleBookmark(kLaw, kTitle, node(QStringLiteral("p1"))));
    QVERIFY(w.p->bookmarks().isEmpty());
    QVERIFY(!w.p->isBookmarked(kLaw, QStringLiteral("p1")));
}

void TestBookmarks::movedBookmarkKeepsItsId() {
    World w;
    w.add(QStringLiteral("p1"), std::nullopt);
    const BookmarkItem original = w.p->bookmarks().first();
    // The move changes only folderId. The id keeps "_root_" from creation and the timestamp is
    // unchanged, so after a move the id no longer names the folder.
    QCoro::waitFor(w.p->moveToFolderById(original.id, QStringLiteral("f9")));
    const BookmarkItem moved = w.p->bookmarks().first();
    QCOMPARE(moved.folderId, std::optional<QString>(QStringLiteral("f9")));
    QCOMPARE(moved.id, original.id);
    QVERIFY(moved.id.contains(QStringLiteral("_root_")));
    QCOMPARE(moved.timestamp.toIsoString(), original.timestamp.toIsoString());
    // The service's copy carries the new folder, so the move is uploaded.
    const auto onService = w.env.service.list(kUser, QStringLiteral("bookmarks"));
    QCOMPARE(json_text::toQString(onService.at(0).at("folderId").as_string()),
             QStringLiteral("f9"));
}

void TestBookmarks::unknownIds_data() {
    QTest::addColumn<bool>("remove");
    QTest::newRow("remove still saves and uploads") << true;
    QTest::newRow("move changes and sends nothing") << false;
}

// For an unknown id the list is unchanged either way. Remove still notifies once and uploads once;
// move notifies nothing and sends no request at all.
void TestBookmarks::unknownIds() {
    QFETCH(bool, remove);
    World w;
    w.add(QStringLiteral("p1"), std::nullopt);
    // Clears after the add, so only requests caused by the unknown-id call are counted.
    w.env.service.clearRequests();
    const QList<BookmarkItem> before = w.p->bookmarks();
    QSignalSpy changed(w.p.get(), &SettingsProvider::bookmarksChanged);
    if (remove)
        QCoro::waitFor(w.p->removeBookmarkById(QStringLiteral("tidak-ada")));
    else
        QCoro::waitFor(w.p->moveToFolderById(QStringLiteral("tidak-ada"), QStringLiteral("f")));
    QCOMPARE(w.p->bookmarks(), before);
    // int(remove) is 1 for the remove row and 0 for the move row.
    QCOMPARE(changed.size(), int(remove));
    QCOMPARE(w.env.uploads(Kind::bookmarks).size(), int(remove));
    if (!remove)
        QVERIFY(w.env.service.requests().isEmpty());
}

void TestBookmarks::clearAndUndo() {
    World w;
    w.add(QStringLiteral("p1"), std::nullopt);
    w.add(QStringLiteral("p2"), QStringLiteral("f1"));
    w.add(QStringLiteral("p3"), std::nullopt);
    // The list screen removes p2, then its undo puts it back at its old index.
    const BookmarkItem removed = w.p->bookmarks()[1];
    QCoro::waitFor(w.p->removeBookmarkById(removed.id));
    QCOMPARE(w.folders(), (QStringList{"p1@<null>", "p3@<null>"}));
    QSignalSpy changed(w.p.get(), &SettingsProvider::bookmarksChanged);
    // Inserts at index 1 with the same item, including id and timestamp, as the comparison two
    // lines on shows. It notifies once and uploads, so the service holds three again.
    QCoro::waitFor(w.p->restoreBookmark(1, removed));
    QCOMPARE(changed.size(), 1);
    QCOMPARE(w.folders(), (QStringList{"p1@<null>", "p2@f1", "p3@<null>"}));
    QCOMPARE(w.p->bookmarks()[1], removed);
    QCOMPARE(w.env.service.list(kUser, QStringLiteral("bookmarks")).size(), std::size_t(3));
    // An index beyond the end appends.
    QCoro::waitFor(w.p->restoreBookmark(99, removed));
    QCOMPARE(w.folders().last(), QStringLiteral("p2@f1"));

    // Clearing stores the text "[]" rather than removing the key, and empties the service's list.
    QCoro::waitFor(w.p->clearAllBookmarks());
    QVERIFY(w.p->bookmarks().isEmpty());
    QCOMPARE(w.env.stored(QStringLiteral("bookmarks")),
             std::optional<QString>(QStringLiteral("[]")));
    QVERIFY(w.env.service.list(kUser, QStringLiteral("bookmarks")).empty());
}

void TestBookmarks::bookmarkedInFolder_data() {
    QTest::addColumn<QStringList>("bookmarks"); // "<node>@<folder or <null>>"
    QTest::addColumn<QString>("nodeId");
    QTest::addColumn<QString>("folderId");
    QTest::addColumn<bool>("expected");
    // Three bookmarks of p1: at the root, in a folder whose id is empty, and in f1.
    const QStringList all{"p1@<null>", "p1@", "p1@f1"};
    QTest::newRow("root") << all << "p1"
                          << "<null>" << true;
    QTest::newRow("empty folder id") << all << "p1"
                                     << "" << true;
    QTest::newRow("a folder") << all << "p1"
                              << "f1" << true;
    QTest::newRow("another folder") << all << "p1"
                                    << "f2" << false;
    QTest::newRow("another node") << all << "p2"
                                  << "<null>" << false;
    // A null folder and an empty folder id are different folders, in both directions.
    QTest::newRow("null does not match empty") << QStringList{"p1@<null>"} << "p1"
                                               << "" << false;
    QTest::newRow("empty does not match null") << QStringList{"p1@"} << "p1"
                                               << "<null>" << false;
}

void TestBookmarks::bookmarkedInFolder() {
    QFETCH(QStringList, bookmarks);
    QFETCH(QString, nodeId);
    QFETCH(QString, folderId);
    QFETCH(bool, expected);
    // Signed out, so only the local list is involved. section(0, 0) is the node; section(1) goes
    // through opt to become the folder.
    World w(false);
    for (const QString& b : bookmarks)
        w.add(b.section(QLatin1Char('@'), 0, 0), opt(b.section(QLatin1Char('@'), 1)));
    QCOMPARE(w.p->isNodeBookmarkedInFolder(kLaw, nodeId, opt(folderId)), expected);
}

void TestBookmarks::settingsAndBookmarksLoadTogether() {
    // Seeds the store with a font name and one bookmark record before the provider exists. The spy
    // is connected before busy.release(), so every notification from loading is counted.
    Env env;
    env.put(QStringLiteral("fontName"), QStringLiteral("Georgia"));
    env.putList(Kind::bookmarks,
                boost::json::array{record(Kind::bookmarks, "b1", "a", kRecordTime)});
    BusyStore busy(env);
    SettingsProvider p(&env.store, &env.client);
    QSignalSpy changed(&p, &SettingsProvider::bookmarksChanged);
    busy.release();
    QCoro::waitFor(p.waitUntilLoaded());
    QCoro::waitFor(p.waitUntilIdle());
    // One notification for the settings and the bookmarks (no token: no fetch, no merge).
    QCOMPARE(changed.size(), 1);
    QCOMPARE(p.fontName(), QStringLiteral("Georgia"));
    QCOMPARE(p.bookmarks().size(), 1);
    // The stored record's id "b1" becomes the bookmark's id unchanged.
    QCOMPARE(p.bookmarks().first().id, QStringLiteral("b1"));
}

void TestBookmarks::qmlView() {
    World w(false);
    w.add(QStringLiteral("p1"), std::nullopt);
    // The bookmarks property gives QML a list of maps. A root bookmark's folderId is a null
    // variant, not an empty text.
    const QVariantList list = w.p->property("bookmarks").toList();
    QCOMPARE(list.size(), 1);
    QCOMPARE(list[0].toMap().value(QStringLiteral("nodeId")).toString(), QStringLiteral("p1"));
    QVERIFY(list[0].toMap().value(QStringLiteral("folderId")).isNull());
    bool bookmarked = false;
    // invokeMethod by name only works for a method registered with the meta-object, so this checks
    // that QML can call isBookmarked.
    QVERIFY(QMetaObject::invokeMethod(w.p.get(), "isBookmarked", Q_RETURN_ARG(bool, bookmarked),
                                      Q_ARG(QString, kLaw), Q_ARG(QString, QStringLiteral("p1"))));
    QVERIFY(bookmarked);
}

QTEST_GUILESS_MAIN(TestBookmarks)
#include "tst_bookmarks.moc"
