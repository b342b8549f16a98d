// The home screen's state against the local service and a real regulation store: the category
// chips, the search over the stored regulations, the empty states, the storage reset, the portal
// link and the request-notice checks.
#include "library_test_env.h"
#include "navigator.h"
#include "providers/request_notice_dialogs.h"
#include "screens/home_screen/home_screen.h"

#include <QDesktopServices>
#include <QtTest>

using namespace library_test;
using fake_service::Reply;

namespace {

// Builds a screen state without a navigator, using default timing unless a test passes its own,
// and does not start it; each test calls start or the fetch itself.
std::unique_ptr<HomeScreenState> screenOn(Env& env, HomeTiming timing = HomeTiming()) {
    return std::make_unique<HomeScreenState>(
        HomeScreenState::Dependencies{env.db.get(), env.auth.get(), &env.client, &env.messenger},
        timing);
}

// Ids in the filtered model's row order, which the tests compare against store order.
QStringList listedIds(const HomeScreenState& s) {
    QStringList ids;
    for (int r = 0; r < s.filteredLaws()->count(); ++r)
        ids << s.filteredLaws()->lawAt(r).id;
    return ids;
}

// Three stored regulations: two of one type (one with a blank-padded type), one of another.
void storeThree(Env& env) {
    env.storeRegulation(regulation(QStringLiteral("uu-a"), QStringLiteral("Arsip Nasional"),
                                   QStringLiteral("Undang-Undang"), QStringLiteral("2020"),
                                   QStringLiteral("Setiap lembaga wajib menyimpan <i>arsip</i>.")));
    env.storeRegulation(regulation(QStringLiteral("pp-b"), QStringLiteral("Bea Meterai"),
                                   QStringLiteral("Peraturan Pemerintah"), QStringLiteral("2021"),
                                   QStringLiteral("Tarif meterai sepuluh ribu rupiah.")));
    // The blank-padded type is not trimmed, so it becomes a chip and a category of its own beside
    // "Undang-Undang".
    env.storeRegulation(regulation(QStringLiteral("uu-c"), QStringLiteral("Cagar Budaya"),
                                   QStringLiteral(" Undang-Undang "), QStringLiteral("2022"),
                                   QStringLiteral("Situs cagar budaya dilindungi.")));
}

// Once registered for https, receives each opened address so the portal test can see it without
// the system opener.
class UrlReceiver : public QObject {
    Q_OBJECT
public:
    QList<QUrl> opened;
public slots:
    void open(const QUrl& url) { opened << url; }
};

} // namespace

// Each test builds its own Env with a real regulation store, so stored laws, storage paths and
// scripted replies never carry over.
class TestHomeScreen : public QObject {
    Q_OBJECT
private slots:
    void categoriesComeFromTheServiceAndTheStore();
    void failedCategoryList_data();
    void failedCategoryList();
    void searchAndCategory();
    void closingTheSearchBringsBackTheList();
    void categoryThatNoChipCarriesStaysInForce();
    void downloadShowsAtOnce();
    void emptyStates();
    void loadErrorNamesTheDefaultFolder();
    void defaultStorageMessage();
    void portalLinkUsesTheOpeningRule();
    void noticeChecksAfterTheFirstFrameWhileSignedIn();
    void noticeOpensADialog();
    void answersAfterTheScreenClosedAreDropped();
};

void TestHomeScreen::categoriesComeFromTheServiceAndTheStore() {
    Env env;
    storeThree(env);
    env.service.script("GET", QStringLiteral("/regulations/categories"),
                       Reply::answer(200, R"({"success":true,"data":[" Peraturan Presiden ","",)"
                                          R"("All","Undang-Undang"]})"));
    auto s = screenOn(env);
    // Before start the chips come only from the stored types, in store order after "All", with the
    // padded type left as is.
    QCOMPARE(s->chipLabels(),
             (QStringList{"All", "Undang-Undang", "Peraturan Pemerintah", " Undang-Undang "}));
    s->start();
    // The raw category list keeps all four items, blanks and empty string included.
    QTRY_COMPARE(s->cmsCategories().size(), 4);
    // In the chips the service's items are trimmed, the empty string and "All" are dropped, and
    // "Undang-Undang" is merged with the stored one, while the padded stored type stays separate.
    QCOMPARE(s->chipLabels(), (QStringList{"All", "Peraturan Presiden", "Undang-Undang",
                                           "Peraturan Pemerintah", " Undang-Undang "}));
    const auto requests = env.service.requests("GET", QStringLiteral("/regulations/categories"));
    QCOMPARE(requests.size(), 1);
    // The category request is sent without an Authorization header.
    QVERIFY(!requests[0].hasHeader("Authorization"));
}

