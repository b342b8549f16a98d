// The folder tree store: its changes (against the local service) and its queries, on trees with
// orphans and cycles of parent ids.
#include "sync_test_env.h"

#include <QRegularExpression>
#include <QSignalSpy>
#include <QtTest>

using namespace sync_test;

namespace {

// Builds a folder record in the stored form with fixed timestamps. A nullopt parent is written as
// JSON null, while an empty string stays an empty string; tree() uses both to keep null roots and
// empty-parent roots apart.
boost::json::object folder(const char* id, const char* name, std::optional<const char*> parent) {
    boost::json::object o;
    o["id"] = id;
    o["name"] = name;
    if (parent)
        o["parentId"] = *parent;
    else
        o["parentId"] = nullptr;
    o["type"] = "all";
    o["createdAt"] = "2024-01-01T00:00:00.000Z";
    o["updatedAt"] = "2024-01-01T00:00:00.000Z";
    return o;
}

// r1 and r2 are roots (null and empty parent); c1, c2 under r1; g1 under c1; an orphan whose
// parent does not exist; a folder that is its own parent; two folders that are each other's.
boost::json::array tree() {
    // List order matters to the tests. Queries return folders in this order, and updateFolder
    // looks up c1 by its index 1.
    return boost::json::array{
        folder("r1", "Root 1", std::nullopt), folder("c1", "Child 1", "r1"),
        folder("r2", "Root 2", ""),           folder("c2", "Child 2", "r1"),
        folder("g1", "Grandchild", "c1"),     folder("orphan", "Orphan", "missing"),
        folder("self", "Self", "self"),       folder("cyc1", "Cycle 1", "cyc2"),
        folder("cyc2", "Cycle 2", "cyc1"),
    };
}

// Keeps the list's order, so comparisons also check the order that the provider returns.
QStringList ids(const QList<UserFolder>& list) {
    QStringList out;
    for (const UserFolder& f : list)
        out << f.id;
    return out;
}

// Data tables hold plain strings, so "<null>" stands for nullopt. Every other value, the empty
// string included, is passed on as set.
std::optional<QString> opt(const QString& s) {
    return s == QLatin1String("<null>") ? std::nullopt : std::optional<QString>(s);
}

} // namespace

class TestFoldersProvider : public QObject {
    Q_OBJECT
private slots:
    void createFolder();
    void idsDifferWithinOneMicrosecond();
    void updateFolder_data();
    void updateFolder();
    void deleteFolderRemovesEveryLevel();
    void deleteUnknownStillSavesAndUploads();
    void descendants_data();
    void descendants();
    void breadcrumbs_data();
    void breadcrumbs();
    void subfoldersAndRoots_data();
    void subfoldersAndRoots();
    void lookUps();
    void qmlView();
};

// Creates a root and then a child with the user signed in, and checks what is stored locally and
// on the service.
void TestFoldersProvider::createFolder() {
    Env env;
    env.signIn();
    FoldersProvider p(&env.store, &env.client);
    // Waits for the provider's first load of the store to finish before any change is made.
    QCoro::waitFor(p.waitUntilIdle());
    QSignalSpy changed(&p, &FoldersProvider::foldersChanged);
    const UserFolder f =
        QCoro::waitFor(p.createFolder(QStringLiteral(" \u00a0Pajak Daerah\t "), std::nullopt));
    QCOMPARE(changed.size(), 1);
    QCOMPARE(f.name, QStringLiteral("Pajak Daerah"));
    QCOMPARE(f.parentId, std::nullopt);
    QVERIFY(f.isRoot());
    QCOMPARE(f.type, QStringLiteral("all"));
    QCOMPARE(f.createdAt, f.updatedAt);
    QVERIFY(f.createdAt.isUtc());
    // The id is built from createdAt: "folder_", the milliseconds since the epoch, "_", and the
    // 0–999 microseconds past that millisecond. For example, 42 µs past 1704067200000 ms gives
    // folder_1704067200000_42.
    const auto m = QRegularExpression(QStringLiteral("^folder_(\\d+)_(\\d{1,3})$")).match(f.id);
    QVERIFY2(m.hasMatch(), qPrintable(f.id));
    QCOMPARE(m.captured(1).toLongLong(), f.createdAt.millisecondsSinceEpoch());
    QCOMPARE(m.captured(2).toInt(), f.createdAt.microsecond());
    // Returned after the save and the upload.
    QCOMPARE(labelsOfText(Kind::folders, env.stored(QStringLiteral("user_folders"))),
             QStringList{"Pajak Daerah"});
    QCOMPARE(env.serviceLabels(Kind::folders), QStringList{"Pajak Daerah"});
    // The list holds only the new folder, since the store started empty.
    QCOMPARE(p.folders(), QList<UserFolder>{f});

    const UserFolder child = QCoro::waitFor(p.createFolder(QStringLiteral("Sub"), f.id));
    QCOMPARE(child.parentId, std::optional<QString>(f.id));
}

