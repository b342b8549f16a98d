// Pictures of the home library and the catalogue as a user sees them, in the light and the dark
// theme: an empty library, a library of several regulations as a list, as a grid and searched,
// the catalogue while it loads and once loaded; each compared with its reference picture
// (reference_pictures.h).
#include "app_window.h"
#include "application.h"
#include "fake_service.h"
#include "navigator.h"
#include "providers/auth_provider.h"
#include "providers/database_provider.h"
#include "providers/settings_provider.h"
#include "reference_pictures.h"
#include "screens/home_screen/home_screen.h"
#include "screens/pustaka_screen/pustaka_screen.h"
#include "service/service_client.h"
#include "test_support.h"
#include "utils/json_text.h"
#include "widgets/messenger.h"

#include <QCoro/QCoroTask>
#include <QFile>
#include <QGuiApplication>
#include <QQmlApplicationEngine>
#include <QQuickItem>
#include <QQuickWindow>
#include <QStyleHints>
#include <QtTest>

namespace {

// One regulation's fields as plain C strings, so that the table below can be a constant aggregate;
// sampleRegulation turns an entry into the JSON that both the service and the database take.
struct Sample {
    const char* id;
    const char* jenis;
    const char* tahun;
    const char* title;
    const char* subTitle;
};

// Regulations of the catalogue and the library beside the fixtures, as the service lists them.
const Sample kSamples[] = {
    {"uu-2022-027", "Undang-Undang", "2022",
     "Undang-Undang Republik Indonesia Nomor 27 Tahun 2022 tentang Pelindungan Data Pribadi",
     "TENTANG PELINDUNGAN DATA PRIBADI"},
    {"pp-2021-035", "Peraturan Pemerintah", "2021",
     "Peraturan Pemerintah Republik Indonesia Nomor 35 Tahun 2021 tentang Perjanjian Kerja Waktu "
     "Tertentu, Alih Daya, Waktu Kerja dan Waktu Istirahat, dan Pemutusan Hubungan Kerja",
     "TENTANG PERJANJIAN KERJA WAKTU TERTENTU, ALIH DAYA, WAKTU KERJA DAN WAKTU ISTIRAHAT, DAN "
     "PEMUTUSAN HUBUNGAN KERJA"},
    {"perpres-2023-082", "Peraturan Presiden", "2023",
     "Peraturan Presiden Republik Indonesia Nomor 82 Tahun 2023 tentang Percepatan Transformasi "
     "Digital dan Keterpaduan Layanan Digital Nasional",
     "TENTANG PERCEPATAN TRANSFORMASI DIGITAL DAN KETERPADUAN LAYANAN DIGITAL NASIONAL"},
    {"permen-2024-005", "Peraturan Menteri", "2024",
     "Peraturan Menteri Komunikasi dan Informatika Nomor 5 Tahun 2024 tentang Tata Kelola "
     "Sertifikat Elektronik",
     "TENTANG TATA KELOLA SERTIFIKAT ELEKTRONIK"},
    {"perda-dki-2023-003", "Peraturan Daerah", "2023",
     "Peraturan Daerah Provinsi DKI Jakarta Nomor 3 Tahun 2023 tentang Penyelenggaraan "
     "Perpustakaan Daerah",
     "TENTANG PENYELENGGARAAN PERPUSTAKAAN DAERAH"},
    {"uu-2020-011", "Undang-Undang", "2020",
     "Undang-Undang Republik Indonesia Nomor 11 Tahun 2020 tentang Cipta Kerja",
     "TENTANG CIPTA KERJA"},
    {"pp-2019-071", "Peraturan Pemerintah", "2019",
     "Peraturan Pemerintah Republik Indonesia Nomor 71 Tahun 2019 tentang Penyelenggaraan Sistem "
     "dan Transaksi Elektronik",
     "TENTANG PENYELENGGARAAN SISTEM DAN TRANSAKSI ELEKTRONIK"},
};

// Builds the JSON of one regulation with a single flat node, so that the same object can be served
// by the fake service and stored in the local database.
boost::json::object sampleRegulation(const Sample& s) {
    boost::json::object o;
    o["id"] = s.id;
    o["title"] = s.title;
    o["sub_title"] = s.subTitle;
    o["jenis_peraturan"] = s.jenis;
    o["tahun"] = s.tahun;
    // The date comes from the year: a tahun of "2022" gives "2022-06-01T00:00:00.000Z".
    o["updated_at"] = std::string(s.tahun) + "-06-01T00:00:00.000Z";
    boost::json::array flat;
    // The node id is the regulation's id plus "-p1", so "uu-2022-027" gives "uu-2022-027-p1".
    flat.push_back(boost::json::object{{"id", std::string(s.id) + "-p1"},
                                       {"type", "PASAL"},
                                       {"number", "1"},
                                       {"content", "Ketentuan umum."},
                                       {"order", 1}});
    o["nodes_flat"] = std::move(flat);
    return o;
}

// Adds the bool column "dark" with a light row and a dark row; themeOfRowOnHome fetches that
// column, so every test that calls it needs this column in its _data function.
void themeRows() {
    QTest::addColumn<bool>("dark");
    QTest::newRow("light") << false;
    QTest::newRow("dark") << true;
}

} // namespace

