// The bookmark and note lists' states over the real stores (secure store in a temporary home,
// signed out so nothing is exchanged with the service): start delay, folder filter and search,
// paging, the folder bar, creating folders, moving, refreshing, opening, and each list's own
// actions (delete with undo, delete all, rename and delete a folder; edit and delete a note).
#include "sync_test_env.h"

#include "providers/database_provider.h"
#include "screens/annotations_screen/annotations_screen.h"
#include "screens/bookmarks_screen/bookmarks_screen.h"
#include "widgets/messenger.h"

#include <QSignalSpy>
#include <QtTest>

using namespace sync_test;

namespace {

// Every fixture item points at this one law id, so the law saved in openItem matches all of them,
// and each opened-viewer entry starts with it.
const QString kLaw = QStringLiteral("uu-1-2024");

// Builds a folder record stamped with kRecordTime. A root folder has no "parentId" key at all,
// which is different from a key holding an empty value.
boost::json::object folderJson(const QString& id, const QString& name,
                               std::optional<QString> parent) {
    boost::json::object o = record(Kind::folders, id, name, kRecordTime);
    if (parent)
        o["parentId"] = json_text::toJson(*parent);
    return o;
}

// A bookmark or a note in a folder (nullopt: none), saved at that time.
boost::json::object itemJson(Kind k, const QString& id, std::optional<QString> folderId,
                             const QString& time, const QString& content = "<p>isi</p>") {
    // A note gets the title "catatan <id>", which the note search and editValues later find. A
    // bookmark gets an empty title.
    boost::json::object o = record(k, id, k == Kind::annotations ? "catatan " + id : "", time);
    o["lawId"] = json_text::toJson(kLaw);
    // The node number is the id without its first letter, so "i4" becomes "4". The tests expect
    // this back as "PASAL 4" in messages, badges and copied text.
    o["nodeNumber"] = json_text::toJson(id.mid(1));
    o["nodeContent"] = json_text::toJson(content);
    // The key is written only when a folder id is given. An empty string is still written, so i1
    // (no key) and i2 (empty id) are stored differently, yet both count as unorganized.
    if (folderId)
        o["folderId"] = json_text::toJson(*folderId);
    return o;
}

// Zero-pads the day to two digits inside one fixed timestamp pattern, so day(5) fills "05" into
// the day field. Item iN is stamped day(N), so a higher number is newer, and tests rebuild an
// item's time from its id with mid(1).toInt().
QString day(int d) {
    return QStringLiteral("2024-01-%1T10:00:00.000").arg(d, 2, 10, QLatin1Char('0'));
}

// The folder tree: A > A1 > A1x, and B.
boost::json::array folderTree() {
    // Selecting fA reaches fA1 and fA1x through parentId, so the filter and the chip counts for A
    // cover three levels.
    return {folderJson("fA", "A", std::nullopt), folderJson("fA1", "A1", QStringLiteral("fA")),
            folderJson("fA1x", "A1x", QStringLiteral("fA1")), folderJson("fB", "B", std::nullopt)};
}

// Seven items, one per kind of folder link, stored oldest-but-not-in-order.
boost::json::array fixtureItems(Kind k) {
    // The links are: i1 no folder key, i2 an empty folder id, i3 fA, i4 fA1, i5 fA1x, i6 fB, and
    // i7 a folder id missing from the tree. Only i4 and i5 contain "orang", which is what the
    // searches rely on. The storage order i3,i1,i5,i2,i4,i7,i6 is the order storedBookmarkIds
    // expects after an undo.
    return {itemJson(k, "i3", QStringLiteral("fA"), day(3)),
            itemJson(k, "i1", std::nullopt, day(1)),
            itemJson(k, "i5", QStringLiteral("fA1x"), day(5), "<p>Setiap orang</p>"),
            itemJson(k, "i2", QStringLiteral(""), day(2)),
            itemJson(k, "i4", QStringLiteral("fA1"), day(4), "<p>Setiap <b>orang</b></p>"),
            itemJson(k, "i7", QStringLiteral("gone"), day(7)),
            itemJson(k, "i6", QStringLiteral("fB"), day(6))};
}

// Makes n items with no folder, i1 to in, stamped day(1) to day(n). The newest, in, lists first.
boost::json::array manyItems(Kind k, int n) {
    boost::json::array a;
    for (int i = 1; i <= n; ++i)
        a.push_back(itemJson(k, QStringLiteral("i%1").arg(i), std::nullopt, day(i)));
    return a;
}

// Shortens every wait of the list states so the QTRY loops end quickly. The startDelay test raises
// only the startDelay field.
SavedListTiming shortTiming() {
    using namespace std::chrono_literals;
    return SavedListTiming{40ms, 30ms, 30ms, 40ms};
}

// Keeps the list's order, so each comparison checks order as well as membership.
QStringList ids(const QList<SavedEntry>& list) {
    QStringList out;
    for (const SavedEntry& e : list)
        out << e.id;
    return out;
}

// Reads one key from each map, "label" by default. A map without that key gives an empty string,
// because QVariantMap::value returns an invalid QVariant, which converts to an empty string.
QStringList labels(const QVariantList& list, const char* key = "label") {
    QStringList out;
    for (const QVariant& v : list)
        out << v.toMap().value(QString::fromLatin1(key)).toString();
    return out;
}

// The stores of one test, filled from JSON before they load, the transient messages, and a list
// screen on them.
struct World {
    // Declared first, so it is destroyed last, after the providers that hold pointers to env.store
    // and env.client.
    Env env;
    // Has no parent and is owned by World, so a message and its undo action outlive a list state
    // that is reset early (see undoAfterTheScreenClosed).
    Messenger messenger{nullptr};
    std::unique_ptr<FoldersProvider> folders;
    std::unique_ptr<SettingsProvider> settings;
    std::unique_ptr<AnnotationsProvider> notes;
    std::unique_ptr<DatabaseProvider> db;
    // Gets one entry for each openViewer call, which lets openItem check what would have opened
    // without a real viewer.
    QList<QStringList> opened; // law id, node id, source

