// The catalogue's state against the local service over HTTP: pages, search and chips with their
// query, overlapping answers, failures, the stored-copy marks, and the download with its activity
// entries, messages and session rule.
#include "library_test_env.h"
#include "screens/pustaka_screen/pustaka_screen.h"

#include <QtTest>

using namespace library_test;
using fake_service::Reply;

namespace {

// Wires a screen state to the environment's store, auth holder, HTTP client and messenger. The
// unique_ptr lets tests destroy the screen while requests are still running.
std::unique_ptr<PustakaScreenState> screenOn(Env& env) {
    auto s = std::make_unique<PustakaScreenState>(PustakaScreenState::Dependencies{
        env.db.get(), env.auth.get(), &env.client, &env.messenger});
    return s;
}

// Waits until no catalogue request runs.
bool settled(const PustakaScreenState& s) {
    // True once neither a first-page nor a next-page request is running; used under QTRY to wait
    // for answers.
    return !s.isLoading() && !s.isLoadingMore();
}

// Entry ids in list-model row order.
QStringList idsOf(const PustakaScreenState& s) {
    QStringList ids;
    for (const CatalogueEntry& e : s.catalogueEntries()->entries())
        ids << e.id();
    return ids;
}

// A catalogue of n regulations "r00".."r<n-1>", all of one year so the service lists them by
// title.
void fillCatalogue(Env& env, int n) {
    // Zero-padding to two digits keeps title order equal to number order. For example, i = 7 gives
    // "r07" / "Peraturan 07", which sorts before "r10". Values of n above 100 would give
    // three-digit names and break that.
    for (int i = 0; i < n; ++i)
        env.service.addRegulation(
            regulation(QStringLiteral("r%1").arg(i, 2, 10, QLatin1Char('0')),
                       QStringLiteral("Peraturan %1").arg(i, 2, 10, QLatin1Char('0'))));
}

// Scrolls to the end of the list (as the list's listener reports it).
void scrollToEnd(PustakaScreenState& s) {
    // With 1100 as the end, 1100 - 1000 = 100 pixels remain. That is inside the 200-pixel band
    // that scrollAsksOnlyNearTheEndAndWhenIdle pins down.
    s.onScroll(1000, 1100);
}

QString queryOf(const fake_service::Request& r) {
    // The raw query as sent, not decoded, so percent-escapes are compared exactly.
    return QString::fromLatin1(r.query);
}

} // namespace

class TestPustakaScreen : public QObject {
    Q_OBJECT
private slots:
    void startAsksForCategoriesAndTheFirstPage();
    void queryCarriesWhatWasTyped_data();
    void queryCarriesWhatWasTyped();
    void pagesUntilAShortOne_data();
    void pagesUntilAShortOne();
    void scrollAsksOnlyNearTheEndAndWhenIdle();
    void failedNextPageIsAskedForAgain();
    void olderSearchAnswerNeverReplacesANewerOne();
    void olderPageAnswerNeverExtendsANewerList();
    void failedFirstPage_data();
    void failedFirstPage();
    void categories_data();
    void categories();
    void searchToggleAndChips();
    void storedAndOutOfDateMarks();
    void downloadStoresAndLogs();
    void downloadShowsItsProgressInTheRow();
    void downloadSendsTheTokenWhenSignedIn();
    void refusedDownload_data();
    void refusedDownload();
    void downloadThatIsNotARegulation_data();
    void downloadThatIsNotARegulation();
    void downloadWithoutAnAnswer();
    void downloadOfAnIdThatCannotBeAPath();
    void sessionEndedElsewhere();
    void downloadRunsOnAfterTheScreenCloses();
    void answersAfterTheScreenClosedAreDropped();
};

// The default service holds six regulations. One page of 20 takes them all, so hasMore is false.
// Not signed in, the page request carries no Authorization header. Categories come on their own
// request, hence the QTRY.
void TestPustakaScreen::startAsksForCategoriesAndTheFirstPage() {
    Env env;
    auto s = screenOn(env);
    // Before start the chips are the built-in defaults.
    QCOMPARE(s->categories(), catalogue::defaultCategories());
    s->start();
    QVERIFY(s->isLoading());
    QTRY_VERIFY(settled(*s));
    const auto pages = env.service.requests("GET", QStringLiteral("/regulations"));
    QCOMPARE(pages.size(), 1);
    QCOMPARE(queryOf(pages[0]), QStringLiteral("page=1&limit=20"));
    QVERIFY(!pages[0].hasHeader("Authorization"));
    QCOMPARE(idsOf(*s), (QStringList{"perpres-2025-012", "perda-2024-007", "pp-upah-minimum-flat",
                                     "uu-contoh-1-2024", "uu-2023-014", "pp-contoh-9-2020"}));
    QVERIFY(!s->hasMore());
    // "All", then the service's types in its order.
    QTRY_COMPARE(s->categories().size(), 5);
    QCOMPARE(s->categories().first(), QStringLiteral("All"));
    // Only the set of types after "All" is checked, so they are sorted first.
    QStringList types = s->categories().mid(1);
    types.sort();
    QCOMPARE(types, (QStringList{"Peraturan Daerah", "Peraturan Pemerintah", "Peraturan Presiden",
                                 "Undang-Undang"}));
    QCOMPARE(env.service.requests("GET", QStringLiteral("/regulations/categories")).size(), 1);
}