// QtTest runs the private slots in their declared order, and later slots rely on it: emptyLibrary
// stores the regulations and makes the download counts that library and catalogue then picture.
class TestScreenshots : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void cleanupTestCase();
    void emptyLibrary();
    void library_data();
    void library();
    void catalogue_data();
    void catalogue();
    void catalogueUnreachable_data();
    void catalogueUnreachable();
    void signedIn();

private:
    // The page on top of the navigator stack, or null when no item named "navigatorStack" exists.
    QQuickItem* topPage() const;
    void setDark(bool dark);
    // The theme of the row, with only the home screen open: "light" or "dark".
    QString themeOfRowOnHome();
    // No page transition under way.
    void waitForTheStack();
    // No page transition under way, and no pointer over the window (nothing shows as hovered).
    void readyForPicture();

    // Members are destroyed in reverse order, so the service goes first, then the application,
    // then the temporary home.
    std::unique_ptr<test_support::TempHome> home_;
    std::unique_ptr<test_support::TestApplication> app_;
    std::unique_ptr<fake_service::FakeService> service_;
    // Parented to the test object, but deleted explicitly in cleanupTestCase once the database is
    // idle.
    QQmlApplicationEngine* engine_ = nullptr;
    QQuickWindow* window_ = nullptr;
};

// The service is filled and its URL put into the environment before the engine is created and the
// window shown.
void TestScreenshots::initTestCase() {
    // A focused text field shows its cursor steadily.
    QGuiApplication::styleHints()->setCursorFlashTime(0);
    home_ = std::make_unique<test_support::TempHome>();
    app_ = std::make_unique<test_support::TestApplication>();
    service_ = std::make_unique<fake_service::FakeService>(
        fake_service::ServiceOptions{{QStringLiteral(KAVORIND_SERVICE_FIXTURES_DIR),
                                      test_support::fixturePath(QStringLiteral("regulations"))},
                                     0});
    // All seven samples go to the service, so the catalogue lists them beside the fixture
    // regulations.
    for (const Sample& s : kSamples)
        service_->addRegulation(sampleRegulation(s));
    qputenv("KAVORIND_API_BASE_URL", service_->baseUrl().toUtf8());

    engine_ = new QQmlApplicationEngine(this);

    (*app_)->provideTo(engine_);
    window_ = test_support::showApplicationWindow(engine_);
    QVERIFY(window_);
    // Each test starts only once the database is idle and the settings are loaded, so nothing
    // still being written or loaded shows in a picture.
    QCoro::waitFor((*app_)->database().waitUntilIdle());
    QCoro::waitFor((*app_)->settings().waitUntilLoaded());
}