    // lockedStore: the store cannot be read while the stores load (env.unlockStore() ends it).
    explicit World(const boost::json::array& items = {}, const boost::json::array& tree = {},
                   bool lockedStore = false) {
        // The lists are written before any provider exists, so each provider's first load reads
        // them. The same item array goes into both the bookmark and note lists, so one fixture
        // serves both kinds of list.
        env.putList(Kind::folders, tree);
        env.putList(Kind::bookmarks, items);
        env.putList(Kind::annotations, items);
        // The lock is set before the providers are built, so their first read fails. That is the
        // condition unreadStoreIsShownUntilRead checks.
        if (lockedStore)
            env.lockStore();
        folders = std::make_unique<FoldersProvider>(&env.store, &env.client);
        settings = std::make_unique<SettingsProvider>(&env.store, &env.client);
        notes = std::make_unique<AnnotationsProvider>(&env.store, &env.client);
        // The database provider gets the temporary home's documents directory instead of the
        // client.
        db = std::make_unique<DatabaseProvider>(&env.store, env.home.documentsDir());
        // idle() covers only the three JSON-backed providers, so the database is waited for
        // separately.
        idle();
        QCoro::waitFor(db->waitUntilIdle());
    }
    // Waits for pending writes before the members, and env's temporary home with them, are
    // destroyed.
    ~World() { idle(); }
    void idle() {
        QCoro::waitFor(folders->waitUntilIdle());
        QCoro::waitFor(settings->waitUntilIdle());
        QCoro::waitFor(notes->waitUntilIdle());
    }

    // openViewer captures this, so a list state made from these dependencies must be destroyed
    // before its World. Each test does this by declaring the state after w.
    SavedListState::Dependencies listDeps() {
        SavedListState::Dependencies d;
        d.folders = folders.get();
        d.database = db.get();
        d.messenger = &messenger;
        d.openViewer = [this](Law law, QString nodeId, QString source) {
            opened.append({law.id, nodeId, source});
        };
        return d;
    }
    // Each sink is optional. With a null pointer the callback drops the text, so tests that do not
    // check copying or sharing can pass nothing.
    std::unique_ptr<BookmarksScreenState> bookmarks(QStringList* copied = nullptr,
                                                    QStringList* shared = nullptr) {
        BookmarksScreenState::Dependencies d;
        d.list = listDeps();
        d.settings = settings.get();
        d.annotations = notes.get();
        d.copyText = [copied](QString text) {
            if (copied)
                copied->append(text);
        };
        // Records each share as "subject|text", so copyAndShare can check both values in one
        // string.
        d.share = [shared](QString text, QString subject) {
            if (shared)
                shared->append(subject + QLatin1Char('|') + text);
        };
        // loaded() starts the state and waits for its first load, so every list a test gets is
        // already filled.
        return loaded(std::make_unique<BookmarksScreenState>(std::move(d), shortTiming()));
    }
    std::unique_ptr<AnnotationsScreenState> annotations(QStringList* links = nullptr) {
        AnnotationsScreenState::Dependencies d;
        d.list = listDeps();
        d.annotations = notes.get();
        d.openLink = [links](QString text) {
            if (links)
                links->append(text);
        };
        return loaded(std::make_unique<AnnotationsScreenState>(std::move(d), shortTiming()));
    }
    // The note list or the bookmark list, for what both do alike.
    std::unique_ptr<SavedListState> list(bool notes) {
        if (notes)
            return annotations();
        return bookmarks();
    }
    // Starts the state, then spins 10 ms at a time up to 200 times, about two seconds, while it is
    // loading.
    template <typename S> std::unique_ptr<S> loaded(std::unique_ptr<S> s) {
        s->start();
        for (int i = 0; i < 200 && s->isLoading(); ++i)
            spin(10);
        // qFatal stops the whole test run, not only the current test, when the first load never
        // ends.
        if (s->isLoading())
            qFatal("the list did not load");
        return s;
    }
    // Reads the raw stored bookmark text in storage order, not the provider's view. A missing
    // entry gives an empty list.
    QStringList storedBookmarkIds() {
        QStringList out;
        const auto text = env.stored(QStringLiteral("bookmarks"));
        if (!text)
            return out;
        json_text::ParseError ec;
        const boost::json::value list = json_text::parse(*text, ec);
        // Text that does not parse, or is not an array, returns a single marker entry, so the
        // comparison that follows fails and shows the marker.
        if (ec || !list.is_array())
            return {QStringLiteral("<not a list>")};
        // Expects each element to be an object with a string "id". boost::json's at() and
        // as_string() throw on anything else.
        for (const auto& v : list.as_array())
            out << json_text::toQString(v.as_object().at("id").as_string());
        return out;
    }
};

// Waits for the typing pause (and the note list's extra pause) to end in a load.
void searchFor(SavedListState& s, const QString& text) {
    // The query is applied after the typing pause. QTRY waits until searchQuery shows it and then
    // until the reload ends. An empty text clears the search.
    s.onSearchChanged(text);
    QTRY_COMPARE(s.searchQuery(), text);
    QTRY_VERIFY(!s.isLoading());
}

} // namespace

// Tests with a _data partner are run by QtTest once for each row that partner adds, and QFETCH
// reads that row's columns.
class TestSavedLists : public QObject {
    Q_OBJECT
private slots:
    void startDelay();
    void emptyStates_data();
    void emptyStates();
    void folderFilter_data();
    void folderFilter();
    void searchCombinesWithFolder();
    void noteSearchShowsPlaceholders();
    void paging_data();
    void paging();
    void folderBar_data();
    void folderBar();
    void createFolder();
    void moveItem_data();
    void moveItem();
    void refreshEndsAndReloads();
    void unreadStoreIsShownUntilRead_data();
    void unreadStoreIsShownUntilRead();
    void openItem();

    void deleteWithUndo();
    void onlyTheLastDeletionCanBeUndone();
    void undoAfterTheScreenClosed();
    void clearAllIgnoresTheSearch();
    void renameFolder();
    void deleteFolderMovesBookmarksToTheRoot();
    void deleteFolderMovesNotesToTheRoot();
    void copyAndShare();

    void editNote_data();
    void editNote();
    void editKeepsAVanishedFolder();
    void deleteNote();
    void linkIsHandedOn();
};

// Builds the state by hand instead of through World::bookmarks, because loaded() would wait out
// the delay before the test could type.
void TestSavedLists::startDelay() {
    World w(fixtureItems(Kind::bookmarks));
    BookmarksScreenState::Dependencies d;
    d.list = w.listDeps();
    d.settings = w.settings.get();
    SavedListTiming t = shortTiming();
    // Long enough that the delay surely still runs after the short spin below.
    t.startDelay = std::chrono::milliseconds(2000);
    // No annotations or clipboard dependencies are set. The test only starts, searches and reads
    // the items.
    BookmarksScreenState s(std::move(d), t);
    s.start();
    // Typing during the delay applies when it ends.
    s.onSearchChanged(QStringLiteral("orang"));
    // 60 ms is longer than each short timing but far below the 2000 ms start delay, so loading
    // still in progress here shows that the delay, not the typing pause, holds the list back.
    spin(60);
    QVERIFY(s.isLoading()); // the placeholders stay until the delay ends
    // The 15 s timeout leaves room beyond the 2 s delay on a slow machine.
    QTRY_VERIFY_WITH_TIMEOUT(!s.isLoading(), 15000);
    // The search typed during the delay applies once it ends: only i5 and i4 contain "orang",
    // newest first.
    QTRY_COMPARE(ids(s.filteredItems()), (QStringList{"i5", "i4"}));
}