// Only two failures write the log line: a 200 answer that is not JSON, and a closed connection. An
// error status, a refusal or data that is not a list fall back silently.
void TestHomeScreen::failedCategoryList_data() {
    QTest::addColumn<int>("kind"); // 0 answer, 1 closed connection
    QTest::addColumn<int>("status");
    QTest::addColumn<QByteArray>("body");
    QTest::addColumn<QString>("line");
    QTest::newRow("server error") << 0 << 500 << QByteArray("<html>") << "";
    QTest::newRow("refused") << 0 << 200 << QByteArray(R"({"success":false,"data":["X"]})") << "";
    QTest::newRow("data not a list")
        << 0 << 200 << QByteArray(R"({"success":true,"data":"X"})") << "";
    QTest::newRow("not JSON") << 0 << 200 << QByteArray("<html>")
                              << "Failed to fetch CMS categories for home: the server's answer is "
                                 "not valid JSON";
    QTest::newRow("no connection")
        << 1 << 0 << QByteArray() << "Failed to fetch CMS categories for home: ";
}

void TestHomeScreen::failedCategoryList() {
    QFETCH(int, kind);
    QFETCH(int, status);
    QFETCH(QByteArray, body);
    QFETCH(QString, line);
    Env env;
    storeThree(env);
    env.service.script("GET", QStringLiteral("/regulations/categories"),
                       kind == 0 ? Reply::answer(status, body) : Reply::closeConnection());
    test_support::LogCapture log;
    auto s = screenOn(env);
    // The fetch is awaited directly without start, so only the category request runs.
    QCoro::waitFor(s->fetchCmsCategories());
    QVERIFY(s->cmsCategories().isEmpty());
    // Whatever the failure, the chips fall back to the stored types alone.
    QCOMPARE(s->chipLabels(),
             (QStringList{"All", "Undang-Undang", "Peraturan Pemerintah", " Undang-Undang "}));
    QStringList lines;
    for (const QString& l : log.lines())
        if (l.startsWith(QLatin1String("Failed to fetch CMS categories for home: ")))
            lines << l;
    QCOMPARE(lines.size(), line.isEmpty() ? 0 : 1);
    if (!line.isEmpty())
        QVERIFY2(lines[0].startsWith(line), qPrintable(lines[0]));
}

// The search ignores case and matches article text and raw markup, while a multi-word query must
// match as a whole phrase. Category selection ignores case but compares blanks exactly, and the
// search applies only within the selected category: "arsip" is in uu-a, which the padded category
// excludes.
void TestHomeScreen::searchAndCategory() {
    Env env;
    storeThree(env);
    auto s = screenOn(env);
    QCOMPARE(listedIds(*s), (QStringList{"uu-a", "pp-b", "uu-c"}));
    s->toggleSearch();
    // A word found only in an article, a tag name, blanks as typed.
    s->setSearchQuery(QStringLiteral("MENYIMPAN"));
    QCOMPARE(listedIds(*s), QStringList{"uu-a"});
    s->setSearchQuery(QStringLiteral("<i>"));
    QCOMPARE(listedIds(*s), QStringList{"uu-a"});
    s->setSearchQuery(QStringLiteral(" "));
    QCOMPARE(listedIds(*s), (QStringList{"uu-a", "pp-b", "uu-c"}));
    s->setSearchQuery(QStringLiteral("kearsipan nasional"));
    QCOMPARE(listedIds(*s), QStringList());
    // The category match ignores case but not blanks.
    s->setSearchQuery(QString());
    s->selectCategory(QStringLiteral("undang-undang"));
    QCOMPARE(listedIds(*s), QStringList{"uu-a"});
    s->selectCategory(QStringLiteral(" Undang-Undang "));
    QCOMPARE(listedIds(*s), QStringList{"uu-c"});
    s->setSearchQuery(QStringLiteral("situs"));
    QCOMPARE(listedIds(*s), QStringList{"uu-c"});
    s->setSearchQuery(QStringLiteral("arsip"));
    QCOMPARE(listedIds(*s), QStringList());
    // The per-law check agrees with the empty list for every stored law.
    for (const Law& law : env.db->laws())
        QCOMPARE(s->lawMatchesFilter(law), false);
}