void TestScreenshots::cleanupTestCase() {
    // Waits until no database work is pending before the engine and its window are deleted.
    QCoro::waitFor((*app_)->database().waitUntilIdle());
    delete engine_;
    engine_ = nullptr;
}

QQuickItem* TestScreenshots::topPage() const {
    QObject* stack =
        test_support::namedItem(window_->contentItem(), QStringLiteral("navigatorStack"));
    // Reads the stack's currentItem; null when the stack is not found.
    return stack ? qvariant_cast<QQuickItem*>(stack->property("currentItem")) : nullptr;
}

void TestScreenshots::setDark(bool dark) {
    // Blocks until the theme setting has been applied.
    QCoro::waitFor(
        (*app_)->settings().setThemeMode(dark ? ThemePreference::dark : ThemePreference::light));
}

// Pops down to depth 1, so each row starts on the home screen whatever the row before left pushed;
// the returned name is the suffix of the reference picture's file name.
QString TestScreenshots::themeOfRowOnHome() {
    QFETCH(bool, dark);
    setDark(dark);
    auto* nav = &(*app_)->navigator();
    while (nav->depth() > 1)
        nav->pop();
    return dark ? QStringLiteral("dark") : QStringLiteral("light");
}

void TestScreenshots::waitForTheStack() {
    QObject* stack =
        test_support::namedItem(window_->contentItem(), QStringLiteral("navigatorStack"));
    // Polls until the stack is not busy, failing the test if it is still busy when QTRY_VERIFY's
    // timeout runs out.
    QTRY_VERIFY(!stack->property("busy").toBool());
}

void TestScreenshots::readyForPicture() {
    waitForTheStack();
    // The pointer goes to the same fixed point before every picture, so hover state is the same in
    // each comparison.
    QTest::mouseMove(window_, QPoint(400, 30));
}

// Takes one picture, of the empty home screen in the light theme, and then fills the database and
// the service's download counts for the slots that follow.
void TestScreenshots::emptyLibrary() {
    setDark(false);
    readyForPicture();
    KAVORIND_VERIFY_PICTURE(window_, QStringLiteral("home-empty-light.png"));
    // The regulations of the library, stored as downloads store them.
    DatabaseProvider* db = (&(*app_)->database());
    // The two fixture regulations are stored as their raw text under the id read from that text.
    for (const QString& file : {QStringLiteral("uu_kearsipan_digital.json"),
                                QStringLiteral("perpres_perubahan_arsip.json")}) {
        json_text::ParseError ec;
        const QByteArray text = test_support::readFixture(QStringLiteral("regulations/") + file);
        boost::json::value v =
            json_text::parse(std::string_view(text.constData(), text.size()), ec);
        // On failure QVERIFY returns from the test, so later regulations are then not stored.
        QVERIFY(!ec);
        const QString id = json_text::toQString(v.at("id").as_string());
        QVERIFY(!test_support::failureOf(db->saveRegulation(QString::fromUtf8(text), id)));
    }
    // Six of the seven samples are stored; uu-2020-011 stays only on the service. With the two
    // fixtures the library holds 8, which library() waits for.
    for (const Sample& s : kSamples) {
        if (QByteArray(s.id) == "uu-2020-011")
            continue;
        boost::json::object stored = sampleRegulation(s);
        // One stored copy older than the service's.
        if (QByteArray(s.id) == "permen-2024-005")
            stored["updated_at"] = "2021-01-15T00:00:00.000Z";
        QVERIFY(!test_support::failureOf(
            db->saveRegulation(json_text::serialize(stored), QString::fromLatin1(s.id))));
    }
    // Downloads by other users, so the catalogue shows its counts.
    service::ServiceClient client(service_->baseUrl());
    // Each GET of a regulation from the service counts as one download; 1 + (n * 7) % 5 gives the
    // seven samples 1, 3, 5, 2, 4, 1 and 3 downloads.
    int n = 0;
    for (const Sample& s : kSamples) {
        for (int i = 0; i < 1 + (n * 7) % 5; ++i)
            QCoro::waitFor(client.get(QStringLiteral("/regulations/") + QLatin1String(s.id)));
        ++n;
    }
}