// Title and lines depend on the list kind and on whether a folder or a search narrows an empty
// list. The searched note row expects no hint lines at all.
void TestSavedLists::emptyStates_data() {
    QTest::addColumn<bool>("notes");
    QTest::addColumn<QString>("query");
    QTest::addColumn<QString>("filter");
    QTest::addColumn<QString>("title");
    QTest::addColumn<QStringList>("lines");
    const QStringList bookmarkLines{"Klik ikon bookmark pada bab/pasal peraturan",
                                    "untuk menyimpannya di sini."};
    const QStringList noteLines{"Klik ikon buku/catatan pada pasal peraturan",
                                "untuk menambahkan anotasi pribadi."};
    QTest::newRow("bookmarks, nothing stored") << false << ""
                                               << "ALL"
                                               << "Belum ada bookmark tersimpan" << bookmarkLines;
    QTest::newRow("bookmarks, a folder") << false << ""
                                         << "fB"
                                         << "Belum ada bookmark pada folder ini" << bookmarkLines;
    // A query of only blanks still counts as a search here. It gets the not-found title and, in
    // emptyStates, the search_off icon, because the query column is not empty.
    QTest::newRow("bookmarks, blanks searched")
        << false << "  "
        << "ALL"
        << "Bookmark tidak ditemukan"
        << QStringList{"Coba gunakan kata kunci pencarian yang lain."};
    QTest::newRow("notes, nothing stored") << true << ""
                                           << "ALL"
                                           << "Belum ada catatan yang dibuat" << noteLines;
    QTest::newRow("notes, unorganized") << true << ""
                                        << "UNORGANIZED"
                                        << "Belum ada catatan pada folder ini" << noteLines;
    QTest::newRow("notes, searched") << true << "zzz"
                                     << "ALL"
                                     << "Catatan tidak ditemukan" << QStringList{};
}

void TestSavedLists::emptyStates() {
    QFETCH(bool, notes);
    QFETCH(QString, query);
    QFETCH(QString, filter);
    QFETCH(QString, title);
    QFETCH(QStringList, lines);
    // No items, but the tree is present, so "fB" is a real folder that simply holds nothing.
    World w({}, folderTree());
    const std::unique_ptr<SavedListState> s = w.list(notes);
    s->selectFolderFilter(filter);
    // An empty query skips searchFor, leaving the list in its unsearched state.
    if (!query.isEmpty())
        searchFor(*s, query);
    QCOMPARE(s->rows()->count(), 0);
    const QVariantMap e = s->property("emptyState").toMap();
    QCOMPARE(e.value("title").toString(), title);
    QCOMPARE(e.value("lines").toStringList(), lines);
    // The icon is chosen by the query first and only then by the list kind. For example, the row
    // "notes, searched" expects search_off, not edit_note.
    QCOMPARE(e.value("icon").toString(),
             !query.isEmpty()
                 ? QStringLiteral("search_off")
                 : (notes ? QStringLiteral("edit_note") : QStringLiteral("bookmark_border")));
}

// Expected ids are newest first. "fA" includes i4 and i5 from its descendants. "UNORGANIZED" takes
// both the absent (i1) and the empty (i2) folder id. A folder missing from the tree can still be
// selected and shows its own item, i7.
void TestSavedLists::folderFilter_data() {
    QTest::addColumn<QString>("filter");
    QTest::addColumn<QStringList>("expected");
    QTest::newRow("all") << "ALL" << QStringList{"i7", "i6", "i5", "i4", "i3", "i2", "i1"};
    QTest::newRow("unorganized") << "UNORGANIZED" << QStringList{"i2", "i1"};
    QTest::newRow("root folder and descendants") << "fA" << QStringList{"i5", "i4", "i3"};
    QTest::newRow("subfolder") << "fA1" << QStringList{"i5", "i4"};
    QTest::newRow("a folder that no longer exists") << "gone" << QStringList{"i7"};
}

void TestSavedLists::folderFilter() {
    QFETCH(QString, filter);
    QFETCH(QStringList, expected);
    World w(fixtureItems(Kind::bookmarks), folderTree());
    // One World feeds both lists, since its stores hold the same items. Each state is dropped at
    // the end of its loop pass, before w.
    for (bool notes : {false, true}) {
        const std::unique_ptr<SavedListState> s = w.list(notes);
        s->selectFolderFilter(filter);
        QCOMPARE(ids(s->filteredItems()), expected);
        // Filtered and displayed agree because seven items fit within the first page of eight.
        QCOMPARE(ids(s->displayedItems()), expected);
    }
}

// The search and the folder filter narrow together. Changing either one keeps the other, as the
// folder filter after the search and the search after the filter show.
void TestSavedLists::searchCombinesWithFolder() {
    World w(fixtureItems(Kind::bookmarks), folderTree());
    auto s = w.bookmarks();
    searchFor(*s, QStringLiteral("orang"));
    QCOMPARE(ids(s->filteredItems()), (QStringList{"i5", "i4"}));
    s->selectFolderFilter(QStringLiteral("fA1x"));
    QCOMPARE(ids(s->filteredItems()), QStringList{"i5"});
    QCOMPARE(s->searchQuery(), QStringLiteral("orang"));
    // Clearing the search widens the list only back to the selected folder, leaving i5 alone in
    // fA1x.
    searchFor(*s, QString());
    QCOMPARE(ids(s->filteredItems()), QStringList{"i5"});
    QCOMPARE(s->folderFilter(), QStringLiteral("fA1x"));
}

// The note list has an extra pause. After the typing pause it shows placeholders while the old
// seven items stay counted, and only then reloads to the match.
void TestSavedLists::noteSearchShowsPlaceholders() {
    World w(fixtureItems(Kind::annotations), folderTree());
    auto s = w.annotations();
    s->onSearchChanged(QStringLiteral("catatan i3"));
    QTRY_VERIFY(s->isLoading());     // after the typing pause: placeholders
    QCOMPARE(s->filteredCount(), 7); // the list is not reloaded yet
    QTRY_VERIFY(!s->isLoading());
    QCOMPARE(ids(s->filteredItems()), QStringList{"i3"});
}

