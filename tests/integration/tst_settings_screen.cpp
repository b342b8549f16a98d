// The settings screen's state on real holders: changes reach the reader settings and persist,
// and the storage folder is chosen, refused or reset with the messages and dialogs the user sees.
#include "models/node_fields.h"
#include "platform/secure_store.h"
#include "providers/database_provider.h"
#include "providers/settings_provider.h"
#include "screens/settings_screen/settings_screen.h"
#include "service/service_client.h"
#include "test_support.h"
#include "widgets/messenger.h"

#include <QCoro/QCoroTask>
#include <QDir>
#include <QFile>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QtTest>

#include <functional>
#include <memory>

namespace {

SecureStore::Options storeOptions(const QString& folder) {
    return SecureStore::Options{folder, QStringLiteral("KAVOrind-test"),
                                SecureStore::KeyService::KeyFileOnly};
}

// The transient messages a messenger showed, with their colours.
class Shown {
public:
    // Clears the messenger before connecting, so messages from earlier steps are not counted. Each
    // currentChanged records the text and colour only while the messenger is visible, so a change
    // that hides the message adds nothing.
    explicit Shown(Messenger* messenger)
        : messenger_(messenger) {
        messenger_->clear();
        connection_ = QObject::connect(messenger_, &Messenger::currentChanged, [this] {
            if (messenger_->visible())
                shown_ << std::pair{messenger_->text(), messenger_->color()};
        });
    }
    // Disconnects before clearing, so the lambda, which captures this, never runs once the object
    // is gone. The clear also leaves the messenger empty for the next Shown in the same test.
    ~Shown() {
        QObject::disconnect(connection_);
        messenger_->clear();
    }
    QStringList texts() const {
        QStringList out;
        for (const auto& [text, colour] : shown_)
            out << text;
        return out;
    }
    // With nothing shown this is an invalid QColor, so a comparison against a real colour such as
    // Messenger::successColor() fails instead of passing by chance.
    QColor lastColour() const { return shown_.isEmpty() ? QColor() : shown_.last().second; }

private:
    Messenger* messenger_;
    QList<std::pair<QString, QColor>> shown_;
    QMetaObject::Connection connection_;
};

// Members are built in declaration order: home, then a store on its data folder, then client and
// messenger. ~Env's close() resets the holders before these members are destroyed in reverse
// order, so no holder outlives the store, client or messenger it points to.
struct Env {
    test_support::TempHome home;
    std::unique_ptr<SecureStore> store =
        std::make_unique<SecureStore>(storeOptions(home.dataDir()));
    service::ServiceClient client;
    Messenger messenger{nullptr};
    std::unique_ptr<SettingsProvider> settings;
    std::unique_ptr<DatabaseProvider> database;
    std::unique_ptr<SettingsScreenState> screen;

    Env() { open(); }
    ~Env() { close(); }

    // The screen is made last, after the settings holder has loaded and the database holder is
    // idle, so it reads settled values from its first call on. showsTheCurrentSettings checks them
    // straight after construction with no waiting.
    void open() {
        settings = std::make_unique<SettingsProvider>(store.get(), &client);
        QCoro::waitFor(settings->waitUntilLoaded());
        database = std::make_unique<DatabaseProvider>(store.get(), home.documentsDir());
        QCoro::waitFor(database->waitUntilIdle());
        screen = std::make_unique<SettingsScreenState>(
            SettingsScreenState::Dependencies{settings.get(), database.get(), &messenger});
    }
    // The screen goes first because it holds pointers to both holders. Each holder is waited idle
    // before it is reset, so its pending writes reach the store. The checks after restart() in
    // changesReachTheSettingsAndPersist rely on this.
    void close() {
        screen.reset();
        if (database)
            QCoro::waitFor(database->waitUntilIdle());
        database.reset();
        if (settings)
            QCoro::waitFor(settings->waitUntilIdle());
        settings.reset();
    }
    // The holders of the next run of the application, on the same store.
    void restart() {
        close();
        store = std::make_unique<SecureStore>(storeOptions(home.dataDir()));
        open();
    }
    // Reads one key synchronously. nullopt means the key is absent, which resetToDefault expects
    // after a reset removes customStoragePath.
    std::optional<QString> stored(const QString& key) { return QCoro::waitFor(store->read(key)); }
};

// A change made on the screen or on its holders.
using Change = std::function<void(Env&)>;

} // namespace

