// What the home screen shows with no stored regulation.
#include "screens/home_screen/home_empty_state.h"

#include <QtTest>

using Kind = HomeEmptyState::Kind;

class TestHomeEmptyState : public QObject {
    Q_OBJECT
private slots:
    void chosenByTheStore_data();
    void chosenByTheStore();
    void loadErrorNamesAFolder_data();
    void loadErrorNamesAFolder();
};

void TestHomeEmptyState::chosenByTheStore_data() {
    QTest::addColumn<bool>("hasLaws");
    QTest::addColumn<QString>("error");  // "-": none
    QTest::addColumn<QString>("custom"); // "-": none
    QTest::addColumn<int>("kind");
    QTest::addColumn<QString>("heading");
    QTest::addColumn<QString>("button");
    QTest::newRow("listed wins over an error") << true << "boom"
                                               << "-" << int(Kind::None) << ""
                                               << "";
    QTest::newRow("default folder, empty")
        << false << "-"
        << "-" << int(Kind::NothingStored) << "Belum Ada Peraturan Terunduh"
        << "Buka Pustaka Regulasi";
    QTest::newRow("chosen folder, empty")
        << false << "-"
        << "/media/usb" << int(Kind::NewFolderEmpty) << "Folder Baru Masih Kosong"
        << "Buka Pustaka Regulasi";
    QTest::newRow("chosen folder set to the empty text")
        << false << "-"
        << "" << int(Kind::NothingStored) << "Belum Ada Peraturan Terunduh"
        << "Buka Pustaka Regulasi";
    QTest::newRow("load error") << false << "boom"
                                << "/media/usb" << int(Kind::FolderRestricted)
                                << "Akses Folder Dibatasi"
                                << "Gunakan Penyimpanan Default";
}

void TestHomeEmptyState::chosenByTheStore() {
    QFETCH(bool, hasLaws);
    QFETCH(QString, error);
    QFETCH(QString, custom);
    QFETCH(int, kind);
    QFETCH(QString, heading);
    QFETCH(QString, button);
    const auto opt = [](const QString& s) {
        return s == QLatin1String("-") ? std::nullopt : std::optional<QString>(s);
    };
    const HomeEmptyState s = HomeEmptyState::forStore(hasLaws, opt(error), opt(custom),
                                                      QStringLiteral("/docs/regulations"));
    QCOMPARE(int(s.kind), kind);
    QCOMPARE(s.heading, heading);
    QCOMPARE(s.buttonText, button);
}

void TestHomeEmptyState::loadErrorNamesAFolder_data() {
    QTest::addColumn<QString>("custom"); // "-": none
    QTest::addColumn<QString>("named");
    QTest::newRow("chosen folder, as entered") << " /media/usb "
                                               << " /media/usb ";
    QTest::newRow("no chosen folder: the default one") << "-"
                                                       << "/docs/regulations";
    QTest::newRow("blank chosen folder: the default one") << "  "
                                                          << "/docs/regulations";
}

void TestHomeEmptyState::loadErrorNamesAFolder() {
    QFETCH(QString, custom);
    QFETCH(QString, named);
    const HomeEmptyState s = HomeEmptyState::forStore(
        false, QStringLiteral("boom"),
        custom == QLatin1String("-") ? std::nullopt : std::optional<QString>(custom),
        QStringLiteral("/docs/regulations"));
    QCOMPARE(s.text, QStringLiteral("Aplikasi tidak dapat mengakses folder kustom:\n\"") + named +
                         QStringLiteral("\"\n\nHal ini disebabkan oleh kebijakan keamanan Android "
                                        "10+ (Scoped Storage). Silakan aktifkan izin penyimpanan "
                                        "secara manual, atau kembalikan ke penyimpanan default."));
    QVERIFY(!s.text.contains(QLatin1String("null")));
}

QTEST_GUILESS_MAIN(TestHomeEmptyState)
#include "tst_home_empty_state.moc"
