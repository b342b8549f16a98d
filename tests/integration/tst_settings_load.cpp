// Reader settings read back from the secure store, malformed values and a store that fails.
#include "platform/secure_store.h"
#include "providers/settings_provider.h"
#include "service/service_client.h"
#include "test_support.h"

#include <QCoro/QCoroTask>
#include <QFile>
#include <QSignalSpy>
#include <QtTest>

namespace {

// Every store in these tests is opened with the same service name and KeyFileOnly mode on a given
// folder, so a store reopened on that folder reads what an earlier one on it wrote.
SecureStore::Options storeOptions(const QString& folder) {
    return SecureStore::Options{folder, QStringLiteral("KAVOrind-test"),
                                SecureStore::KeyService::KeyFileOnly};
}

// Each write is awaited before the next, in list order, so all values are in the store before any
// SettingsProvider is built on it.
QCoro::Task<void> writeAll(SecureStore* store, QList<std::pair<QString, QString>> values) {
    for (const auto& [k, v] : values)
        co_await store->write(k, v);
}

} // namespace

class TestSettingsLoad : public QObject {
    Q_OBJECT
private slots:
    void readsStoredTexts_data();
    void readsStoredTexts();
    void nothingStoredGivesDefaults();
    void setterWritesTheStoredForm();
    void storeFailureKeepsDefaultsAndTheFile();
};

// Rows pair stored texts with what the provider makes of them. The theme needs the "ThemeMode."
// prefix: a bare "dark" gives system. Push is true only for exactly "true", so "TRUE" and "yes"
// give false. A size that does not parse, or parses to NaN or infinity, falls back to 14.0, while
// "16" reads as 16.0.
void TestSettingsLoad::readsStoredTexts_data() {
    QTest::addColumn<QString>("theme");
    QTest::addColumn<QString>("font");
    QTest::addColumn<QString>("size");
    QTest::addColumn<QString>("push");
    QTest::addColumn<QString>("expectedTheme");
    QTest::addColumn<double>("expectedSize");
    QTest::addColumn<bool>("expectedPush");
    QTest::newRow("all set") << "ThemeMode.dark"
                             << "Georgia"
                             << "16.5"
                             << "true"
                             << "dark" << 16.5 << true;
    QTest::newRow("whole number without point") << "ThemeMode.light"
                                                << "Arial"
                                                << "16"
                                                << "false"
                                                << "light" << 16.0 << false;
    QTest::newRow("size not a number") << "ThemeMode.system"
                                       << "Arial"
                                       << "besar"
                                       << "TRUE"
                                       << "system" << 14.0 << false;
    QTest::newRow("size not finite") << "dark"
                                     << "Arial"
                                     << "NaN"
                                     << "yes"
                                     << "system" << 14.0 << false;
    QTest::newRow("size infinite") << "ThemeMode.dark"
                                   << "Arial"
                                   << "inf"
                                   << "true"
                                   << "dark" << 14.0 << true;
}

void TestSettingsLoad::readsStoredTexts() {
    QFETCH(QString, theme);
    QFETCH(QString, font);
    QFETCH(QString, size);
    QFETCH(QString, push);
    QFETCH(QString, expectedTheme);
    QFETCH(double, expectedSize);
    QFETCH(bool, expectedPush);
    // A fresh temporary home per row keeps each row's stored values away from every other row.
    test_support::TempHome home;
    SecureStore store(storeOptions(home.dataDir()));
    QCoro::waitFor(writeAll(&store, {{"themeMode", theme},
                                     {"fontName", font},
                                     {"fontSize", size},
                                     {"pushNotifications", push}}));
    service::ServiceClient client;
    SettingsProvider settings(&store, &client);
    QSignalSpy changed(&settings, &SettingsProvider::themeModeChanged);
    // A fast store can finish the whole load inside the constructor, before the spy listens.
    const bool loadedAtOnce = settings.isLoaded();
    // The test expects one themeModeChanged per load, even in the row whose theme falls back to
    // system. The count is checked only when the load had not already finished inside the
    // constructor.
    QCoro::waitFor(settings.waitUntilLoaded());
    if (!loadedAtOnce)
        QCOMPARE(changed.size(), 1);
    QCOMPARE(settings.themeModeName(), expectedTheme);
    QCOMPARE(settings.fontName(), font);
    QCOMPARE(settings.fontSize(), expectedSize);
    QCOMPARE(settings.pushNotifications(), expectedPush);
}