// Reserved characters in the search are percent-encoded: space %20, '+' %2B, '&' %26, '=' %3D, and
// '%' itself %25, so "%41" reaches the service as literal text. "All" adds no jenis_peraturan, and
// search comes before jenis_peraturan.
void TestPustakaScreen::queryCarriesWhatWasTyped_data() {
    QTest::addColumn<QString>("search");
    QTest::addColumn<QString>("jenis");
    QTest::addColumn<QString>("query");
    QTest::newRow("search") << "perpustakaan desa"
                            << "All"
                            << "page=1&limit=20&search=perpustakaan%20desa";
    QTest::newRow("plus, ampersand, equals") << "C++ & a=b"
                                             << "All"
                                             << "page=1&limit=20&search=C%2B%2B%20%26%20a%3Db";
    QTest::newRow("percent") << "100%41"
                             << "All"
                             << "page=1&limit=20&search=100%2541";
    QTest::newRow("type") << ""
                          << "Peraturan Pemerintah"
                          << "page=1&limit=20&jenis_peraturan=Peraturan%20Pemerintah";
    QTest::newRow("both") << "desa"
                          << "Undang-Undang"
                          << "page=1&limit=20&search=desa&jenis_peraturan=Undang-Undang";
}

// selectJenis and setSearchQuery each start a reload, so only the last request is checked. With an
// empty search no search parameter is sent, and value_or turns its absence into the empty text.
void TestPustakaScreen::queryCarriesWhatWasTyped() {
    QFETCH(QString, search);
    QFETCH(QString, jenis);
    QFETCH(QString, query);
    Env env;
    auto s = screenOn(env);
    s->selectJenis(jenis);
    if (!search.isEmpty())
        s->setSearchQuery(search);
    QTRY_VERIFY(settled(*s));
    const auto pages = env.service.requests("GET", QStringLiteral("/regulations"));
    QCOMPARE(queryOf(pages.last()), query);
    // The service reads back exactly what was typed.
    QCOMPARE(pages.last().queryValue(QStringLiteral("search")).value_or(QString()), search);
    if (jenis != QLatin1String("All"))
        QCOMPARE(pages.last().queryValue(QStringLiteral("jenis_peraturan")), jenis);
}

// A next page is asked for only while the last page was full (20). 45 gives pages of 20, 20, 5. 40
// needs an empty third page to stop. 20 needs an empty second page. Every count is cumulative.
void TestPustakaScreen::pagesUntilAShortOne_data() {
    QTest::addColumn<int>("total");
    QTest::addColumn<QList<int>>("counts");
    QTest::newRow("45: 20, 40, 45") << 45 << QList<int>{20, 40, 45};
    QTest::newRow("40: the third page is empty") << 40 << QList<int>{20, 40, 40};
    QTest::newRow("exactly 20 keeps asking once more") << 20 << QList<int>{20, 20};
}

// currentPage rises to the asked-for page as soon as the scroll starts the request, before its
// answer.
void TestPustakaScreen::pagesUntilAShortOne() {
    QFETCH(int, total);
    QFETCH(QList<int>, counts);
    Env env(Options{false});
    fillCatalogue(env, total);
    auto s = screenOn(env);
    s->start();
    QTRY_VERIFY(settled(*s));
    QCOMPARE(s->catalogueEntries()->count(), counts[0]);
    for (int i = 1; i < counts.size(); ++i) {
        QVERIFY(s->hasMore());
        scrollToEnd(*s);
        QVERIFY(s->isLoadingMore());
        QCOMPARE(s->currentPage(), i + 1);
        QTRY_VERIFY(settled(*s));
        QCOMPARE(s->catalogueEntries()->count(), counts[i]);
    }
    // After a short page hasMore is false, and a scroll at the end sends nothing. The request
    // count therefore equals the number of pages in counts.
    QVERIFY(!s->hasMore());
    scrollToEnd(*s);
    QVERIFY(!s->isLoadingMore());
    QCOMPARE(env.service.requests("GET", QStringLiteral("/regulations")).size(), counts.size());
    // In the service's order, no entry twice.
    QStringList expected;
    for (int i = 0; i < total; ++i)
        expected << QStringLiteral("r%1").arg(i, 2, 10, QLatin1Char('0'));
    QCOMPARE(idsOf(*s), expected);
}