void TestScreenshots::library_data() {
    themeRows();
}

// Three pictures for each theme: the list with the disclaimer collapsed, the grid with it
// expanded, and a search; each change is undone afterwards so the next row starts from the list,
// collapsed and unfiltered.
void TestScreenshots::library() {
    const QString theme = themeOfRowOnHome();
    waitForTheStack();
    QQuickItem* page = topPage();
    auto* home = page->findChild<HomeScreenState*>(QStringLiteral("homeState"));
    QVERIFY(home);
    // Waits for 8 laws: the 2 fixtures plus the 6 stored samples.
    QTRY_COMPARE(home->filteredLaws()->count(), 8);
    home->setGridView(false);
    QQuickItem* card = test_support::namedItem(page, QStringLiteral("disclaimerCard"));
    card->setProperty("expanded", false);
    readyForPicture();
    KAVORIND_VERIFY_PICTURE(window_, QStringLiteral("home-list-%1.png").arg(theme));

    card->setProperty("expanded", true);
    home->setGridView(true);
    readyForPicture();
    KAVORIND_VERIFY_PICTURE(window_, QStringLiteral("home-grid-%1.png").arg(theme));
    card->setProperty("expanded", false);
    home->setGridView(false);

    home->toggleSearch();
    QQuickItem* field = nullptr;
    // The field may only appear after the toggle, so this polls until it is found and visible.
    QTRY_VERIFY((field = test_support::namedItem(page, QStringLiteral("homeSearchField"))) &&
                field->isVisible());
    field->setProperty("text", QStringLiteral("arsip"));
    // Checks that setting the field's text reaches the state at once, before the picture.
    QCOMPARE(home->searchQuery(), QStringLiteral("arsip"));
    // The category narrows the results further, on top of the query.
    home->selectCategory(QStringLiteral("Undang-Undang"));
    readyForPicture();
    KAVORIND_VERIFY_PICTURE(window_, QStringLiteral("home-search-%1.png").arg(theme));
    // Closes the search and resets the category, so the next row starts unfiltered.
    home->toggleSearch();
    home->selectCategory(QStringLiteral("All"));
}

void TestScreenshots::catalogue_data() {
    themeRows();
}

// Two visits to the catalogue: the first shows its loading state, the second its loaded rows and
// then a download in progress.
void TestScreenshots::catalogue() {
    const QString theme = themeOfRowOnHome();
    auto* nav = (&(*app_)->navigator());
    // The first page of a first visit comes late: the placeholders show meanwhile. (Its answer
    // comes to a screen that has gone.)
    service_->script("GET", QStringLiteral("/regulations"),
                     fake_service::Reply::delayed(std::chrono::seconds(20)).once());
    QVERIFY(nav->pushNamed(QStringLiteral("/pustaka")));
    waitForTheStack();
    auto* catalogue = topPage()->findChild<PustakaScreenState*>(QStringLiteral("pustakaState"));
    QVERIFY(catalogue);
    QVERIFY(catalogue->isLoading());
    test_support::holdShimmers(topPage());
    readyForPicture();
    KAVORIND_VERIFY_PICTURE(window_, QStringLiteral("pustaka-loading-%1.png").arg(theme));
    // Still loading after the picture, so the picture was taken before the delayed answer came.
    QVERIFY(catalogue->isLoading());
    nav->pop();
    waitForTheStack();

    // A second visit, whose first page comes at once.
    QVERIFY(nav->pushNamed(QStringLiteral("/pustaka")));
    waitForTheStack();
    catalogue = topPage()->findChild<PustakaScreenState*>(QStringLiteral("pustakaState"));
    QVERIFY(catalogue);
    // The second visit gets its answer at once; this allows up to 15 s for the page to arrive.
    QTRY_VERIFY_WITH_TIMEOUT(!catalogue->isLoading(), 15000);
    // An update on the service for one stored regulation.
    readyForPicture();
    KAVORIND_VERIFY_PICTURE(window_, QStringLiteral("pustaka-%1.png").arg(theme));

    // A download of known size under way in the second row.
    CatalogueListModel* rows = catalogue->catalogueEntries();
    // The second row's id; a progress of 42 out of 100 is set on it.
    const QString downloading = rows->entries().at(1).id();
    rows->setDownloadProgress(downloading, 42, 100);
    readyForPicture();
    KAVORIND_VERIFY_PICTURE(window_, QStringLiteral("pustaka-downloading-%1.png").arg(theme));
    // Ends the download and pops, so the next row starts with no download shown and from the home
    // screen.
    rows->endDownload(downloading);
    nav->pop();
}