void TestHomeScreen::closingTheSearchBringsBackTheList() {
    Env env;
    storeThree(env);
    auto s = screenOn(env);
    s->selectCategory(QStringLiteral("Undang-Undang"));
    s->toggleSearch();
    s->setSearchQuery(QStringLiteral("zzz"));
    QCOMPARE(listedIds(*s), QStringList());
    // Closing the search clears the query but keeps the selected category, so the list returns to
    // that category's laws.
    s->toggleSearch();
    QVERIFY(!s->isSearching());
    QCOMPARE(s->searchQuery(), QString());
    QCOMPARE(listedIds(*s), QStringList{"uu-a"});
    QCOMPARE(s->selectedCategory(), QStringLiteral("Undang-Undang"));
}

void TestHomeScreen::categoryThatNoChipCarriesStaysInForce() {
    Env env;
    storeThree(env);
    auto s = screenOn(env);
    s->selectCategory(QStringLiteral("Peraturan Pemerintah"));
    QCOMPARE(listedIds(*s), QStringList{"pp-b"});
    // Deleting the only law of the selected type removes its chip, yet the selection stays and the
    // list is empty while other laws remain.
    QCoro::waitFor(env.db->deleteRegulation(QStringLiteral("pp-b")));
    // The deletion reaches the in-memory list asynchronously, so QTRY waits for two laws.
    QTRY_COMPARE(env.db->laws().size(), 2);
    QVERIFY(!s->chipLabels().contains(QStringLiteral("Peraturan Pemerintah")));
    QCOMPARE(s->selectedCategory(), QStringLiteral("Peraturan Pemerintah"));
    QCOMPARE(listedIds(*s), QStringList());
    QVERIFY(s->hasLaws());
}

void TestHomeScreen::downloadShowsAtOnce() {
    Env env;
    auto s = screenOn(env);
    QSignalSpy searching(s.get(), &HomeScreenState::searchingChanged);
    QSignalSpy query(s.get(), &HomeScreenState::searchQueryChanged);
    QSignalSpy library(s.get(), &HomeScreenState::hasLawsChanged);
    QVERIFY(!s->hasLaws());
    s->toggleSearch();
    s->setSearchQuery(QStringLiteral("meterai"));
    // Laws stored while a search is open pass straight through the active filter, with no reload
    // needed.
    storeThree(env);
    QVERIFY(s->hasLaws());
    QCOMPARE(listedIds(*s), QStringList{"pp-b"});
    // The page hears of each change.
    QVERIFY(!searching.isEmpty());
    QVERIFY(!query.isEmpty());
    QVERIFY(!library.isEmpty());
}

void TestHomeScreen::emptyStates() {
    Env env;
    auto s = screenOn(env);
    QCOMPARE(s->emptyState().kind, HomeEmptyState::Kind::NothingStored);
    const QString folder = env.home.path() + QStringLiteral("/usb");
    QVERIFY(QCoro::waitFor(env.db->setCustomStoragePath(folder)));
    // Waiting until the store is idle lets the switch to the new folder finish before the empty
    // state is read.
    QCoro::waitFor(env.db->waitUntilIdle());
    QCOMPARE(s->emptyState().kind, HomeEmptyState::Kind::NewFolderEmpty);
    QCOMPARE(s->emptyState().heading, QStringLiteral("Folder Baru Masih Kosong"));
    storeThree(env);
    QCOMPARE(s->emptyState().kind, HomeEmptyState::Kind::None);
}