// 30 regulations: a first page of 20, then one next page of 10.
void TestPustakaScreen::scrollAsksOnlyNearTheEndAndWhenIdle() {
    Env env(Options{false});
    fillCatalogue(env, 30);
    auto s = screenOn(env);
    // Before the screen has started, a scroll asks for nothing.
    s->onScroll(0, 0);
    QVERIFY(!s->isLoadingMore());
    QCOMPARE(s->currentPage(), 1);
    s->start();
    // While the first page runs, the end of the list asks for nothing.
    scrollToEnd(*s);
    QVERIFY(!s->isLoadingMore());
    QTRY_VERIFY(settled(*s));
    s->onScroll(799, 1000); // 201 pixels before the end
    QVERIFY(!s->isLoadingMore());
    // 1000 - 800 = 200 pixels left asks, where 201 did not, so the rule is "at most 200 from the
    // end".
    s->onScroll(800, 1000);
    QVERIFY(s->isLoadingMore());
    // A second scroll while the next page runs asks for nothing more.
    s->onScroll(1000, 1000);
    QTRY_VERIFY(settled(*s));
    // Three scrolls reached the end, yet only the first page and one next page were requested.
    QCOMPARE(env.service.requests("GET", QStringLiteral("/regulations")).size(), 2);
    QCOMPARE(s->catalogueEntries()->count(), 30);
}

// A failed page 2 leaves the list at 20, currentPage back at 1 and hasMore true. The next scroll
// therefore asks for page 2 again, and that success moves currentPage to 2.
void TestPustakaScreen::failedNextPageIsAskedForAgain() {
    Env env(Options{false});
    fillCatalogue(env, 30);
    auto s = screenOn(env);
    s->start();
    QTRY_VERIFY(settled(*s));
    // once() limits the 500 to the next /regulations request; later ones get the normal answer.
    env.service.script("GET", QStringLiteral("/regulations"),
                       Reply::answer(500, R"({"success":false})").once());
    scrollToEnd(*s);
    QTRY_VERIFY(settled(*s));
    QCOMPARE(s->catalogueEntries()->count(), 20);
    QCOMPARE(s->currentPage(), 1);
    QVERIFY(s->hasMore());
    scrollToEnd(*s);
    QTRY_VERIFY(settled(*s));
    const auto pages = env.service.requests("GET", QStringLiteral("/regulations"));
    QCOMPARE(pages.size(), 3);
    QCOMPARE(pages[1].queryValue(QStringLiteral("page")), QStringLiteral("2"));
    QCOMPARE(pages[2].queryValue(QStringLiteral("page")), QStringLiteral("2"));
    QCOMPARE(s->catalogueEntries()->count(), 30);
    QCOMPARE(s->currentPage(), 2);
}

void TestPustakaScreen::olderSearchAnswerNeverReplacesANewerOne() {
    Env env;
    auto s = screenOn(env);
    // The first page (all four) comes slowly; the search typed meanwhile comes at once.
    env.service.script("GET", QStringLiteral("/regulations"), Reply::delayed(600ms).once());
    s->start();
    s->setSearchQuery(QStringLiteral("Perpustakaan"));
    // Waiting for both requests first keeps settled from being checked between the first and the
    // search request.
    QTRY_VERIFY(env.service.waitForRequests("GET", QStringLiteral("/regulations"), 2));
    QTRY_VERIFY(settled(*s));
    const QStringList searched = {"uu-contoh-1-2024", "pp-contoh-9-2020"};
    QCOMPARE(idsOf(*s), searched);
    // The slow answer arrives and is dropped.
    QTRY_VERIFY(!test_support::hasCallsUnderWay(env.client));
    QCOMPARE(idsOf(*s), searched);
    QVERIFY(settled(*s));
}

// Page 2 is delayed, and while it runs a chip change starts a new first page. The late page-2
// answer must neither append to the new list nor change currentPage or hasMore.
void TestPustakaScreen::olderPageAnswerNeverExtendsANewerList() {
    Env env(Options{false});
    fillCatalogue(env, 30);
    env.service.addRegulation(regulation(QStringLiteral("perda-1"), QStringLiteral("Perda Satu"),
                                         QStringLiteral("Perda")));
    auto s = screenOn(env);
    s->start();
    QTRY_VERIFY(settled(*s));
    env.service.script("GET", QStringLiteral("/regulations"), Reply::delayed(600ms).once());
    scrollToEnd(*s);
    s->selectJenis(QStringLiteral("Perda"));
    QTRY_VERIFY(settled(*s));
    QCOMPARE(idsOf(*s), QStringList{"perda-1"});
    QTRY_VERIFY(!test_support::hasCallsUnderWay(env.client));
    QCOMPARE(idsOf(*s), QStringList{"perda-1"});
    QCOMPARE(s->currentPage(), 1);
    QVERIFY(!s->hasMore());
}