// The first entry is what the first load shows. Each later entry is the size after one more scroll
// near the end. The values imply pages of eight, so 17 items grow as 8, 16, 17, and a last scroll
// adds nothing.
void TestSavedLists::paging_data() {
    QTest::addColumn<int>("count");
    QTest::addColumn<QList<int>>("shownAfterEachScroll");
    QTest::newRow("none") << 0 << QList<int>{0};
    QTest::newRow("exactly 8: no next page") << 8 << QList<int>{8, 8};
    QTest::newRow("9") << 9 << QList<int>{8, 9, 9};
    QTest::newRow("17") << 17 << QList<int>{8, 16, 17, 17};
}

void TestSavedLists::paging() {
    QFETCH(int, count);
    QFETCH(QList<int>, shownAfterEachScroll);
    World w(manyItems(Kind::bookmarks, count));
    auto s = w.bookmarks();
    QCOMPARE(s->displayedItems().size(), qsizetype(shownAfterEachScroll.first()));
    for (qsizetype i = 1; i < shownAfterEachScroll.size(); ++i) {
        // Farther than 150 from the end: nothing; within it: the trailing row, then the page.
        s->scrolled(100, 251);
        QVERIFY(!s->isLoadingMore());
        s->scrolled(101, 251);
        // A scroll adds a page only when the expected size grows. Otherwise isLoadingMore must
        // stay false.
        const bool more = shownAfterEachScroll[i] > shownAfterEachScroll[i - 1];
        QCOMPARE(s->isLoadingMore(), more);
        if (more) {
            // The next page loads asynchronously. Right after the scroll the old count is still
            // shown alongside the trailing row, and QTRY waits for the page.
            QCOMPARE(s->displayedItems().size(), qsizetype(shownAfterEachScroll[i - 1]));
            QTRY_VERIFY(!s->isLoadingMore());
        }
        QCOMPARE(s->displayedItems().size(), qsizetype(shownAfterEachScroll[i]));
        QCOMPARE(s->rows()->count(), shownAfterEachScroll[i]);
    }
    // Newest first across the pages.
    QStringList expected;
    // With count 9 and 9 shown, the loop gives i9 down to i1. With count 0 it runs zero times and
    // expects an empty list.
    for (int i = count; i > count - int(s->displayedItems().size()); --i)
        expected << QStringLiteral("i%1").arg(i);
    QCOMPARE(ids(s->displayedItems()), expected);
    // A load goes back to the first page.
    s->loadInitialData();
    QCOMPARE(s->currentPage(), 1);
    QCOMPARE(s->displayedItems().size(), qsizetype(std::min(count, 8)));
}

// The button reads "Folder Baru" unless a real folder is selected. Chips exist only for root
// folders, so selecting fA1 or fA1x selects no chip. Breadcrumbs run from the root to the
// selection. Subfolders lists direct children with counts that include their descendants: A1 (2)
// counts i4 and i5.
void TestSavedLists::folderBar_data() {
    QTest::addColumn<QString>("filter");
    QTest::addColumn<QString>("button");
    QTest::addColumn<QStringList>("selectedChips");
    QTest::addColumn<QStringList>("breadcrumbs");
    QTest::addColumn<QStringList>("subfolders");
    QTest::newRow("all") << "ALL"
                         << "Folder Baru" << QStringList{"ALL"} << QStringList{} << QStringList{};
    QTest::newRow("unorganized") << "UNORGANIZED"
                                 << "Folder Baru" << QStringList{"UNORGANIZED"} << QStringList{}
                                 << QStringList{};
    QTest::newRow("root folder") << "fA"
                                 << "Subfolder" << QStringList{"fA"} << QStringList{"A"}
                                 << QStringList{"A1 (2)"};
    QTest::newRow("subfolder: no chip selected")
        << "fA1"
        << "Subfolder" << QStringList{} << QStringList{"A", "A1"} << QStringList{"A1x (1)"};
    QTest::newRow("leaf") << "fA1x"
                          << "Subfolder" << QStringList{} << QStringList{"A", "A1", "A1x"}
                          << QStringList{};
    QTest::newRow("vanished folder")
        << "gone"
        << "Folder Baru" << QStringList{} << QStringList{} << QStringList{};
}

void TestSavedLists::folderBar() {
    QFETCH(QString, filter);
    QFETCH(QString, button);
    QFETCH(QStringList, selectedChips);
    QFETCH(QStringList, breadcrumbs);
    QFETCH(QStringList, subfolders);
    World w(fixtureItems(Kind::bookmarks), folderTree());
    auto s = w.bookmarks();
    s->selectFolderFilter(filter);
    const QVariantMap bar = s->folderBar();
    QCOMPARE(bar.value("buttonLabel").toString(), button);
    const QVariantList chips = bar.value("chips").toList();
    // An item of a removed folder counts under "Semua" only.
    QCOMPARE(labels(chips), (QStringList{"Semua (7)", "Tanpa Kategori (2)", "A (3)", "B (1)"}));
    QStringList selected;
    for (const QVariant& c : chips)
        if (c.toMap().value("selected").toBool())
            selected << c.toMap().value("value").toString();
    QCOMPARE(selected, selectedChips);
    QCOMPARE(labels(bar.value("breadcrumbs").toList(), "name"), breadcrumbs);
    QCOMPARE(labels(bar.value("subfolders").toList()), subfolders);
}