void TestFoldersProvider::idsDifferWithinOneMicrosecond() {
    Env env;
    FoldersProvider p(&env.store, &env.client);
    QCoro::waitFor(p.waitUntilIdle());
    // Made as fast as the clock allows: many fall within one microsecond.
    for (int i = 0; i < 300; ++i)
        async::startDetached(FoldersHolder::noResult(p.createFolder(QString::number(i), {})));
    QCoro::waitFor(p.waitUntilIdle());
    QCOMPARE(p.folders().size(), 300);
    QSet<QString> seen;
    for (qsizetype i = 0; i < p.folders().size(); ++i) {
        const UserFolder& f = p.folders()[i];
        QVERIFY2(!seen.contains(f.id), qPrintable(f.id));
        seen.insert(f.id);
        // Each id still follows idFor(createdAt), and createdAt rises strictly down the list. So
        // creations that fall in the same microsecond still get distinct times, and therefore
        // distinct ids.
        QCOMPARE(f.id, UserFolder::idFor(f.createdAt));
        if (i > 0)
            QVERIFY(p.folders()[i - 1].createdAt < f.createdAt);
    }
}

void TestFoldersProvider::updateFolder_data() {
    QTest::addColumn<QString>("id");
    QTest::addColumn<QString>("parent"); // "<null>" for none
    QTest::addColumn<bool>("found");
    QTest::addColumn<QString>("expectedParent");
    QTest::newRow("null parent keeps the parent") << "c1"
                                                  << "<null>" << true << "r1";
    // The expected parent here is an empty string, not "<null>". So an empty parent is stored as
    // an empty string, which makes the folder a root of the empty-parent kind.
    QTest::newRow("empty parent makes a root") << "c1"
                                               << "" << true << "";
    QTest::newRow("another parent moves it") << "c1"
                                             << "r2" << true << "r2";
    // For the unknown id the expected parent is never read, because the test returns early.
    QTest::newRow("unknown id") << "nope"
                                << "r2" << false << "";
}

void TestFoldersProvider::updateFolder() {
    QFETCH(QString, id);
    QFETCH(QString, parent);
    QFETCH(bool, found);
    QFETCH(QString, expectedParent);
    Env env;
    env.signIn();
    env.putList(Kind::folders, tree());
    env.serviceHas(Kind::folders, tree());
    FoldersProvider p(&env.store, &env.client);
    QCoro::waitFor(p.waitUntilIdle());
    // Clears the load's requests, so that only requests made by the update are counted.
    env.service.clearRequests();
    const QList<UserFolder> before = p.folders();
    QSignalSpy changed(&p, &FoldersProvider::foldersChanged);

    // The new name is given with blanks, and they are trimmed on save.
    QCoro::waitFor(p.updateFolder(id, QStringLiteral("  Baru "), opt(parent)));
    // An unknown id changes nothing: no signal fires, the list stays as it was, and no request is
    // made at all.
    if (!found) {
        QCOMPARE(changed.size(), 0);
        QCOMPARE(p.folders(), before);
        QVERIFY(env.service.requests().isEmpty());
        return;
    }
    QCOMPARE(changed.size(), 1);
    const UserFolder f = *p.getFolderById(id);
    QCOMPARE(f.name, QStringLiteral("Baru"));
    QCOMPARE(f.parentId.value_or(QStringLiteral("<null>")), expectedParent);
    // c1 sits at index 1 of tree(). Its createdAt is kept, while updatedAt moves later.
    QCOMPARE(f.createdAt, before[1].createdAt);
    QVERIFY(f.updatedAt > before[1].updatedAt);
    // The folder keeps its place in the list rather than moving to the end.
    QCOMPARE(p.folders().indexOf(f), 1); // in its place
    QCOMPARE(env.uploads(Kind::folders).size(), 1);
    QVERIFY(env.serviceLabels(Kind::folders).contains(QStringLiteral("Baru")));
}