void TestPustakaScreen::failedFirstPage_data() {
    QTest::addColumn<int>("kind"); // 0 answer, 1 no answer (closed), 2 malformed
    QTest::addColumn<int>("status");
    QTest::addColumn<QByteArray>("body");
    QTest::addColumn<QString>("line"); // empty: none
    QTest::addColumn<bool>("unreachable");
    QTest::newRow("server error") << 0 << 500 << QByteArray(R"({"success":false})") << "" << false;
    // A refused answer (success false) and a 500 log nothing. A body that is not JSON, a
    // non-boolean success or a missing data each log one line. Only a closed connection marks the
    // service unreachable.
    QTest::newRow("refused") << 0 << 200 << QByteArray(R"({"success":false,"message":"x"})") << ""
                             << false;
    QTest::newRow("not JSON")
        << 2 << 200 << QByteArray()
        << "Failed fetching regulations: the server's answer is not valid JSON" << false;
    QTest::newRow("success as text") << 0 << 200 << QByteArray(R"({"success":"yes"})")
                                     << "Failed fetching regulations: the server's answer has no "
                                        "boolean \"success\""
                                     << false;
    QTest::newRow("no data") << 0 << 200 << QByteArray(R"({"success":true})")
                             << "Failed fetching regulations: the server's answer has no \"data\""
                             << false;
    QTest::newRow("connection closed")
        << 1 << 0 << QByteArray() << "Failed fetching regulations: " << true;
}

// After the failure, scripts are cleared so retry gets the normal six. retry clears the
// unreachable mark at once, before its answer. When the first failure set it, reachabilityChanged
// fires twice, on and off; otherwise it never fires.
void TestPustakaScreen::failedFirstPage() {
    QFETCH(int, kind);
    QFETCH(int, status);
    QFETCH(QByteArray, body);
    QFETCH(QString, line);
    QFETCH(bool, unreachable);
    Env env;
    env.service.script("GET", QStringLiteral("/regulations"),
                       kind == 0   ? Reply::answer(status, body)
                       : kind == 1 ? Reply::closeConnection()
                                   : Reply::malformedJson());
    test_support::LogCapture log;
    auto s = screenOn(env);
    QSignalSpy reachability(s.get(), &PustakaScreenState::reachabilityChanged);
    s->start();
    QTRY_VERIFY(settled(*s));
    QCOMPARE(s->catalogueEntries()->count(), 0);
    QCOMPARE(s->isUnreachable(), unreachable);
    // "Coba Lagi" asks again; the answer that comes now fills the list.
    env.service.clearScripts();
    s->retry();
    QVERIFY(!s->isUnreachable());
    QTRY_VERIFY(settled(*s));
    QCOMPARE(s->catalogueEntries()->count(), 6);
    QVERIFY(!s->isUnreachable());
    QCOMPARE(reachability.size(), unreachable ? 2 : 0);
    QStringList lines;
    for (const QString& l : log.lines())
        if (l.startsWith(QLatin1String("Failed fetching regulations: ")))
            lines << l;
    if (line.isEmpty()) {
        QVERIFY(lines.isEmpty());
    } else {
        QCOMPARE(lines.size(), 1);
        // startsWith because the logged line may carry more detail after the expected text.
        QVERIFY2(lines[0].startsWith(line), qPrintable(lines[0]));
    }
}

void TestPustakaScreen::categories_data() {
    QTest::addColumn<int>("status");
    QTest::addColumn<QByteArray>("body");
    QTest::addColumn<QStringList>("chips");
    QTest::addColumn<bool>("line");
    const QStringList defaults = catalogue::defaultCategories();
    // A successful answer is used as sent. "All" is put first even when the data holds it too,
    // blanks around names are kept, and the number 7 becomes "7". Any failure keeps the defaults,
    // and only the non-JSON answer logs.
    QTest::newRow("as sent, with All twice")
        << 200 << QByteArray(R"({"success":true,"data":[" Perda ","All","Perda",7]})")
        << QStringList{"All", " Perda ", "All", "Perda", "7"} << false;
    QTest::newRow("refused") << 200 << QByteArray(R"({"success":false,"data":["X"]})") << defaults
                             << false;
    QTest::newRow("server error") << 500 << QByteArray("oops") << defaults << false;
    QTest::newRow("not JSON") << 200 << QByteArray("oops") << defaults << true;
}

void TestPustakaScreen::categories() {
    QFETCH(int, status);
    QFETCH(QByteArray, body);
    QFETCH(QStringList, chips);
    QFETCH(bool, line);
    Env env;
    env.service.script("GET", QStringLiteral("/regulations/categories"),
                       Reply::answer(status, body));
    test_support::LogCapture log;
    auto s = screenOn(env);
    // Selecting a chip before the fetch shows that fetchCategories keeps the selection, even one
    // missing from the new chips.
    s->selectJenis(QStringLiteral("Peraturan Menteri"));
    QTRY_VERIFY(settled(*s));
    // The fetch is awaited directly so the chips are compared after the categories answer has been
    // applied.
    QCoro::waitFor(s->fetchCategories());
    QCOMPARE(s->categories(), chips);
    QCOMPARE(s->selectedJenis(), QStringLiteral("Peraturan Menteri"));
    QCOMPARE(log.contains(QStringLiteral("Failed to fetch categories from CMS: the server's answer "
                                         "is not valid JSON")),
             line);
}