// Titles depend only on whether a parent is passed. A name of only blanks is refused without
// saving. Other names are trimmed, so "  Pajak  " is stored as "Pajak".
void TestSavedLists::createFolder() {
    World w(fixtureItems(Kind::bookmarks), folderTree());
    auto s = w.bookmarks();
    s->selectFolderFilter(QStringLiteral("fA"));
    QCOMPARE(SavedListState::createFolderTitle(QStringLiteral("fA")),
             QStringLiteral("Buat Subfolder Baru"));
    QCOMPARE(SavedListState::createFolderTitle(QVariant()), QStringLiteral("Buat Folder Baru"));
    QSignalSpy created(s.get(), &SavedListState::folderCreated);
    QVERIFY(!s->saveNewFolder(QStringLiteral(" \t "), QStringLiteral("fA")));
    QVERIFY(s->saveNewFolder(QStringLiteral("  Pajak  "), QStringLiteral("fA")));
    // While that save runs, "Simpan" is disabled and a second press makes nothing.
    QVERIFY(s->savingFolder());
    // While the first save runs, both later presses return false. The single folderCreated signal
    // and the count of five folders, four plus one, confirm that nothing extra was saved.
    QVERIFY(!s->saveNewFolder(QStringLiteral("Pajak"), QStringLiteral("fA")));
    QVERIFY(!s->saveNewFolder(QStringLiteral("Pajak"), QStringLiteral("fA")));
    QTRY_COMPARE(created.size(), 1);
    QVERIFY(!s->savingFolder());
    QCOMPARE(w.folders->folders().size(), qsizetype(5));
    const UserFolder made = w.folders->folders().last();
    QCOMPARE(made.name, QStringLiteral("Pajak"));
    QCOMPARE(made.parentId, std::optional<QString>(QStringLiteral("fA")));
    // Creating a subfolder leaves the filter on its parent, and the parent's subfolder list gains
    // "Pajak (0)".
    QCOMPARE(s->folderFilter(), QStringLiteral("fA"));
    QCOMPARE(labels(s->folderBar().value("subfolders").toList()),
             (QStringList{"A1 (2)", "Pajak (0)"}));
    // The root entry under the subfolder title makes a root folder.
    QVERIFY(s->saveNewFolder(QStringLiteral("Root"), QVariant()));
    QTRY_COMPARE(created.size(), 2);
    QVERIFY(w.folders->folders().last().isRoot());
    // Choices are listed by name, not nested under their parents, as "Pajak" after "B" shows.
    // Every non-root folder carries "(Subfolder)".
    QCOMPARE(labels(s->folderChoices()), (QStringList{"A", "A1 (Subfolder)", "A1x (Subfolder)", "B",
                                                      "Pajak (Subfolder)", "Root"}));
}

// The item keeps its own time, so i6 moved into fA1 lists first under the fA filter. Moving i4 to
// fB removes it from fA. Moving i3 into the folder it is already in changes nothing.
void TestSavedLists::moveItem_data() {
    QTest::addColumn<QString>("filter");
    QTest::addColumn<QString>("item");
    QTest::addColumn<QString>("target"); // "" = the root row
    QTest::addColumn<QStringList>("listed");
    QTest::newRow("into the filtered folder stays") << "fA"
                                                    << "i6"
                                                    << "fA1" << QStringList{"i6", "i5", "i4", "i3"};
    QTest::newRow("out of it leaves") << "fA"
                                      << "i4"
                                      << "fB" << QStringList{"i5", "i3"};
    QTest::newRow("to the root") << "UNORGANIZED"
                                 << "i7"
                                 << "" << QStringList{"i7", "i2", "i1"};
    QTest::newRow("to its own folder")
        << "ALL"
        << "i3"
        << "fA" << QStringList{"i7", "i6", "i5", "i4", "i3", "i2", "i1"};
}

void TestSavedLists::moveItem() {
    QFETCH(QString, filter);
    QFETCH(QString, item);
    QFETCH(QString, target);
    QFETCH(QStringList, listed);
    World w(fixtureItems(Kind::bookmarks), folderTree());
    for (bool notes : {false, true}) {
        const std::unique_ptr<SavedListState> s = w.list(notes);
        s->selectFolderFilter(QStringLiteral("ALL"));
        // The check marks: the root row for no folder at all, else the item's folder.
        const QVariantList rows = s->moveRows(QStringLiteral("i2"));
        QCOMPARE(labels(rows, "name"),
                 (QStringList{"Tanpa Kategori / Root", "A", "A1", "A1x", "B"}));
        // The root row draws a crossed-out folder; a folder row a folder.
        QCOMPARE(labels(rows, "icon"),
                 (QStringList{"folder_off", "folder", "folder", "folder", "folder"}));
        for (const QVariant& r : rows)
            QVERIFY(!r.toMap().value("checked").toBool()); // folder "" is not the root row
        QVERIFY(s->moveRows(QStringLiteral("i1")).first().toMap().value("checked").toBool());
        QVERIFY(s->moveRows(QStringLiteral("i5")).at(3).toMap().value("checked").toBool());

        s->selectFolderFilter(filter);
        QSignalSpy moved(s.get(), &SavedListState::itemMoved);
        // An empty target becomes a null QVariant, which means the root.
        s->moveItem(item, target.isEmpty() ? QVariant() : QVariant(target));
        QTRY_COMPARE(moved.size(), 1);
        QCOMPARE(ids(s->filteredItems()), listed);
    }
    // Waits for both stores' writes before checking what was saved.
    w.idle();
    // In both stores, the moved item must keep its original day(N) time and carry the new folder,
    // or no folder when the target was the root. If the item is not found, this returns false.
    const auto sameTime = [&](const auto& list) {
        for (const auto& i : list)
            if (i.id == item)
                return i.timestamp == *IsoDateTime::parse(day(item.mid(1).toInt())) &&
                       i.folderId ==
                           (target.isEmpty() ? std::nullopt : std::optional<QString>(target));
        return false;
    };
    QVERIFY(sameTime(w.settings->bookmarks()));
    QVERIFY(sameTime(w.notes->annotations()));
}

void TestSavedLists::refreshEndsAndReloads() {
    World w(fixtureItems(Kind::bookmarks), folderTree());
    auto s = w.bookmarks();
    // A change made elsewhere shows in the counts at once and in the list after the refresh.
    QCoro::waitFor(w.settings->removeBookmarkById(QStringLiteral("i7")));
    // The chips count from the provider right away (6), while filteredCount still holds the 7 rows
    // loaded before the removal.
    QCOMPARE(labels(s->folderBar().value("chips").toList()).first(), QStringLiteral("Semua (6)"));
    QCOMPARE(s->filteredCount(), 7);
    QSignalSpy finished(s.get(), &SavedListState::refreshFinished);
    s->refresh();
    QTRY_COMPARE(finished.size(), 1);
    QVERIFY(!s->refreshing());
    QCOMPARE(s->filteredCount(), 6);
}

void TestSavedLists::unreadStoreIsShownUntilRead_data() {
    QTest::addColumn<bool>("notes");
    QTest::newRow("bookmarks") << false;
    QTest::newRow("notes") << true;
}