void TestFoldersProvider::deleteFolderRemovesEveryLevel() {
    Env env;
    env.putList(Kind::folders, tree());
    // A bookmark in g1 shows that deleting folders leaves bookmarks untouched.
    boost::json::array bookmarks{record(Kind::bookmarks, "b1", "in g1", kRecordTime)};
    bookmarks[0].as_object()["folderId"] = "g1";
    env.putList(Kind::bookmarks, bookmarks);
    FoldersProvider p(&env.store, &env.client);
    QCoro::waitFor(p.waitUntilIdle());
    QCoro::waitFor(p.deleteFolder(QStringLiteral("r1")));
    // Deleting r1 removes c1 and c2 below it and g1 below c1. The remaining folders keep their
    // order.
    QCOMPARE(ids(p.folders()), (QStringList{"r2", "orphan", "self", "cyc1", "cyc2"}));
    QCOMPARE(labelsOfText(Kind::folders, env.stored(QStringLiteral("user_folders"))),
             (QStringList{"Root 2", "Orphan", "Self", "Cycle 1", "Cycle 2"}));
    // A bookmark in a removed folder keeps its folder id.
    SettingsProvider settings(&env.store, &env.client);
    QCoro::waitFor(settings.waitUntilIdle());
    QCOMPARE(settings.bookmarks().first().folderId, std::optional<QString>(QStringLiteral("g1")));
    // A cycle is removed whole, once.
    QCoro::waitFor(p.deleteFolder(QStringLiteral("cyc2")));
    QCOMPARE(ids(p.folders()), (QStringList{"r2", "orphan", "self"}));
}

void TestFoldersProvider::deleteUnknownStillSavesAndUploads() {
    Env env;
    env.signIn();
    env.putList(Kind::folders, tree());
    FoldersProvider p(&env.store, &env.client);
    QCoro::waitFor(p.waitUntilIdle());
    env.service.clearRequests();
    QSignalSpy changed(&p, &FoldersProvider::foldersChanged);
    QCoro::waitFor(p.deleteFolder(QStringLiteral("nope")));
    // Even when nothing is removed, the signal fires once, the list is saved, and one upload is
    // made.
    QCOMPARE(changed.size(), 1);
    QCOMPARE(p.folders().size(), qsizetype(tree().size()));
    QCOMPARE(env.uploads(Kind::folders).size(), 1);
}

void TestFoldersProvider::descendants_data() {
    QTest::addColumn<QString>("id");
    QTest::addColumn<QStringList>("expected");
    // Breadth first: r1, then its children in list order, then g1 one level down.
    QTest::newRow("two levels, breadth first") << "r1" << QStringList{"r1", "c1", "c2", "g1"};
    QTest::newRow("a leaf") << "g1" << QStringList{"g1"};
    QTest::newRow("its own parent") << "self" << QStringList{"self"};
    QTest::newRow("a cycle of two") << "cyc1" << QStringList{"cyc1", "cyc2"};
    // The result always starts with the given id, even when no folder has that id, and goes on
    // with folders naming it as parent.
    QTest::newRow("a missing parent's id") << "missing" << QStringList{"missing", "orphan"};
    QTest::newRow("an unknown id") << "x" << QStringList{"x"};
    // An empty id matches only the folder whose parent is an empty string, not the null-parent
    // root.
    QTest::newRow("empty id: folders whose parent is empty") << "" << QStringList{"", "r2"};
}

void TestFoldersProvider::descendants() {
    QFETCH(QString, id);
    QFETCH(QStringList, expected);
    Env env;
    env.putList(Kind::folders, tree());
    FoldersProvider p(&env.store, &env.client);
    QCoro::waitFor(p.waitUntilIdle());
    QCOMPARE(p.getDescendantFolderIds(id), expected);
}