// Lets a QTest data column hold a std::function, as eachChangeRedrawsOnlyWhatItChanges_data does.
Q_DECLARE_METATYPE(Change)

class TestSettingsScreen : public QObject {
    Q_OBJECT
private slots:
    void showsTheCurrentSettings();
    void changesReachTheSettingsAndPersist();
    void eachChangeRedrawsOnlyWhatItChanges_data();
    void eachChangeRedrawsOnlyWhatItChanges();
    void fontChoicesStoreTheirValue_data();
    void fontChoicesStoreTheirValue();
    void everySliderStepIsStored();
    void chosenFolderIsTaken();
    void refusedFolderKeepsTheFolderInUse();
    void resetToDefault();
    void resetAfterTheDialogClosedShowsNothing();
    void cancelledAndFailedChooser();
    void defaultFolderText_data();
    void defaultFolderText();
    void fontSizeText_data();
    void fontSizeText();
    void saysOnceWhereTheKeyIsKept();
};

// A fresh home gives the defaults: system theme at index 0, the first font, 14 pt and no
// notifications. There is no custom folder, and the default folder shown is the documents folder
// plus "/regulations", the same path the database holder reports.
void TestSettingsScreen::showsTheCurrentSettings() {
    Env env;
    SettingsScreenState& s = *env.screen;
    QCOMPARE(s.themeLabel(), QStringLiteral("SYSTEM"));
    QCOMPARE(s.themeIndex(), 0);
    QCOMPARE(s.fontName(), QStringLiteral("Times New Roman"));
    QCOMPARE(s.fontIndex(), 0);
    QCOMPARE(s.fontSizeText(), QStringLiteral("14 pt"));
    QVERIFY(!s.pushNotifications());
    QVERIFY(!s.hasCustomFolder());
    QCOMPARE(s.storageTitle(), QStringLiteral("Default: Aktif (Multi-folder)"));
    QCOMPARE(s.defaultFolderText(), env.home.documentsDir() + QStringLiteral("/regulations"));
    QCOMPARE(s.defaultFolderText(), env.database->defaultStorageFolder());
}

// Theme index 2 maps to dark and 1 to light. Writes reach the store later, so the stored checks
// use QTRY to poll. The values are stored as "ThemeMode.dark", "20.0" and "true", and restart()
// shows they are read back from those strings.
void TestSettingsScreen::changesReachTheSettingsAndPersist() {
    Env env;
    QSignalSpy redraws(env.screen.get(), &SettingsScreenState::themeChanged);
    env.screen->setThemeMode(2);
    // The holder changes and notifies at once, before the value is written.
    QCOMPARE(env.settings->themeMode(), ThemePreference::dark);
    QCOMPARE(env.screen->themeLabel(), QStringLiteral("DARK"));
    QVERIFY(redraws.size() >= 1);
    env.screen->setFontSize(20);
    env.screen->setPushNotifications(true);
    QTRY_COMPARE(env.stored("themeMode"), std::optional<QString>("ThemeMode.dark"));
    QTRY_COMPARE(env.stored("fontSize"), std::optional<QString>("20.0"));
    QTRY_COMPARE(env.stored("pushNotifications"), std::optional<QString>("true"));

    env.restart();
    QCOMPARE(env.screen->themeModeName(), QStringLiteral("dark"));
    QCOMPARE(env.screen->fontSizeText(), QStringLiteral("20 pt"));
    QVERIFY(env.screen->pushNotifications());

    env.screen->setThemeMode(1);
    env.screen->setPushNotifications(false);
    QTRY_COMPARE(env.stored("themeMode"), std::optional<QString>("ThemeMode.light"));
    QTRY_COMPARE(env.stored("pushNotifications"), std::optional<QString>("false"));
    // An index outside the list changes nothing.
    env.screen->setThemeMode(3);
    env.screen->setFontChoice(-1);
    QCOMPARE(env.settings->themeMode(), ThemePreference::light);
    QCOMPARE(env.settings->fontName(), QStringLiteral("Times New Roman"));
}