// Request counts step by step. Opening search asks nothing (1). "D" and "De" each ask (3). Closing
// search clears the query and reloads without it (4). Selecting the already selected chip reloads
// again (5).
void TestPustakaScreen::searchToggleAndChips() {
    Env env;
    auto s = screenOn(env);
    s->start();
    QTRY_VERIFY(settled(*s));
    const auto count = [&] {
        return env.service.requests("GET", QStringLiteral("/regulations")).size();
    };
    s->toggleSearch();
    QVERIFY(s->isSearching());
    QCOMPARE(count(), 1);
    s->setSearchQuery(QStringLiteral("D"));
    s->setSearchQuery(QStringLiteral("De"));
    QTRY_VERIFY(settled(*s));
    QCOMPARE(count(), 3);
    s->toggleSearch();
    QVERIFY(!s->isSearching());
    QCOMPARE(s->searchQuery(), QString());
    QTRY_VERIFY(settled(*s));
    QCOMPARE(count(), 4);
    QCOMPARE(queryOf(env.service.requests("GET", QStringLiteral("/regulations")).last()),
             QStringLiteral("page=1&limit=20"));
    // The selected chip again reloads the first page.
    s->selectJenis(QStringLiteral("All"));
    QTRY_VERIFY(settled(*s));
    QCOMPARE(count(), 5);
    QCOMPARE(s->catalogueEntries()->count(), 6);
}

void TestPustakaScreen::storedAndOutOfDateMarks() {
    Env env(Options{false});
    // Years fall from 2024 to 2021 so the service order is fixed. Stored times are compared as
    // instants: 2025-01-01 is older than the service's time, so "newer" is marked for update.
    // 16:30+07:00 equals 09:30Z, so "same" is not. The undated stored copy gets no update mark,
    // and "remote" is not stored.
    env.service.addRegulation(regulation("newer", "Newer", "Undang-Undang", "2024", "x",
                                         QStringLiteral("2025-02-03T09:30:00.000Z")));
    env.service.addRegulation(regulation("same", "Same", "Undang-Undang", "2023", "x",
                                         QStringLiteral("2025-02-03T09:30:00.000Z")));
    env.service.addRegulation(regulation("undated", "Undated", "Undang-Undang", "2022", "x",
                                         QStringLiteral("2025-02-03T09:30:00.000Z")));
    env.service.addRegulation(regulation("remote", "Remote", "Undang-Undang", "2021"));
    env.storeRegulation(regulation("newer", "Newer", "Undang-Undang", "2024", "x",
                                   QStringLiteral("2025-01-01T00:00:00Z")));
    env.storeRegulation(regulation("same", "Same", "Undang-Undang", "2023", "x",
                                   QStringLiteral("2025-02-03T16:30:00+07:00")));
    env.storeRegulation(regulation("undated", "Undated"));
    auto s = screenOn(env);
    s->start();
    QTRY_VERIFY(settled(*s));
    CatalogueListModel* m = s->catalogueEntries();
    QCOMPARE(idsOf(*s), (QStringList{"newer", "same", "undated", "remote"}));
    const auto role = [&](int row, int r) {
        return m->data(m->index(row), r).toBool();
    };
    QCOMPARE(role(0, CatalogueListModel::DownloadedRole), true);
    QCOMPARE(role(0, CatalogueListModel::UpdateAvailableRole), true);
    QCOMPARE(role(1, CatalogueListModel::DownloadedRole), true);
    QCOMPARE(role(1, CatalogueListModel::UpdateAvailableRole), false);
    QCOMPARE(role(2, CatalogueListModel::UpdateAvailableRole), false);
    QCOMPARE(role(3, CatalogueListModel::DownloadedRole), false);

    // A download turns the row into the stored mark as soon as the store has reloaded.
    QSignalSpy marks(m, &QAbstractItemModel::dataChanged);
    // Row 3 is "remote"; its stored mark appears through a dataChanged once the store has
    // reloaded.
    s->downloadRegulation(3);
    QTRY_VERIFY(role(3, CatalogueListModel::DownloadedRole));
    QVERIFY(marks.size() >= 1);
}

// In the default catalogue row 4 is uu-2023-014. Not signed in, the download sends no token. The
// first message is the busy one, the second is in the success colour. DOWNLOAD_SUCCESS details
// carry the id and the service's title.
void TestPustakaScreen::downloadStoresAndLogs() {
    Env env;
    MessageRecord messages(&env.messenger);
    auto s = screenOn(env);
    s->start();
    QTRY_VERIFY(settled(*s));
    QCOMPARE(idsOf(*s).indexOf(QStringLiteral("uu-2023-014")), 4);
    s->downloadRegulation(4);
    QTRY_VERIFY(env.db->isDownloaded(QStringLiteral("uu-2023-014")));
    QTRY_COMPARE(messages.texts(),
                 (QStringList{"Mengunduh regulasi...", "Berhasil diunduh untuk dibaca offline!"}));
    QVERIFY(messages.shown()[0].busy);
    QCOMPARE(messages.shown()[1].color, Messenger::successColor());
    const auto requests = env.service.requests("GET", QStringLiteral("/regulations/uu-2023-014"));
    QCOMPARE(requests.size(), 1);
    QVERIFY(!requests[0].hasHeader("Authorization"));
    QTRY_COMPARE(env.loggedActions(), (QStringList{"DOWNLOAD_START", "DOWNLOAD_SUCCESS"}));
    const boost::json::object details = env.loggedDetails(QStringLiteral("DOWNLOAD_SUCCESS"))[0];
    QCOMPARE(json_text::serialize(details),
             QStringLiteral(R"({"regulationId":"uu-2023-014","title":"Undang-Undang Republik )"
                            R"(Indonesia Nomor 14 Tahun 2023 tentang Kearsipan Digital"})"));
    // The stored file holds the service's object: it reads back as the regulation.
    QCOMPARE(env.db->laws().size(), 1);
    QCOMPARE(env.db->laws()[0].subTitle, QStringLiteral("TENTANG KEARSIPAN DIGITAL"));
}