void TestSavedLists::unreadStoreIsShownUntilRead() {
    QFETCH(bool, notes);
    const Kind k = notes ? Kind::annotations : Kind::bookmarks;
    // The third argument locks the store, so every provider's first read fails.
    World w(fixtureItems(k), folderTree(), true);
    auto s = w.list(notes);
    // The state shows the store text and no items, instead of showing an empty list as if nothing
    // were saved.
    QCOMPARE(s->storeProblem(), SavedListState::unreadStoreText());
    QCOMPARE(s->filteredCount(), 0);

    // "Coba lagi" once the store can be read: the message goes, the stored items show.
    w.env.unlockStore();
    QSignalSpy problem(s.get(), &SavedListState::storeProblemChanged);
    QSignalSpy finished(s.get(), &SavedListState::refreshFinished);
    // Refresh re-reads the store. The problem text clears, all seven items show, and the folders
    // load too, as the count of four folders checks.
    s->refresh();
    QTRY_COMPARE(finished.size(), 1);
    QCOMPARE(s->storeProblem(), QString());
    QVERIFY(problem.size() >= 1);
    QCOMPARE(s->filteredCount(), int(fixtureItems(k).size()));
    QCOMPARE(w.folders->folders().size(), qsizetype(folderTree().size()));
}

void TestSavedLists::openItem() {
    World w(fixtureItems(Kind::bookmarks), folderTree());
    // A minimal regulation with no nodes is enough for openItem to find the law on the device.
    boost::json::object law{{"id", json_text::toJson(kLaw)},
                            {"title", "Undang-Undang Nomor 1 Tahun 2024"},
                            {"jenis_peraturan", "Undang-Undang"},
                            {"tahun", "2024"},
                            {"nodes_flat", boost::json::array{}}};
    // failureOf gives a false value on success, so each save and delete must succeed for the test
    // to go on.
    QVERIFY(!test_support::failureOf(w.db->saveRegulation(json_text::serialize(law), kLaw)));
    QCOMPARE(w.db->laws().size(), qsizetype(1));
    auto b = w.bookmarks();
    auto n = w.annotations();
    b->openItem(QStringLiteral("i3"));
    n->openItem(QStringLiteral("i5"));
    // The node id passed on is "node-" followed by the item id, and the source names the list the
    // item was opened from.
    QCOMPARE(w.opened, (QList<QStringList>{{kLaw, "node-i3", "bookmarks"},
                                           {kLaw, "node-i5", "annotations"}}));

    // A regulation that is not on the device: only the message, for 2 seconds.
    QVERIFY(!test_support::failureOf(w.db->deleteRegulation(kLaw)));
    // An earlier message is shown first, so the checks below show that the not-downloaded text
    // replaces it instead of waiting in the queue.
    w.messenger.showText(QStringLiteral("older"));
    b->openItem(QStringLiteral("i3"));
    // With the regulation gone, openViewer is not called and the entries stay at two.
    QCOMPARE(w.opened.size(), qsizetype(2));
    QCOMPARE(w.messenger.text(), SavedListState::notDownloadedText());
    QCOMPARE(w.messenger.pendingCount(), 0);
}

// ---- bookmarks ----

void TestSavedLists::deleteWithUndo() {
    World w(fixtureItems(Kind::bookmarks), folderTree());
    auto s = w.bookmarks();
    s->selectFolderFilter(QStringLiteral("fA"));
    // The item leaves the list at once, with the fA filter still applied.
    s->deleteWithUndo(QStringLiteral("i4"));
    QCOMPARE(ids(s->filteredItems()), (QStringList{"i5", "i3"}));
    Messenger* m = &w.messenger;
    QCOMPARE(m->text(), QStringLiteral("Bookmark PASAL 4 dihapus"));
    QCOMPARE(m->actionLabel(), QStringLiteral("BATAL"));
    w.idle();
    // The deletion is written to the store before any undo, so the undo has to write the item
    // back.
    QVERIFY(!w.storedBookmarkIds().contains("i4"));
    // The message with its action outlasts its 3 seconds' display time.
    spin(50);
    QVERIFY(m->visible());

    // The action hides the message and restores the item into the list and the store.
    m->triggerAction();
    QVERIFY(!m->visible());
    QTRY_COMPARE(ids(s->filteredItems()), (QStringList{"i5", "i4", "i3"}));
    w.idle();
    // Back at its old place, with its id, folder and time.
    QCOMPARE(w.storedBookmarkIds(), (QStringList{"i3", "i1", "i5", "i2", "i4", "i7", "i6"}));
    const BookmarkItem& back = w.settings->bookmarks().at(4);
    QCOMPARE(back.folderId, std::optional<QString>(QStringLiteral("fA1")));
    QCOMPARE(back.timestamp, *IsoDateTime::parse(day(4)));
}

void TestSavedLists::onlyTheLastDeletionCanBeUndone() {
    World w(fixtureItems(Kind::bookmarks));
    auto s = w.bookmarks();
    // The second deletion replaces the first's message. pendingCount 0 shows that the first undo
    // is not queued, so it is lost.
    s->deleteWithUndo(QStringLiteral("i1"));
    s->deleteWithUndo(QStringLiteral("i2"));
    QCOMPARE(w.messenger.text(), QStringLiteral("Bookmark PASAL 2 dihapus"));
    QCOMPARE(w.messenger.pendingCount(), 0);
    w.messenger.triggerAction();
    // The undo brings back only i2, so 6 of 7 items are listed and i1 stays deleted.
    QTRY_COMPARE(s->filteredCount(), 6);
    w.idle();
    QVERIFY(w.storedBookmarkIds().contains("i2"));
    QVERIFY(!w.storedBookmarkIds().contains("i1"));
}

void TestSavedLists::undoAfterTheScreenClosed() {
    World w(fixtureItems(Kind::bookmarks));
    auto s = w.bookmarks();
    s->deleteWithUndo(QStringLiteral("i6"));
    // Only the list state is destroyed. The messenger and the providers in w still exist, so the
    // undo still writes the item back into the store in its old place.
    s.reset(); // the screen closes; the message stays
    QVERIFY(w.messenger.visible());
    w.messenger.triggerAction();
    w.idle();
    QCOMPARE(w.storedBookmarkIds(), (QStringList{"i3", "i1", "i5", "i2", "i4", "i7", "i6"}));
}

void TestSavedLists::clearAllIgnoresTheSearch() {
    World w(fixtureItems(Kind::bookmarks));
    auto s = w.bookmarks();
    searchFor(*s, QStringLiteral("orang"));
    // The search shows two items, but clearAll removes all seven stored bookmarks.
    QCOMPARE(s->filteredCount(), 2);
    QVERIFY(s->canClearAll());
    s->clearAll();
    QCOMPARE(w.settings->bookmarks().size(), qsizetype(0));
    QVERIFY(!s->canClearAll());
    w.idle();
    // The stored text remains as an empty array, so storedBookmarkIds returns an empty list rather
    // than the marker.
    QCOMPARE(w.storedBookmarkIds(), QStringList{});
}

