// The Indonesian texts of failures: a disk failure names its cause, sizes read as people write
// them, and an exception gives the text meant for the user.
#include "utils/failure_text.h"

#include <QtTest>

#include <cerrno>
#include <new>
#include <system_error>

class TestFailureText : public QObject {
    Q_OBJECT
private slots:
    void diskCause_data();
    void diskCause();
    void sizeText_data();
    void sizeText();
    void textOfAnException();
};

// Each errno value maps to a fixed cause text; any code not listed, such as ENOTSUP, falls to a
// generic text carrying the number, so unforeseen causes still name their code.
void TestFailureText::diskCause_data() {
    QTest::addColumn<int>("error");
    QTest::addColumn<QString>("text");
    QTest::newRow("full disk") << ENOSPC << "ruang penyimpanan penuh";
    QTest::newRow("quota") << EDQUOT << "ruang penyimpanan penuh (kuota habis)";
    QTest::newRow("file-size limit")
        << EFBIG << "berkas melebihi batas ukuran yang diizinkan sistem";
    QTest::newRow("no access") << EACCES << "akses ditolak";
    QTest::newRow("read-only") << EROFS << "penyimpanan hanya dapat dibaca";
    QTest::newRow("a link") << ELOOP << "jalur berupa tautan simbolik, yang tidak diikuti";
    QTest::newRow("device failure") << EIO << "perangkat penyimpanan gagal membaca atau menulis";
    QTest::newRow("anything else")
        << ENOTSUP << QStringLiteral("kesalahan sistem berkas (kode %1)").arg(ENOTSUP);
}

void TestFailureText::diskCause() {
    QFETCH(int, error);
    QFETCH(QString, text);
    QCOMPARE(failure_text::diskCause(std::error_code(error, std::generic_category())), text);
    // The system's own category (what the file functions report) reads the same.
    QCOMPARE(failure_text::diskCause(std::error_code(error, std::system_category())), text);
}

// Below 1024 the size reads in bytes; whole multiples show without decimals in KB or MB, and a
// fraction takes a decimal comma: 1536 × 1024 bytes is 1.5 MB, written "1,5 MB".
void TestFailureText::sizeText_data() {
    QTest::addColumn<qint64>("bytes");
    QTest::addColumn<QString>("text");
    QTest::newRow("bytes") << qint64(300) << "300 byte";
    QTest::newRow("whole KB") << qint64(512 * 1024) << "512 KB";
    QTest::newRow("whole MB") << qint64(8) * 1024 * 1024 << "8 MB";
    QTest::newRow("decimal comma") << qint64(1536) * 1024 << "1,5 MB";
}

void TestFailureText::sizeText() {
    QFETCH(qint64, bytes);
    QFETCH(QString, text);
    QCOMPARE(failure_text::sizeText(bytes), text);
}

// UserFailure carries a technical English text and a user text, and of() returns the user text;
// std::bad_alloc has its own text.
void TestFailureText::textOfAnException() {
    QCOMPARE(failure_text::of(UserFailure(std::string("disk full at /x"),
                                          QStringLiteral("ruang penyimpanan penuh"))),
             QStringLiteral("ruang penyimpanan penuh"));
    QCOMPARE(failure_text::of(std::bad_alloc()), QStringLiteral("memori tidak cukup"));
    // An English text from elsewhere never reaches the user.
    QCOMPARE(failure_text::of(std::runtime_error("std::exception")),
             QStringLiteral("terjadi kesalahan tak terduga"));
}

// Runs the cases under a QCoreApplication, as no window is needed.
QTEST_GUILESS_MAIN(TestFailureText)
#include "tst_failure_text.moc"