// Four rows, for two themes at two window sizes, named like "light 1280x720".
void TestScreenshots::catalogueUnreachable_data() {
    QTest::addColumn<bool>("dark");
    QTest::addColumn<QSize>("size");
    for (bool dark : {false, true})
        for (const QSize size : {QSize(1280, 720), QSize(800, 600)})
            QTest::addRow("%s %dx%d", dark ? "dark" : "light", size.width(), size.height())
                << dark << size;
}

// The catalogue when the service cannot be reached: the message and "Coba Lagi".
void TestScreenshots::catalogueUnreachable() {
    // The theme column is fetched in themeOfRowOnHome.
    QFETCH(QSize, size);
    const QString theme = themeOfRowOnHome();
    // The window size is put back at the end, so later tests picture the usual size.
    const QSize before = window_->size();
    window_->resize(size);
    auto* nav = (&(*app_)->navigator());
    // The service drops the connection without answering, which the catalogue should show as
    // unreachable.
    service_->script("GET", QStringLiteral("/regulations"), fake_service::Reply::closeConnection());
    QVERIFY(nav->pushNamed(QStringLiteral("/pustaka")));
    waitForTheStack();
    auto* catalogue = topPage()->findChild<PustakaScreenState*>(QStringLiteral("pustakaState"));
    QVERIFY(catalogue);
    // Waits until loading has ended and the unreachable state is set, up to 15 s.
    QTRY_VERIFY_WITH_TIMEOUT(!catalogue->isLoading() && catalogue->isUnreachable(), 15000);
    readyForPicture();
    KAVORIND_VERIFY_PICTURE(window_, QStringLiteral("pustaka-unreachable-%1-%2x%3.png")
                                         .arg(theme)
                                         .arg(size.width())
                                         .arg(size.height()));
    // Removes every script, so later requests get the service's usual answers.
    service_->clearScripts();
    nav->pop();
    waitForTheStack();
    window_->resize(before);
}

// A signed-in user without a photo: the initial on the name's colour in the app bar.
void TestScreenshots::signedIn() {
    // An account is created on the fake service, the app signs in to it through the auth provider,
    // and a light-theme picture of the home screen is taken.
    setDark(false);
    service_->createAccount(QStringLiteral("sari"), QStringLiteral("sari@example.com"),
                            QStringLiteral("rahasia123"), QStringLiteral("Sari Wulandari"));
    AuthProvider* auth = (&(*app_)->auth());
    const AccountResult r =
        QCoro::waitFor(auth->login(QStringLiteral("sari"), QStringLiteral("rahasia123")));
    // On failure the login's message is shown.
    QVERIFY2(r.success(), qPrintable(r.message()));
    readyForPicture();
    KAVORIND_VERIFY_PICTURE(window_, QStringLiteral("home-signed-in-light.png"));
    // Signs out locally, so the app is left signed out.
    QCoro::waitFor(auth->logoutLocally());
}

// QTEST_MAIN creates the application object and runs the slots; the moc include is needed because
// the Q_OBJECT class is declared in this .cpp file.
QTEST_MAIN(TestScreenshots)
#include "screenshots_test.moc"