// Each row gives the list index, the label the list shows, and the value the settings holder
// stores.
void TestSettingsScreen::fontChoicesStoreTheirValue_data() {
    QTest::addColumn<int>("index");
    QTest::addColumn<QString>("label");
    QTest::addColumn<QString>("value");
    QTest::newRow("serif") << 0 << "Times New Roman"
                           << "Times New Roman";
    QTest::newRow("sans") << 1 << "Roboto (Sans)"
                          << "Roboto";
    QTest::newRow("mono") << 2 << "Courier New (Mono)"
                          << "Courier New";
}

void TestSettingsScreen::fontChoicesStoreTheirValue() {
    QFETCH(int, index);
    QFETCH(QString, label);
    QFETCH(QString, value);
    Env env;
    // The default font is already index 0, so the test first moves to index 2; otherwise choosing
    // 0 would be no change.
    if (index == 0)
        env.screen->setFontChoice(2); // away from the default first
    QCOMPARE(env.screen->fontLabels().at(index), label);
    env.screen->setFontChoice(index);
    QCOMPARE(env.settings->fontName(), value);
    // The subtitle shows the stored value, not the label.
    QCOMPARE(env.screen->fontName(), value);
    QCOMPARE(env.screen->fontIndex(), index);
    QTRY_COMPARE(env.stored("fontName"), std::optional<QString>(value));
    env.restart();
    QCOMPARE(env.screen->fontIndex(), index);
}

// The loop covers eight sizes, 10, 12 and so on up to 24. Each step waits for its own write before
// the next, so every intermediate value is seen in the store, not just the last. For example, 10
// is stored as "10.0" but shown as "10 pt".
void TestSettingsScreen::everySliderStepIsStored() {
    Env env;
    QStringList writes;
    QStringList texts;
    for (double size = 10; size <= 24; size += 2) {
        env.screen->setFontSize(size);
        texts << env.screen->fontSizeText();
        QTRY_COMPARE(env.stored("fontSize"),
                     std::optional<QString>(SettingsProvider::fontSizeText(size)));
        writes << *env.stored("fontSize");
    }
    QCOMPARE(writes, (QStringList{"10.0", "12.0", "14.0", "16.0", "18.0", "20.0", "22.0", "24.0"}));
    QCOMPARE(texts,
             (QStringList{"10 pt", "12 pt", "14 pt", "16 pt", "18 pt", "20 pt", "22 pt", "24 pt"}));
}

// Each row pairs a change with the exact list of screen signals expected from it. An empty list
// means the screen stays silent.
void TestSettingsScreen::eachChangeRedrawsOnlyWhatItChanges_data() {
    QTest::addColumn<Change>("change");
    QTest::addColumn<QStringList>("redrawn");
    QTest::newRow("theme") << Change([](Env& env) { env.screen->setThemeMode(2); })
                           << QStringList{"themeChanged"};
    QTest::newRow("font") << Change([](Env& env) { env.screen->setFontChoice(1); })
                          << QStringList{"fontChanged"};
    QTest::newRow("font size") << Change([](Env& env) { env.screen->setFontSize(20); })
                               << QStringList{"fontSizeChanged"};
    QTest::newRow("notifications")
        << Change([](Env& env) { env.screen->setPushNotifications(true); })
        << QStringList{"pushNotificationsChanged"};
    // The settings holder notifies its bookmarks too; the screen shows none of them.
    QTest::newRow("a bookmark") << Change([](Env& env) {
        // The spy proves the holder really signalled. The empty expected list therefore shows the
        // screen ignored a real notification, not that nothing happened.
        QSignalSpy holder(env.settings.get(), &SettingsProvider::bookmarksChanged);
        QCoro::waitFor(env.settings->addBookmark(
            QStringLiteral("uu-1-2024"), QStringLiteral("Undang-Undang Nomor 1 Tahun 2024"),
            NodeFields(QStringLiteral("n1"), QStringLiteral("PASAL"), QStringLiteral("1"),
                       QString(), QStringLiteral("<p>isi</p>")),
            std::nullopt));
        QVERIFY(!holder.isEmpty());
    }) << QStringList{};
    QTest::newRow("folder dialog") << Change([](Env& env) { env.screen->setPathDialogOpen(true); })
                                   << QStringList{"pathDialogOpenChanged"};
    QTest::newRow("custom folder") << Change([](Env& env) {
        QCoro::waitFor(env.screen->pickAndSaveDirectory(env.home.path() + QStringLiteral("/k")));
    }) << QStringList{"applyingChanged", "storageFolderChanged"};
}