void TestHomeScreen::loadErrorNamesTheDefaultFolder() {
    Env env;
    // The pass phrase cannot be read: the whole load fails.
    QCoro::waitFor(env.store.write(QStringLiteral("probe"), QStringLiteral("x")));
    {
        QFile f(SecureStore::storeFilePath(env.home.dataDir()));
        QVERIFY(f.open(QIODevice::ReadWrite));
        QByteArray bytes = f.readAll();
        // Altering the last byte leaves a file the store can no longer read, so the pass phrase is
        // lost.
        bytes[bytes.size() - 1] = char(bytes[bytes.size() - 1] ^ 0x5A);
        f.seek(0);
        f.write(bytes);
    }
    // A fresh provider loads from the damaged store, so its whole load fails and it reports an
    // error message.
    auto db = std::make_unique<DatabaseProvider>(&env.store, env.home.documentsDir());
    QCoro::waitFor(db->waitUntilIdle());
    QVERIFY(db->errorMessage());
    HomeScreenState s({db.get(), env.auth.get(), &env.client, &env.messenger}, HomeTiming());
    const HomeEmptyState e = s.emptyState();
    QCOMPARE(e.kind, HomeEmptyState::Kind::FolderRestricted);
    // The message quotes the default folder, the documents directory plus "/regulations", in
    // double quotes.
    QVERIFY2(e.text.contains(QStringLiteral("\"") + env.home.documentsDir() +
                             QStringLiteral("/regulations\"")),
             qPrintable(e.text));
    QVERIFY(!e.text.contains(QLatin1String("null")));
    // It says what failed, and never calls the default folder a chosen one.
    QVERIFY2(e.text.contains(QStringLiteral("penyimpanan aman tidak dapat dibaca atau ditulis")),
             qPrintable(e.text));
    QVERIFY(!e.text.contains(QLatin1String("kustom")));

    // "Gunakan Penyimpanan Default" changes nothing here, and says so, in red.
    MessageRecord messages(&env.messenger);
    // Restoring the default when it is already in use changes nothing and reports the standing
    // load failure in the failure color.
    QCoro::waitFor(s.restoreDefaultStorage());
    QCOMPARE(messages.texts(),
             QStringList{"Penyimpanan default sudah digunakan; peraturan tetap tidak dapat "
                         "dimuat: penyimpanan aman tidak dapat dibaca atau ditulis."});
    QCOMPARE(messages.shown().first().color, Messenger::failureColor());
}

void TestHomeScreen::defaultStorageMessage() {
    Env env;
    const QString folder = env.home.path() + QStringLiteral("/usb");
    // A custom folder is set before the screen exists, so the restore has something to undo.
    QVERIFY(QCoro::waitFor(env.db->setCustomStoragePath(folder)));
    MessageRecord messages(&env.messenger);
    auto s = screenOn(env);
    QCoro::waitFor(s->restoreDefaultStorage());
    QCOMPARE(messages.texts(), QStringList{"Penyimpanan diatur kembali ke default."});
    // The custom path is cleared, and an empty default folder shows the NothingStored state.
    QVERIFY(!env.db->customStoragePath());
    QCOMPARE(s->emptyState().kind, HomeEmptyState::Kind::NothingStored);
}