// An empty store yields the same defaults the malformed rows fall back to: system theme, Times New
// Roman, 14.0, push off.
void TestSettingsLoad::nothingStoredGivesDefaults() {
    test_support::TempHome home;
    SecureStore store(storeOptions(home.dataDir()));
    service::ServiceClient client;
    SettingsProvider settings(&store, &client);
    QCoro::waitFor(settings.waitUntilLoaded());
    QCOMPARE(settings.themeMode(), ThemePreference::system);
    QCOMPARE(settings.fontName(), QStringLiteral("Times New Roman"));
    QCOMPARE(settings.fontSize(), 14.0);
    QCOMPARE(settings.pushNotifications(), false);
}

void TestSettingsLoad::setterWritesTheStoredForm() {
    test_support::TempHome home;
    SecureStore store(storeOptions(home.dataDir()));
    QCoro::waitFor(writeAll(&store, {{"fontSize", "16"}}));
    service::ServiceClient client;
    SettingsProvider settings(&store, &client);
    QCoro::waitFor(settings.waitUntilLoaded());
    // Setting the font size to the value it already holds still writes it, and in the stored form:
    // the "16" written above is read as 16.0 and comes back as "16.0".
    QCoro::waitFor(settings.setFontSize(settings.fontSize()));
    QCoro::waitFor(settings.setThemeMode(ThemePreference::dark));
    QCoro::waitFor(settings.setPushNotifications(true));
    QCOMPARE(QCoro::waitFor(store.read("fontSize")).value_or(QString()), QStringLiteral("16.0"));
    QCOMPARE(QCoro::waitFor(store.read("themeMode")).value_or(QString()),
             QStringLiteral("ThemeMode.dark"));
    QCOMPARE(QCoro::waitFor(store.read("pushNotifications")).value_or(QString()),
             QStringLiteral("true"));
}

void TestSettingsLoad::storeFailureKeepsDefaultsAndTheFile() {
    test_support::TempHome home;
    {
        SecureStore store(storeOptions(home.dataDir()));
        QCoro::waitFor(writeAll(&store, {{"fontName", "Georgia"}}));
    }
    // Damage the store file: reads fail, and nothing may replace the user's file.
    const QString path = SecureStore::storeFilePath(home.dataDir());
    QFile f(path);
    QVERIFY(f.open(QIODevice::ReadWrite));
    QByteArray bytes = f.readAll();
    // XOR with 0x5A flips bits in the last byte, so the file keeps its size but its content
    // changes. The file must be non-empty here, or the index would be -1. The seek to 0 makes the
    // write overwrite it in place.
    bytes[bytes.size() - 1] = char(bytes[bytes.size() - 1] ^ 0x5A);
    f.seek(0);
    f.write(bytes);
    f.close();

    // The capture starts before the store and provider exist, so the error logged during loading
    // is among its lines.
    test_support::LogCapture log;
    SecureStore store(storeOptions(home.dataDir()));
    service::ServiceClient client;
    SettingsProvider settings(&store, &client);
    QSignalSpy changed(&settings, &SettingsProvider::themeModeChanged);
    QCoro::waitFor(settings.waitUntilLoaded());
    // A failed load emits no theme signal, unlike a successful load, which the test above expects
    // to emit one.
    QCOMPARE(changed.size(), 0);
    QCOMPARE(settings.fontName(), QStringLiteral("Times New Roman"));
    bool logged = false;
    for (const QString& line : log.lines())
        logged = logged || line.startsWith(QStringLiteral("Error loading settings: "));
    QVERIFY(logged);
    QFile after(path);
    QVERIFY(after.open(QIODevice::ReadOnly));
    // The file still holds the damaged bytes, so the failed load did not rewrite the store with
    // defaults.
    QCOMPARE(after.readAll(), bytes);
}

// Runs the test object without a GUI application.
QTEST_GUILESS_MAIN(TestSettingsLoad)
#include "tst_settings_load.moc"