// Notifications is attached after Env is built, so signals from loading are not counted, only
// those from the change.
void TestSettingsScreen::eachChangeRedrawsOnlyWhatItChanges() {
    QFETCH(Change, change);
    QFETCH(QStringList, redrawn);
    Env env;
    test_support::Notifications redraws(env.screen.get());
    change(env);
    QCOMPARE(redraws.fired(), redrawn);
}

// The chosen path has a space and a parent folder that does not exist yet. Recording applying at
// each applyingChanged shows it was true during the pick and false after it. The folder must exist
// without the ".write_test" file left behind, the path must be stored, and the title must survive
// restart().
void TestSettingsScreen::chosenFolderIsTaken() {
    Env env;
    Shown shown(&env.messenger);
    QSignalSpy refused(env.screen.get(), &SettingsScreenState::folderRefused);
    const QString folder = env.home.path() + QStringLiteral("/pilihan saya/peraturan");
    QList<bool> applying;
    connect(env.screen.get(), &SettingsScreenState::applyingChanged, this,
            [&] { applying << env.screen->applying(); });
    QCoro::waitFor(env.screen->pickAndSaveDirectory(folder));
    QVERIFY(applying.contains(true));
    QVERIFY(!env.screen->applying());
    QVERIFY(refused.isEmpty());
    QCOMPARE(
        shown.texts(),
        QStringList{QStringLiteral("Lokasi folder penyimpanan berhasil diubah ke: ") + folder});
    QCOMPARE(shown.lastColour(), Messenger::successColor());
    QVERIFY(env.screen->hasCustomFolder());
    QCOMPARE(env.screen->storageTitle(), QStringLiteral("Kustom: ") + folder);
    QVERIFY(QDir(folder).exists());
    QVERIFY(!QFile::exists(folder + QStringLiteral("/.write_test")));
    QCOMPARE(env.stored("customStoragePath"), std::optional<QString>(folder));

    env.restart();
    QCOMPARE(env.screen->storageTitle(), QStringLiteral("Kustom: ") + folder);
}

// The first pick sets a working custom folder, and Shown is made only after it, so its success
// message is not counted. The refused path is reported through folderRefused alone; the messenger
// shows nothing. The title and the stored path both still name the first folder.
void TestSettingsScreen::refusedFolderKeepsTheFolderInUse() {
    Env env;
    const QString first = env.home.path() + QStringLiteral("/pertama");
    QCoro::waitFor(env.screen->pickAndSaveDirectory(first));
    // A folder below a plain file can be neither created nor written.
    QFile blocker(env.home.path() + QStringLiteral("/berkas"));
    QVERIFY(blocker.open(QIODevice::WriteOnly));
    blocker.close();
    const QString bad = blocker.fileName() + QStringLiteral("/tidak bisa");

    Shown shown(&env.messenger);
    QSignalSpy refused(env.screen.get(), &SettingsScreenState::folderRefused);
    QCoro::waitFor(env.screen->pickAndSaveDirectory(bad));
    QVERIFY(!env.screen->applying());
    QCOMPARE(refused.size(), 1);
    QCOMPARE(refused[0][0].toString(),
             QStringLiteral("Aplikasi gagal menulis data ke folder \"") + bad +
                 QStringLiteral("\". Hal ini disebabkan oleh pembatasan keamanan Android "
                                "(Scoped Storage) pada Android 10+.\n\nSilakan pilih folder di "
                                "dalam direktori penyimpanan yang diizinkan (seperti Documents "
                                "atau Download yang telah diberi izin akses)."));
    QVERIFY(shown.texts().isEmpty());
    QCOMPARE(env.screen->storageTitle(), QStringLiteral("Kustom: ") + first);
    QCOMPARE(env.stored("customStoragePath"), std::optional<QString>(first));
}

