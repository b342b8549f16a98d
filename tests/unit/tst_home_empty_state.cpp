// What the home screen shows with no stored regulation.
#include "screens/home_screen/home_empty_state.h"

#include <QtTest>

using Kind = HomeEmptyState::Kind;

// Checks HomeEmptyState::forStore, which picks the kind, heading, button and text from whether
// regulations are listed, the load error and the chosen folder, always with "/docs/regulations" as
// the default folder.
class TestHomeEmptyState : public QObject {
    Q_OBJECT
private slots:
    void chosenByTheStore_data();
    void chosenByTheStore();
    void loadErrorNamesAFolder_data();
    void loadErrorNamesAFolder();
};

// Columns cannot hold an absent optional, so "-" stands for none; the empty string is kept as a
// real value, so a chosen folder set to "" can be told apart from no chosen folder.
void TestHomeEmptyState::chosenByTheStore_data() {
    QTest::addColumn<bool>("hasLaws");
    QTest::addColumn<QString>("error");  // "-": none
    QTest::addColumn<QString>("custom"); // "-": none
    QTest::addColumn<int>("kind");
    QTest::addColumn<QString>("heading");
    QTest::addColumn<QString>("button");
    // With regulations listed, nothing is shown even when an error is given: the kind is None and
    // the heading and button are empty.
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
    // An empty chosen folder falls back to the default-folder case, NothingStored, not
    // NewFolderEmpty.
    QTest::newRow("chosen folder set to the empty text")
        << false << "-"
        << "" << int(Kind::NothingStored) << "Belum Ada Peraturan Terunduh"
        << "Buka Pustaka Regulasi";
    // A load error outranks the folder cases: FolderRestricted, with a button offering the default
    // storage instead of the library.
    QTest::newRow("load error") << false << "boom"
                                << "/media/usb" << int(Kind::FolderRestricted)
                                << "Peraturan Tersimpan Tidak Dapat Dimuat"
                                << "Gunakan Penyimpanan Default";
}

void TestHomeEmptyState::chosenByTheStore() {
    QFETCH(bool, hasLaws);
    QFETCH(QString, error);
    QFETCH(QString, custom);
    QFETCH(int, kind);
    QFETCH(QString, heading);
    QFETCH(QString, button);
    // Turns the "-" marker into std::nullopt; any other string, the empty one included, is passed
    // as a value.
    const auto opt = [](const QString& s) {
        return s == QLatin1String("-") ? std::nullopt : std::optional<QString>(s);
    };
    const HomeEmptyState s = HomeEmptyState::forStore(hasLaws, opt(error), opt(custom),
                                                      QStringLiteral("/docs/regulations"));
    // Kind is compared as int because the data column stores it that way.
    QCOMPARE(int(s.kind), kind);
    QCOMPARE(s.heading, heading);
    QCOMPARE(s.buttonText, button);
}

void TestHomeEmptyState::loadErrorNamesAFolder_data() {
    QTest::addColumn<QString>("custom"); // "-": none
    QTest::addColumn<QString>("folderLine");
    QTest::addColumn<QString>("advice");
    const QString retry =
        QStringLiteral("Silakan coba lagi, atau kembalikan ke penyimpanan default.");
    const QString wait =
        QStringLiteral("Peraturan akan tampil kembali setelah masalah ini teratasi.");
    // The chosen folder is quoted exactly as entered, its blanks kept, and gets the advice to
    // retry or return to the default.
    QTest::newRow("chosen folder, as entered") << " /media/usb "
                                               << "Folder kustom: \" /media/usb \"" << retry;
    // Without a chosen folder the default one is named, never as a "folder kustom".
    QTest::newRow("no chosen folder: the default one")
        << "-"
        << "Folder penyimpanan: \"/docs/regulations\"" << wait;
    // A chosen folder of blanks only is treated like none: the default folder is named and the
    // advice is to wait.
    QTest::newRow("blank chosen folder: the default one")
        << "  "
        << "Folder penyimpanan: \"/docs/regulations\"" << wait;
}

void TestHomeEmptyState::loadErrorNamesAFolder() {
    QFETCH(QString, custom);
    QFETCH(QString, folderLine);
    QFETCH(QString, advice);
    const HomeEmptyState s = HomeEmptyState::forStore(
        false, QStringLiteral("penyimpanan aman tidak dapat dibaca atau ditulis"),
        custom == QLatin1String("-") ? std::nullopt : std::optional<QString>(custom),
        QStringLiteral("/docs/regulations"));
    // The text says what failed, which folder is in use, and that nothing was deleted.
    QCOMPARE(s.text, QStringLiteral("Aplikasi tidak dapat memuat peraturan yang tersimpan: "
                                    "penyimpanan aman tidak dapat dibaca atau ditulis.\n\n") +
                         folderLine +
                         QStringLiteral("\n\nPeraturan yang sudah diunduh tidak dihapus. ") +
                         advice);
    // Guards against an absent folder being written into the text as "null".
    QVERIFY(!s.text.contains(QLatin1String("null")));
}

QTEST_GUILESS_MAIN(TestHomeEmptyState)
#include "tst_home_empty_state.moc"