void TestFoldersProvider::breadcrumbs_data() {
    QTest::addColumn<QString>("id");
    QTest::addColumn<QStringList>("expected");
    QTest::newRow("grandchild") << "g1" << QStringList{"r1", "c1", "g1"};
    QTest::newRow("root") << "r1" << QStringList{"r1"};
    QTest::newRow("parent names no folder") << "orphan" << QStringList{"orphan"};
    QTest::newRow("its own parent") << "self" << QStringList{"self"};
    // The path runs from the top down. For cyc1, the walk up meets cyc2 and then stops at cyc1,
    // which it has already visited.
    QTest::newRow("a cycle of two") << "cyc1" << QStringList{"cyc2", "cyc1"};
    // An id with no folder gives an empty path, and so does nullopt.
    QTest::newRow("unknown") << "x" << QStringList{};
    QTest::newRow("null") << "<null>" << QStringList{};
}

void TestFoldersProvider::breadcrumbs() {
    QFETCH(QString, id);
    QFETCH(QStringList, expected);
    Env env;
    env.putList(Kind::folders, tree());
    FoldersProvider p(&env.store, &env.client);
    QCoro::waitFor(p.waitUntilIdle());
    QCOMPARE(ids(p.getBreadcrumbs(opt(id))), expected);
}

void TestFoldersProvider::subfoldersAndRoots_data() {
    QTest::addColumn<QString>("id");
    QTest::addColumn<QStringList>("expected");
    QTest::newRow("children in list order") << "r1" << QStringList{"c1", "c2"};
    // The empty string and nullopt are matched separately, but getRootFolders below returns both
    // kinds of root.
    QTest::newRow("empty id: only an empty parent") << "" << QStringList{"r2"};
    QTest::newRow("null: only a null parent") << "<null>" << QStringList{"r1"};
    QTest::newRow("none") << "g1" << QStringList{};
}

void TestFoldersProvider::subfoldersAndRoots() {
    QFETCH(QString, id);
    QFETCH(QStringList, expected);
    Env env;
    env.putList(Kind::folders, tree());
    FoldersProvider p(&env.store, &env.client);
    QCoro::waitFor(p.waitUntilIdle());
    QCOMPARE(ids(p.getSubfolders(opt(id))), expected);
    QCOMPARE(ids(p.getRootFolders()), (QStringList{"r1", "r2"}));
}

void TestFoldersProvider::lookUps() {
    Env env;
    env.putList(Kind::folders, tree());
    FoldersProvider p(&env.store, &env.client);
    QCoro::waitFor(p.waitUntilIdle());
    // nullopt and the empty string both give nullopt, because no folder has an empty id.
    QCOMPARE(p.getFolderById(std::nullopt), std::nullopt);
    QCOMPARE(p.getFolderById(QString()), std::nullopt);
    QCOMPARE(p.getFolderById(QStringLiteral("x")), std::nullopt);
    QCOMPARE(p.getFolderById(QStringLiteral("c2"))->name, QStringLiteral("Child 2"));
    QCOMPARE(p.getFolderName(QStringLiteral("g1")),
             std::optional<QString>(QStringLiteral("Grandchild")));
    QCOMPARE(p.getFolderName(QStringLiteral("x")), std::nullopt);
    // Queries return new lists.
    QList<UserFolder> roots = p.getRootFolders();
    roots.clear();
    QCOMPARE(p.getRootFolders().size(), 2);
}

void TestFoldersProvider::qmlView() {
    Env env;
    env.putList(Kind::folders, tree());
    FoldersProvider p(&env.store, &env.client);
    QCoro::waitFor(p.waitUntilIdle());
    // Reads the folders the way QML sees them: a list of maps, one per folder, in list order.
    const QVariantList list = p.property("folders").toList();
    QCOMPARE(list.size(), qsizetype(tree().size()));
    const QVariantMap c1 = list[1].toMap();
    QCOMPARE(c1.value(QStringLiteral("id")).toString(), QStringLiteral("c1"));
    QCOMPARE(c1.value(QStringLiteral("parentId")).toString(), QStringLiteral("r1"));
    // A null parent id becomes a null variant, not an empty string.
    QVERIFY(list[0].toMap().value(QStringLiteral("parentId")).isNull());
}

QTEST_GUILESS_MAIN(TestFoldersProvider)
#include "tst_folders_provider.moc"