// The dialog is opened before the reset, so the reset must close it: one closePathDialog,
// pathDialogOpen false, one message. The stored customStoragePath key is removed, not set to an
// empty value.
void TestSettingsScreen::resetToDefault() {
    Env env;
    const QString folder = env.home.path() + QStringLiteral("/kustom");
    QCoro::waitFor(env.screen->pickAndSaveDirectory(folder));
    QVERIFY(env.screen->hasCustomFolder());

    Shown shown(&env.messenger);
    QSignalSpy closes(env.screen.get(), &SettingsScreenState::closePathDialog);
    env.screen->setPathDialogOpen(true);
    QCoro::waitFor(env.screen->resetToDefault());
    QCOMPARE(closes.size(), 1);
    QVERIFY(!env.screen->pathDialogOpen());
    QCOMPARE(shown.texts(), QStringList{"Lokasi folder dikembalikan ke default."});
    QVERIFY(!env.screen->hasCustomFolder());
    QCOMPARE(env.screen->storageTitle(), QStringLiteral("Default: Aktif (Multi-folder)"));
    QVERIFY(!env.stored("customStoragePath"));
}

// The reset task is started, the dialog is closed, and only then is the task awaited. The expected
// result is no close signal and no message, while the folder is still cleared. This shows the
// dialog's state is read after the reset's awaited work, not when the task starts.
void TestSettingsScreen::resetAfterTheDialogClosedShowsNothing() {
    Env env;
    QCoro::waitFor(env.screen->pickAndSaveDirectory(env.home.path() + QStringLiteral("/k")));
    Shown shown(&env.messenger);
    QSignalSpy closes(env.screen.get(), &SettingsScreenState::closePathDialog);
    env.screen->setPathDialogOpen(true);
    auto reset = env.screen->resetToDefault();
    env.screen->setPathDialogOpen(false); // a tap outside closed the dialog meanwhile
    QCoro::waitFor(std::move(reset));
    QVERIFY(closes.isEmpty());
    QVERIFY(shown.texts().isEmpty());
    // The reset itself happened.
    QVERIFY(!env.screen->hasCustomFolder());
}

// An empty URL counts as a cancelled chooser. qWait gives any asynchronous reaction time to
// appear, and then neither a message nor a screen signal may have happened.
void TestSettingsScreen::cancelledAndFailedChooser() {
    Env env;
    Shown shown(&env.messenger);
    test_support::LogCapture log;
    test_support::Notifications redraws(env.screen.get());
    env.screen->folderChosen(QUrl());
    QTest::qWait(50);
    QVERIFY(shown.texts().isEmpty());
    QCOMPARE(redraws.count(), 0);

    // A non-local URL fails at once: one message in the failure colour and a log line starting
    // "Error picking directory: ". Nothing is stored.
    env.screen->folderChosen(QUrl(QStringLiteral("https://example.com/folder")));
    QCOMPARE(shown.texts().size(), 1);
    QCOMPARE(shown.texts()[0],
             QStringLiteral("Gagal memilih folder: folder yang dipilih bukan folder lokal"));
    QCOMPARE(shown.lastColour(), Messenger::failureColor());
    bool logged = false;
    for (const QString& l : log.lines())
        logged = logged || l.startsWith(QLatin1String("Error picking directory: "));
    QVERIFY(logged);
    QVERIFY(!env.screen->hasCustomFolder());
    QVERIFY(!env.stored("customStoragePath"));

    // A local folder from the chooser is applied as a path.
    const QString folder = env.home.path() + QStringLiteral("/dari pemilih");
    // The local file URL becomes a plain path and is applied asynchronously, so the title is
    // polled with QTRY.
    env.screen->folderChosen(QUrl::fromLocalFile(folder));
    QTRY_COMPARE(env.screen->storageTitle(), QStringLiteral("Kustom: ") + folder);
}