void TestSavedLists::renameFolder() {
    World w(fixtureItems(Kind::bookmarks), folderTree());
    auto s = w.bookmarks();
    s->selectFolderFilter(QStringLiteral("fA1"));
    QSignalSpy renamed(s.get(), &BookmarksScreenState::folderRenamed);
    // A name of only blanks is refused. " Perdata " is trimmed when saved.
    QVERIFY(!s->renameFolder(QStringLiteral("fA1"), QStringLiteral("   ")));
    QVERIFY(s->renameFolder(QStringLiteral("fA1"), QStringLiteral(" Perdata ")));
    // A second "Simpan" while the rename runs does nothing; so does a deletion.
    QVERIFY(s->changingFolder());
    // While changingFolder is set, a second rename returns false and deleteFolder does nothing.
    // The folder still exists afterwards under the first new name.
    QVERIFY(!s->renameFolder(QStringLiteral("fA1"), QStringLiteral("Pidana")));
    s->deleteFolder(QStringLiteral("fA1"));
    QTRY_COMPARE(renamed.size(), 1);
    QVERIFY(!s->changingFolder());
    const auto folder = w.folders->getFolderById(QStringLiteral("fA1"));
    QCOMPARE(folder->name, QStringLiteral("Perdata"));
    // A rename keeps the parent, the selected filter and the id. Only the name changes in the
    // breadcrumbs and cards.
    QCOMPARE(folder->parentId, std::optional<QString>(QStringLiteral("fA")));
    QCOMPARE(s->folderFilter(), QStringLiteral("fA1"));
    QCOMPARE(labels(s->folderBar().value("breadcrumbs").toList(), "name"),
             (QStringList{"A", "Perdata"}));
    // Under fA1, newest first, the cards are i5 in A1x and i4 in the renamed folder.
    QCOMPARE(s->rows()->cards().first().value("folderName").toString(), QStringLiteral("A1x"));
    QCOMPARE(s->rows()->cards().last().value("folderName").toString(), QStringLiteral("Perdata"));
}

void TestSavedLists::deleteFolderMovesBookmarksToTheRoot() {
    World w(fixtureItems(Kind::bookmarks), folderTree());
    auto s = w.bookmarks();
    s->selectFolderFilter(QStringLiteral("fA"));
    QCOMPARE(
        BookmarksScreenState::deleteFolderText(QStringLiteral("A")),
        QStringLiteral("Hapus folder \"A\" beserta seluruh subfoldernya? Item di dalamnya akan "
                       "dialihkan ke Tanpa Kategori."));
    QSignalSpy deleted(s.get(), &BookmarksScreenState::folderDeleted);
    // Deleting fA removes A1 and A1x with it. The filter was on fA, so it falls back to "ALL".
    s->deleteFolder(QStringLiteral("fA"));
    QTRY_COMPARE(deleted.size(), 1);
    QCOMPARE(s->folderFilter(), QStringLiteral("ALL"));
    QCOMPARE(labels(s->folderBar().value("chips").toList()),
             (QStringList{"Semua (7)", "Tanpa Kategori (5)", "B (1)"}));
    w.idle();
    for (const BookmarkItem& b : w.settings->bookmarks()) {
        if (b.id == u"i3" || b.id == u"i4" || b.id == u"i5") {
            QVERIFY2(!b.folderId, qPrintable(b.id));
            // Moving items to the root keeps each one's original time.
            QCOMPARE(b.timestamp, *IsoDateTime::parse(day(b.id.mid(1).toInt())));
        }
    }
    // Deleting a folder other than the selected one keeps the filter.
    s->selectFolderFilter(QStringLiteral("UNORGANIZED"));
    // B is not the selected folder, so the UNORGANIZED filter stays and gains i6: 5 + 1 = 6.
    s->deleteFolder(QStringLiteral("fB"));
    QTRY_COMPARE(deleted.size(), 2);
    QCOMPARE(s->folderFilter(), QStringLiteral("UNORGANIZED"));
    QCOMPARE(s->filteredCount(), 6);
}

void TestSavedLists::deleteFolderMovesNotesToTheRoot() {
    World w(fixtureItems(Kind::annotations), folderTree());
    QCOMPARE(w.notes->annotations().size(), qsizetype(7));
    auto s = w.bookmarks();
    QSignalSpy deleted(s.get(), &BookmarksScreenState::folderDeleted);
    // The deletion starts in the bookmark screen, but the notes filed under A move to the root
    // too.
    s->deleteFolder(QStringLiteral("fA"));
    QTRY_COMPARE(deleted.size(), 1);
    w.idle();
    // The notes of A and its subfolders are at the root, their times kept; the others stay.
    QStringList atRoot;
    for (const AnnotationItem& a : w.notes->annotations()) {
        if (!a.folderId)
            atRoot << a.id;
        QCOMPARE(a.timestamp, *IsoDateTime::parse(day(a.id.mid(1).toInt())));
    }
    atRoot.sort();
    // i2 is missing from this list because its folder id is an empty string, not nullopt. It is
    // still counted as unorganized in the chips below.
    QCOMPARE(atRoot, (QStringList{"i1", "i3", "i4", "i5"}));
    // Index 6 is i6 in storage order, and it keeps fB.
    QCOMPARE(w.notes->annotations()[6].folderId, std::optional<QString>(QStringLiteral("fB")));
    // The note list counts them under "Tanpa Kategori".
    auto notes = w.annotations();
    QCOMPARE(labels(notes->folderBar().value("chips").toList()),
             (QStringList{"Semua (7)", "Tanpa Kategori (5)", "B (1)"}));
}

void TestSavedLists::copyAndShare() {
    World w(fixtureItems(Kind::bookmarks));
    QStringList copied;
    QStringList shared;
    auto s = w.bookmarks(&copied, &shared);
    s->copyItem(QStringLiteral("i4"));
    s->shareItem(QStringLiteral("i4"));
    // The text has the law title, the "PASAL" line, a blank line, then the node content with its
    // tags removed. i4's "<p>Setiap <b>orang</b></p>" becomes "Setiap orang".
    const QString text =
        QStringLiteral("Undang-Undang Nomor 1 Tahun 2024\nPASAL 4\n\nSetiap orang");
    QCOMPARE(copied, QStringList{text});
    // The share subject is "PASAL" alone, without the number.
    QCOMPARE(shared, QStringList{QStringLiteral("PASAL|") + text});
    QCOMPARE(w.messenger.text(), BookmarksScreenState::copiedText());
}