// While a download of known size runs, its row (only its row) shows how far it is; afterwards
// no row shows progress.
void TestPustakaScreen::downloadShowsItsProgressInTheRow() {
    Env env;
    const QString path = QStringLiteral("/regulations/uu-2023-014");
    // Fetches the whole answer once through the client so it can be replayed slowly for the
    // download.
    const service::Response whole = QCoro::waitFor(env.client.get(path));
    QCOMPARE(whole.status, 200);
    // About two seconds on the wire, several pieces a second.
    env.service.script("GET", path,
                       Reply::trickle(200, whole.body, int(whole.body.size() / 2) + 1));
    auto s = screenOn(env);
    s->start();
    QTRY_VERIFY(settled(*s));
    CatalogueListModel* m = s->catalogueEntries();
    const int row = int(idsOf(*s).indexOf(QStringLiteral("uu-2023-014")));
    // -1 means the row shows no progress.
    QCOMPARE(m->data(m->index(row), CatalogueListModel::DownloadPercentRole).toInt(), -1);
    QList<int> shown;
    // Every progress change must touch only the downloading row; each shown percentage is
    // collected.
    connect(m, &QAbstractItemModel::dataChanged, this,
            [&](const QModelIndex& from, const QModelIndex& to, const QList<int>& roles) {
                if (!roles.contains(CatalogueListModel::DownloadPercentRole))
                    return;
                QCOMPARE(from.row(), row);
                QCOMPARE(to.row(), row);
                shown << m->data(from, CatalogueListModel::DownloadPercentRole).toInt();
            });
    s->downloadRegulation(row);
    QTRY_VERIFY_WITH_TIMEOUT(env.db->isDownloaded(QStringLiteral("uu-2023-014")), 10000);
    // At least four updates. The last one clears the row to -1. The ones before lie in 0..100,
    // rise strictly, and start below 100, so progress was seen before completion.
    QVERIFY2(shown.size() >= 4, qPrintable(QString::number(shown.size())));
    QCOMPARE(shown.last(), -1);
    for (qsizetype i = 0; i + 1 < shown.size(); ++i) {
        QVERIFY(shown[i] >= 0 && shown[i] <= 100);
        if (i > 0)
            QVERIFY(shown[i] > shown[i - 1]);
    }
    QVERIFY(shown.first() < 100);
    // Once finished, no row shows progress.
    for (int other = 0; other < m->rowCount(); ++other)
        QCOMPARE(m->data(m->index(other), CatalogueListModel::DownloadPercentRole).toInt(), -1);
}

void TestPustakaScreen::downloadSendsTheTokenWhenSignedIn() {
    Env env;
    env.signIn();
    auto s = screenOn(env);
    s->start();
    QTRY_VERIFY(settled(*s));
    s->downloadRegulation(0);
    QTRY_VERIFY(env.db->isDownloaded(QStringLiteral("perpres-2025-012")));
    const auto requests =
        env.service.requests("GET", QStringLiteral("/regulations/perpres-2025-012"));
    QCOMPARE(requests.size(), 1);
    // Signed in, the download carries "Bearer " followed by the token's UTF-8 bytes.
    QCOMPARE(requests[0].header("Authorization"), "Bearer " + env.auth->token()->toUtf8());
}

void TestPustakaScreen::refusedDownload_data() {
    QTest::addColumn<int>("status");
    QTest::addColumn<QByteArray>("body");
    QTest::addColumn<QString>("message");
    // The service's message is shown when it sends one, otherwise "Gagal mengunduh". A 200 with
    // success false is refused, and so is success true with status 202, so both a 200 status and
    // success true are required.
    QTest::newRow("not found") << 404
                               << QByteArray(
                                      R"({"success":false,"message":"Peraturan tidak ditemukan"})")
                               << "Peraturan tidak ditemukan";
    QTest::newRow("200 with success false")
        << 200 << QByteArray(R"({"success":false,"message":"Kuota unduhan habis"})")
        << "Kuota unduhan habis";
    QTest::newRow("no message") << 403 << QByteArray(R"({"success":false})") << "Gagal mengunduh";
    QTest::newRow("success true but not 200")
        << 202 << QByteArray(R"({"success":true,"data":{}})") << "Gagal mengunduh";
}

