/*
 * Checks that stored theme texts map to ThemePreference values and that font sizes turn into text
 * and back. Only the exact "ThemeMode.<name>" forms map to their mode; a bare name or other letter
 * case falls back to system. Each font-size row is checked both ways, so its text must also read
 * back as the very same double.
 */
#include "platform/secure_store.h"
#include "providers/settings_provider.h"
#include "test_support.h"

#include <QCoro/QCoroTask>
#include <QtTest>

class TestSettingsProvider : public QObject {
    Q_OBJECT
private slots:
    void storedTexts_data();
    void storedTexts();
    void fontSizeText_data();
    void fontSizeText();
};

void TestSettingsProvider::storedTexts_data() {
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("mode");
    QTest::newRow("system") << "ThemeMode.system" << int(ThemePreference::system);
    QTest::newRow("light") << "ThemeMode.light" << int(ThemePreference::light);
    QTest::newRow("dark") << "ThemeMode.dark" << int(ThemePreference::dark);
    QTest::newRow("bare value name") << "dark" << int(ThemePreference::system);
    QTest::newRow("other case") << "ThemeMode.Dark" << int(ThemePreference::system);
}

void TestSettingsProvider::storedTexts() {
    QFETCH(QString, text);
    QFETCH(int, mode);
    QCOMPARE(int(SettingsProvider::themePreferenceFromText(text)), mode);
}

void TestSettingsProvider::fontSizeText_data() {
    QTest::addColumn<double>("size");
    QTest::addColumn<QString>("text");
    // A whole size keeps its ".0", and longer values keep every digit they need, as the "many
    // digits" row shows.
    QTest::newRow("whole") << 14.0 << "14.0";
    QTest::newRow("half") << 14.5 << "14.5";
    QTest::newRow("shortest") << 0.1 << "0.1";
    QTest::newRow("many digits") << 16.123456789 << "16.123456789";
}

void TestSettingsProvider::fontSizeText() {
    QFETCH(double, size);
    QFETCH(QString, text);
    QCOMPARE(SettingsProvider::fontSizeText(size), text);
    QCOMPARE(SettingsProvider::fontSizeFromText(text), size);
}

QTEST_GUILESS_MAIN(TestSettingsProvider)
#include "tst_settings_provider.moc"