void TestHomeScreen::portalLinkUsesTheOpeningRule() {
    Env env;
    auto s = screenOn(env);
    QCOMPARE(s->portalUrl(), QStringLiteral("https://jdihn.go.id"));
    UrlReceiver receiver;
    QDesktopServices::setUrlHandler(QStringLiteral("https"), &receiver, "open");
    // With a handler registered, the portal address goes to it unchanged.
    s->openPortal();
    QCOMPARE(receiver.opened, QList<QUrl>{QUrl(QStringLiteral("https://jdihn.go.id"))});
    QDesktopServices::unsetUrlHandler(QStringLiteral("https"));
    // Without a system opener (offscreen): the debug line, nothing shown.
    MessageRecord messages(&env.messenger);
    test_support::LogCapture log;
    // With no handler in an offscreen run, opening fails with a debug line only and shows no
    // message.
    s->openPortal();
    QVERIFY(log.contains(QStringLiteral(
        "Could not launch https://jdihn.go.id: the system could not open the address")));
    QVERIFY(messages.shown().isEmpty());
}

void TestHomeScreen::noticeChecksAfterTheFirstFrameWhileSignedIn() {
    Env env;
    env.signIn();
    HomeTiming timing;
    timing.noticeInterval = 150ms;
    auto s = screenOn(env, timing);
    RequestNoticeDialogs dialogs;
    s->setNoticeDialogs(&dialogs);
    const auto checks = [&] {
        return env.service.requests("GET", QStringLiteral("/regulations/requests/my-requests"))
            .size();
    };
    // No check runs before the first frame ends, however long the screen waits.
    spin(400);
    QCOMPARE(checks(), 0);
    QVERIFY(!s->notificationTimerActive());
    s->firstFrameEnded();
    QVERIFY(s->notificationTimerActive());
    // At a 150 ms interval, three checks arrive well within QTRY's timeout.
    QTRY_VERIFY(checks() >= 3);
    // Signed out, the ticks check nothing.
    QCoro::waitFor(env.auth->logoutLocally());
    // The pause lets any check already under way finish before the count is taken, so later ticks
    // are shown to send nothing.
    spin(200);
    const qsizetype after = checks();
    spin(500);
    QCOMPARE(checks(), after);
    // A later first frame starts nothing twice.
    s->firstFrameEnded();
    QVERIFY(s->notificationTimerActive());
}

void TestHomeScreen::noticeOpensADialog() {
    Env env;
    env.signIn();
    const QString id =
        env.service.addRequest(kUser, QStringLiteral("UU Cipta Kerja"), QStringLiteral("selesai"));
    Q_UNUSED(id);
    auto s = screenOn(env);
    RequestNoticeDialogs dialogs;
    s->setNoticeDialogs(&dialogs);
    s->firstFrameEnded();
    QTRY_COMPARE(dialogs.count(), 1);
    QCOMPARE(env.auth->requestNotifications().size(), 1);
}

void TestHomeScreen::answersAfterTheScreenClosedAreDropped() {
    Env env;
    storeThree(env);
    env.service.script("GET", QStringLiteral("/regulations/categories"),
                       Reply::answer(200, R"({"success":true,"data":["X"]})").after(200ms));
    MessageRecord messages(&env.messenger);
    test_support::LogCapture log;
    Navigator navigator(nullptr);
    test_support::PageRecord pages(&navigator);
    auto s = std::make_unique<HomeScreenState>(
        HomeScreenState::Dependencies{env.db.get(), env.auth.get(), &env.client, &env.messenger,
                                      &navigator},
        HomeTiming());
    s->start();
    QVERIFY(env.service.waitForRequests("GET", QStringLiteral("/regulations/categories"), 1));
    // Destroying the screen while its category request is under way must drop the late answer.
    s.reset();
    // The answer comes to a screen that is gone, and changes nothing.
    QTRY_VERIFY(!test_support::hasCallsUnderWay(env.client));
    QVERIFY(messages.shown().isEmpty());
    QVERIFY(log.lines().filter(QStringLiteral("CMS categories")).isEmpty());
    QVERIFY(pages.pushed.isEmpty());
    QCOMPARE(env.db->laws().size(), 3);
    QVERIFY(!env.db->errorMessage());
    // The "*" query counts one GET in total, so the dropped answer triggered no further request.
    QCOMPARE(env.service.requests("GET", QStringLiteral("*")).size(), 1);
}

QTEST_MAIN(TestHomeScreen)
#include "tst_home_screen.moc"