// The download is started from an entry directly, without loading the list. The DOWNLOAD_ERROR
// details repeat the shown message under "error".
void TestPustakaScreen::refusedDownload() {
    QFETCH(int, status);
    QFETCH(QByteArray, body);
    QFETCH(QString, message);
    Env env;
    env.storeRegulation(regulation(QStringLiteral("uu-2023-014"), QStringLiteral("Salinan lama")));
    MessageRecord messages(&env.messenger);
    auto s = screenOn(env);
    env.service.script("GET", QStringLiteral("/regulations/uu-2023-014"),
                       Reply::answer(status, body));
    s->downloadRegulation(
        CatalogueEntry(boost::json::object{{"id", "uu-2023-014"}, {"title", "UU 14"}}));
    QTRY_COMPARE(messages.texts(), (QStringList{"Mengunduh regulasi...", message}));
    QCOMPARE(messages.shown()[1].color, Messenger::failureColor());
    QTRY_COMPARE(env.loggedActions(), (QStringList{"DOWNLOAD_START", "DOWNLOAD_ERROR"}));
    QCOMPARE(json_text::serialize(env.loggedDetails(QStringLiteral("DOWNLOAD_ERROR"))[0]),
             QStringLiteral(R"({"regulationId":"uu-2023-014","title":"UU 14","error":")") +
                 message + QStringLiteral("\"}"));
    // The earlier stored copy stays as it was.
    QCOMPARE(env.db->laws().size(), 1);
    QCOMPARE(env.db->laws()[0].title, QStringLiteral("Salinan lama"));
}

void TestPustakaScreen::downloadThatIsNotARegulation_data() {
    QTest::addColumn<QByteArray>("body");
    QTest::addColumn<QString>("error");
    // data that is a text, a list, null or missing gives one error. An object that does not read
    // as a regulation gives another. Both are matched by prefix.
    QTest::newRow("data a text") << QByteArray(R"({"success":true,"data":"uu-2023-014"})")
                                 << "data peraturan dari server tidak valid";
    QTest::newRow("data a list") << QByteArray(R"({"success":true,"data":[]})")
                                 << "data peraturan dari server tidak valid";
    QTest::newRow("data null") << QByteArray(R"({"success":true,"data":null})")
                               << "data peraturan dari server tidak valid";
    QTest::newRow("no data") << QByteArray(R"({"success":true})")
                             << "data peraturan dari server tidak valid";
    QTest::newRow("an object that is no regulation")
        << QByteArray(R"({"success":true,"data":{"id":"uu-2023-014","nodes_flat":5}})")
        << "data peraturan tidak valid";
}

// A download whose "data" is not a regulation is a failed download: its message and
// "DOWNLOAD_ERROR", never the success message; the earlier stored copy stays.
void TestPustakaScreen::downloadThatIsNotARegulation() {
    QFETCH(QByteArray, body);
    QFETCH(QString, error);
    Env env;
    env.storeRegulation(regulation(QStringLiteral("uu-2023-014"), QStringLiteral("Salinan lama")));
    MessageRecord messages(&env.messenger);
    auto s = screenOn(env);
    env.service.script("GET", QStringLiteral("/regulations/uu-2023-014"), Reply::answer(200, body));
    s->downloadRegulation(
        CatalogueEntry(boost::json::object{{"id", "uu-2023-014"}, {"title", "UU 14"}}));
    QTRY_COMPARE(messages.shown().size(), 2);
    QVERIFY2(messages.texts()[1].startsWith(QStringLiteral("Download gagal: ") + error),
             qPrintable(messages.texts()[1]));
    QCOMPARE(messages.shown()[1].color, Messenger::failureColor());
    QTRY_COMPARE(env.loggedActions(), (QStringList{"DOWNLOAD_START", "DOWNLOAD_ERROR"}));
    const boost::json::object details = env.loggedDetails(QStringLiteral("DOWNLOAD_ERROR"))[0];
    QVERIFY(json_text::toQString(details.at("error").as_string()).startsWith(error));
    // downloadedText is the success message, which must never appear.
    QVERIFY(!messages.texts().contains(PustakaScreenState::downloadedText()));
    QCOMPARE(env.db->laws().size(), 1);
    QCOMPARE(env.db->laws()[0].title, QStringLiteral("Salinan lama"));
}