// ---- notes ----

void TestSavedLists::editNote_data() {
    QTest::addColumn<QString>("note");
    QTest::addColumn<QString>("link");
    QTest::addColumn<QVariant>("folder");
    QTest::addColumn<QString>("savedNote");
    QTest::addColumn<QString>("savedLink"); // "<none>" for none
    QTest::addColumn<QStringList>("listedInFA");
    QTest::newRow("blanks save an empty note") << "  \n "
                                               << " https://a.id " << QVariant("fA") << ""
                                               << "https://a.id" << QStringList{"i3", "i5", "i4"};
    QTest::newRow("blank link removes it") << " Tafsir "
                                           << "   " << QVariant("fA") << "Tafsir"
                                           << "<none>" << QStringList{"i3", "i5", "i4"};
    QTest::newRow("a plain word link is kept") << "x"
                                               << "kata" << QVariant("fA1") << "x"
                                               << "kata" << QStringList{"i3", "i5", "i4"};
    QTest::newRow("another folder leaves the filter") << "x"
                                                      << "" << QVariant("fB") << "x"
                                                      << "<none>" << QStringList{"i5", "i4"};
    QTest::newRow("to the root") << "x"
                                 << "" << QVariant() << "x"
                                 << "<none>" << QStringList{"i5", "i4"};
}

void TestSavedLists::editNote() {
    QFETCH(QString, note);
    QFETCH(QString, link);
    QFETCH(QVariant, folder);
    QFETCH(QString, savedNote);
    QFETCH(QString, savedLink);
    QFETCH(QStringList, listedInFA);
    World w(fixtureItems(Kind::annotations), folderTree());
    auto s = w.annotations();
    s->selectFolderFilter(QStringLiteral("fA"));
    // The edit dialog starts from the stored values. i3 has no link, so the link is an empty
    // string.
    const QVariantMap values = s->editValues(QStringLiteral("i3"));
    QCOMPARE(values.value("title").toString(), QStringLiteral("Edit Catatan: PASAL 3"));
    QCOMPARE(values.value("note").toString(), QStringLiteral("catatan i3"));
    QCOMPARE(values.value("link").toString(), QString());
    QCOMPARE(values.value("folderId").toString(), QStringLiteral("fA"));
    s->saveEdit(QStringLiteral("i3"), note, link, folder);
    // The edited note gets the present time: it comes first while its folder is in the filter.
    QCOMPARE(ids(s->filteredItems()), listedInFA);
    w.idle();
    // The edited note is read from the front of the store, where the test expects it after the
    // save.
    const AnnotationItem& a = w.notes->annotations().first();
    QCOMPARE(a.id, QStringLiteral("i3"));
    QCOMPARE(a.note, savedNote);
    QCOMPARE(a.link, savedLink == u"<none>" ? std::nullopt : std::optional<QString>(savedLink));
    // folderIdOf converts the dialog's QVariant the same way the save does, so a null value
    // becomes nullopt.
    QCOMPARE(a.folderId, SavedListState::folderIdOf(folder));
    // The card's link bar follows the saved link.
    for (const QVariantMap& card : s->rows()->cards())
        if (card.value("id").toString() == u"i3")
            QCOMPARE(card.value("link").toString(), savedLink == u"<none>" ? QString() : savedLink);
}

// i7 points at a folder id missing from the tree. The edit dialog shows that id, and saving it
// back unchanged keeps it.
void TestSavedLists::editKeepsAVanishedFolder() {
    World w(fixtureItems(Kind::annotations), folderTree());
    auto s = w.annotations();
    const QVariantMap values = s->editValues(QStringLiteral("i7"));
    QCOMPARE(values.value("folderId").toString(), QStringLiteral("gone"));
    // Saved without another choice: the dialog hands back the value it started with.
    s->saveEdit(QStringLiteral("i7"), QStringLiteral("baru"), QString(), values.value("folderId"));
    w.idle();
    for (const AnnotationItem& a : w.notes->annotations())
        if (a.id == u"i7")
            QCOMPARE(a.folderId, std::optional<QString>(QStringLiteral("gone")));
    // The edited note is newest, so its card comes first. It shows no folder name because no
    // folder has that id.
    QCOMPARE(s->rows()->cards().first().value("folderName").toString(), QString());
}

void TestSavedLists::deleteNote() {
    World w(fixtureItems(Kind::annotations), folderTree());
    auto s = w.annotations();
    QCOMPARE(s->deleteText(QStringLiteral("i5")),
             QStringLiteral("Apakah Anda yakin ingin menghapus catatan untuk PASAL 5?"));
    // An earlier message is shown first so that the deletion message can be seen replacing it.
    w.messenger.showText(QStringLiteral("older"));
    // The note is deleted at once with no undo. The action label is empty, unlike the bookmark
    // deletion.
    s->deleteAnnotation(QStringLiteral("i5"));
    QCOMPARE(s->filteredCount(), 6);
    QVERIFY(!ids(s->filteredItems()).contains("i5"));
    QCOMPARE(w.messenger.text(), AnnotationsScreenState::deletedText());
    QCOMPARE(w.messenger.actionLabel(), QString());
    w.idle();
    const auto stored = w.env.stored(QStringLiteral("annotations"));
    // The stored annotations text must still exist and must not contain the quoted id.
    QVERIFY(stored && !stored->contains(QLatin1String("\"i5\"")));
}

void TestSavedLists::linkIsHandedOn() {
    World w(fixtureItems(Kind::annotations));
    QStringList links;
    auto s = w.annotations(&links);
    // The link text is handed on unchanged, even a plain word that is not a URL.
    s->openLink(QStringLiteral("kata"));
    QCOMPARE(links, QStringList{"kata"});
    // The first card is i7, the newest. Its date shows day(7) as day/month/year without zero
    // padding, and its badge shows the node number from itemJson.
    const QVariantMap card = s->rows()->cards().first();
    QCOMPARE(card.value("date").toString(), QStringLiteral("7/1/2024"));
    QCOMPARE(card.value("note").toString(), QStringLiteral("catatan i7"));
    QCOMPARE(card.value("badge").toString(), QStringLiteral("PASAL 7"));
}

// The moc include is needed because the Q_OBJECT class is defined in this .cpp file.
QTEST_MAIN(TestSavedLists)
#include "tst_saved_lists.moc"