// The rows expect "/regulations" to be appended with a forward slash even after backslashes. On
// phone paths they also expect "/files" to be dropped and "Android/data" to become
// "Android/media". The last row shows this happens at every occurrence:
// "/files/a/files/Android/data/Android/data" becomes "/a/Android/media/Android/media/regulations".
void TestSettingsScreen::defaultFolderText_data() {
    QTest::addColumn<QString>("base");
    QTest::addColumn<QString>("expected");
    QTest::newRow("documents") << "/home/budi/Documents"
                               << "/home/budi/Documents/regulations";
    QTest::newRow("backslashes") << "C:\\Users\\budi\\Documents"
                                 << "C:\\Users\\budi\\Documents/regulations";
    QTest::newRow("phone storage") << "/storage/emulated/0/Android/data/id.kavorind/files"
                                   << "/storage/emulated/0/Android/media/id.kavorind/regulations";
    QTest::newRow("every occurrence") << "/files/a/files/Android/data/Android/data"
                                      << "/a/Android/media/Android/media/regulations";
}

void TestSettingsScreen::defaultFolderText() {
    QFETCH(QString, base);
    QFETCH(QString, expected);
    QCOMPARE(SettingsScreenState::defaultFolderTextFor(base), expected);
}

// 16.9 gives "16 pt", so the fraction is cut off rather than rounded.
void TestSettingsScreen::fontSizeText_data() {
    QTest::addColumn<double>("size");
    QTest::addColumn<QString>("expected");
    QTest::newRow("whole") << 14.0 << "14 pt";
    QTest::newRow("fraction is cut, not rounded") << 16.9 << "16 pt";
    QTest::newRow("largest") << 24.0 << "24 pt";
}

void TestSettingsScreen::fontSizeText() {
    QFETCH(double, size);
    QFETCH(QString, expected);
    QCOMPARE(SettingsScreenState::fontSizeTextFor(size), expected);
}

// This builds its own store, with the Automatic key service in a separate temporary folder, and
// passes it to the screen as a fourth dependency. The place text starts empty. Three writes raise
// keyPlaceChanged only once, and the text then names the key file in native separators.
void TestSettingsScreen::saysOnceWhereTheKeyIsKept() {
    Env env;
    // Unknown until the store has needed its key.
    QTemporaryDir other;
    SecureStore store(SecureStore::Options{other.path(), QStringLiteral("KAVOrind-test"),
                                           SecureStore::KeyService::Automatic});
    SettingsScreenState screen(SettingsScreenState::Dependencies{
        env.settings.get(), env.database.get(), &env.messenger, &store});
    QCOMPARE(screen.keyPlaceText(), QString());
    QSignalSpy changed(&screen, &SettingsScreenState::keyPlaceChanged);
    // No key service here: the key file.
    for (int i = 0; i < 3; ++i)
        QCoro::waitFor(store.write(QStringLiteral("a"), QString::number(i)));
    QCOMPARE(changed.size(), 1);
    QCOMPARE(screen.keyPlaceText(),
             QStringLiteral("Di berkas %1, yang hanya dapat dibuka oleh akun Anda di komputer ini.")
                 .arg(QDir::toNativeSeparators(SecureStore::keyFilePath(other.path()))));
}

QTEST_MAIN(TestSettingsScreen)

#include "tst_settings_screen.moc"