// First a body that is not JSON, then a closed connection; both end as failed downloads and
// nothing is stored.
void TestPustakaScreen::downloadWithoutAnAnswer() {
    Env env;
    MessageRecord messages(&env.messenger);
    auto s = screenOn(env);
    env.service.script("GET", QStringLiteral("/regulations/uu-2023-014"), Reply::malformedJson());
    s->downloadRegulation(
        CatalogueEntry(boost::json::object{{"id", "uu-2023-014"}, {"title", "UU 14"}}));
    QTRY_COMPARE(messages.texts(),
                 (QStringList{"Mengunduh regulasi...",
                              "Download gagal: jawaban server tidak dapat dibaca"}));
    env.service.script("GET", QStringLiteral("/regulations/uu-2023-014"), Reply::closeConnection());
    s->downloadRegulation(
        CatalogueEntry(boost::json::object{{"id", "uu-2023-014"}, {"title", "UU 14"}}));
    // The second download's first message waits behind the first one's failure, which the
    // second failure then replaces.
    QTRY_COMPARE(messages.shown().size(), 3);
    QVERIFY(messages.texts()[2].startsWith(QLatin1String("Download gagal: ")));
    QTRY_COMPARE(env.loggedActions(), (QStringList{"DOWNLOAD_START", "DOWNLOAD_ERROR",
                                                   "DOWNLOAD_START", "DOWNLOAD_ERROR"}));
    QVERIFY(env.db->laws().isEmpty());
}

// An id of ".." is refused before any request is sent, yet DOWNLOAD_START and DOWNLOAD_ERROR are
// both still logged.
void TestPustakaScreen::downloadOfAnIdThatCannotBeAPath() {
    Env env;
    MessageRecord messages(&env.messenger);
    auto s = screenOn(env);
    s->downloadRegulation(CatalogueEntry(boost::json::object{{"id", ".."}, {"title", "Naik"}}));
    QTRY_COMPARE(messages.texts(), (QStringList{"Mengunduh regulasi...",
                                                "Download gagal: ID peraturan tidak valid"}));
    QTRY_COMPARE(env.loggedActions(), (QStringList{"DOWNLOAD_START", "DOWNLOAD_ERROR"}));
    QCOMPARE(env.service.requests("GET", QStringLiteral("*")).size(), 0);
}

// The service ends this session by a sign-in elsewhere. The download's answer then signs the
// holder out and shows the session message instead of a download error. No DOWNLOAD_ERROR is
// logged and nothing is stored.
void TestPustakaScreen::sessionEndedElsewhere() {
    Env env;
    env.signIn();
    env.service.signInElsewhere(kUser, kPassword);
    MessageRecord messages(&env.messenger);
    auto s = screenOn(env);
    s->downloadRegulation(
        CatalogueEntry(boost::json::object{{"id", "uu-2023-014"}, {"title", "UU 14"}}));
    // Queued behind the download's message, which keeps its 4 seconds.
    QTRY_COMPARE_WITH_TIMEOUT(messages.shown().size(), 2, 8000);
    QCOMPARE(messages.texts(),
             (QStringList{"Mengunduh regulasi...",
                          "Sesi Anda telah berakhir karena login di perangkat lain."}));
    QVERIFY(!env.auth->isSignedIn());
    // Gives a late DOWNLOAD_ERROR time to appear before checking that none was logged.
    spin(300);
    QVERIFY(!env.loggedActions().contains(QStringLiteral("DOWNLOAD_ERROR")));
    QVERIFY(env.db->laws().isEmpty());
}

// The screen is destroyed while the delayed download runs. The store and the log still finish, but
// no success message is shown once the screen is gone.
void TestPustakaScreen::downloadRunsOnAfterTheScreenCloses() {
    Env env;
    MessageRecord messages(&env.messenger);
    auto s = screenOn(env);
    env.service.script("GET", QStringLiteral("/regulations/uu-2023-014"), Reply::delayed(300ms));
    s->downloadRegulation(
        CatalogueEntry(boost::json::object{{"id", "uu-2023-014"}, {"title", "UU 14"}}));
    s.reset();
    QTRY_VERIFY(env.db->isDownloaded(QStringLiteral("uu-2023-014")));
    QTRY_COMPARE(env.loggedActions(), (QStringList{"DOWNLOAD_START", "DOWNLOAD_SUCCESS"}));
    // Gives a late success message time to appear before checking for it.
    spin(100);
    QCOMPARE(messages.texts(), QStringList{"Mengunduh regulasi..."});
}

void TestPustakaScreen::answersAfterTheScreenClosedAreDropped() {
    Env env;
    // Every request is delayed 200 ms so both answers arrive after the screen is destroyed.
    env.service.script("*", QStringLiteral("*"), Reply::delayed(200ms));
    MessageRecord messages(&env.messenger);
    test_support::LogCapture log;
    auto s = screenOn(env);
    s->start();
    s.reset();
    // Confirms the first-page request really reached the service before the screen's destruction
    // is judged.
    QVERIFY(env.service.waitForRequests("GET", QStringLiteral("/regulations"), 1));
    // Both answers come to a screen that is gone, and change nothing.
    QTRY_VERIFY(!test_support::hasCallsUnderWay(env.client));
    QVERIFY(messages.shown().isEmpty());
    QVERIFY(log.lines().isEmpty());
    QVERIFY(env.db->laws().isEmpty());
    QVERIFY(!env.db->errorMessage());
}

QTEST_MAIN(TestPustakaScreen)
#include "tst_pustaka_screen.moc"
