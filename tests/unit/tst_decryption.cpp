// The content cipher, checked against the openssl command line (an independent implementation).
#include "utils/build_config.h"
#include "utils/decryption.h"

#include <QProcess>
#include <QtTest>

class TestDecryption : public QObject {
    Q_OBJECT
private slots:
    void matchesOpenSslCommandLine_data();
    void matchesOpenSslCommandLine();
    void lengths_data();
    void lengths();
    void rejects_data();
    void rejects();
    void differentPassPhraseFails();
    void keyIsCachedPerPassPhrase();

private:
    static QByteArray openssl(const QStringList& args, const QByteArray& input = {});
    static QByteArray keyHexFromOpenSsl(const QString& passPhrase);
};

QByteArray TestDecryption::openssl(const QStringList& args, const QByteArray& input) {
    QProcess p;
    p.start(QStringLiteral("openssl"), args);
    if (!p.waitForStarted())
        qFatal("openssl is not installed");
    p.write(input);
    p.closeWriteChannel();
    p.waitForFinished();
    if (p.exitCode() != 0)
        qFatal("openssl failed: %s", p.readAllStandardError().constData());
    return p.readAllStandardOutput().trimmed();
}

QByteArray TestDecryption::keyHexFromOpenSsl(const QString& passPhrase) {
    // "openssl kdf" prints the key as hex bytes separated by colons.
    const QByteArray out = openssl(
        {QStringLiteral("kdf"), QStringLiteral("-keylen"), QStringLiteral("16"),
         QStringLiteral("-kdfopt"), QStringLiteral("digest:SHA1"), QStringLiteral("-kdfopt"),
         QStringLiteral("hexpass:") + QString::fromLatin1(passPhrase.toUtf8().toHex()),
         QStringLiteral("-kdfopt"),
         QStringLiteral("hexsalt:") + QString::fromLatin1(build_config::cipherSalt().toHex()),
         QStringLiteral("-kdfopt"), QStringLiteral("iter:1000"), QStringLiteral("PBKDF2")});
    return QByteArray(out).replace(':', "").toLower();
}

void TestDecryption::matchesOpenSslCommandLine_data() {
    QTest::addColumn<QString>("passPhrase");
    QTest::addColumn<QString>("plain");
    QTest::newRow("empty text") << "pass-phrase-1"
                                << "";
    QTest::newRow("exactly 16 bytes") << "pass-phrase-1"
                                      << "0123456789abcdef";
    QTest::newRow("json") << "x7Kq"
                          << R"({"id":"uu-1-2023","title":"Undang-Undang"})";
    QTest::newRow("non-ascii") << "pass" << QString::fromUtf8("“Pasal” § 5 — ayat (1) é 中文 😀");
    QTest::newRow("non-ascii pass phrase") << QString::fromUtf8("kunci-§-😀") << "isi";
}

void TestDecryption::matchesOpenSslCommandLine() {
    QFETCH(QString, passPhrase);
    QFETCH(QString, plain);
    const QByteArray keyHex = keyHexFromOpenSsl(passPhrase);
    QCOMPARE(
        QByteArray(
            reinterpret_cast<const char*>(ContentKey::forPassPhrase(passPhrase).bytes().data()), 16)
            .toHex(),
        keyHex);
    const QByteArray expected =
        openssl({QStringLiteral("enc"), QStringLiteral("-aes-128-cbc"), QStringLiteral("-K"),
                 QString::fromLatin1(keyHex), QStringLiteral("-iv"),
                 QString::fromLatin1(build_config::cipherIv().toHex()), QStringLiteral("-a"),
                 QStringLiteral("-A")},
                plain.toUtf8());
    const QString ours = encrypt(plain, passPhrase);
    QCOMPARE(ours.toLatin1(), expected);
    QCOMPARE(decrypt(ours, passPhrase), plain);
    // And openssl reads what we wrote.
    const QByteArray back =
        openssl({QStringLiteral("enc"), QStringLiteral("-d"), QStringLiteral("-aes-128-cbc"),
                 QStringLiteral("-K"), QString::fromLatin1(keyHex), QStringLiteral("-iv"),
                 QString::fromLatin1(build_config::cipherIv().toHex()), QStringLiteral("-a"),
                 QStringLiteral("-A")},
                ours.toLatin1() + '\n');
    QCOMPARE(back, plain.toUtf8().trimmed());
}

void TestDecryption::lengths_data() {
    QTest::addColumn<int>("plainBytes");
    QTest::addColumn<int>("base64Chars");
    QTest::newRow("empty: one block") << 0 << 24;
    QTest::newRow("15 bytes: one block") << 15 << 24;
    QTest::newRow("16 bytes: a full block of padding") << 16 << 44;
    QTest::newRow("17 bytes: two blocks") << 17 << 44;
}

void TestDecryption::lengths() {
    QFETCH(int, plainBytes);
    QFETCH(int, base64Chars);
    const QString out = encrypt(QString(plainBytes, QLatin1Char('a')), QStringLiteral("k"));
    QCOMPARE(out.size(), base64Chars);
    QVERIFY(!out.contains(QLatin1Char('\n')));
}

void TestDecryption::rejects_data() {
    const QString good = encrypt(QStringLiteral("isi peraturan"), QStringLiteral("k"));
    QTest::addColumn<QString>("text");
    QTest::newRow("not base64") << "@@@@####";
    QTest::newRow("white space inside") << good.left(8) + " " + good.mid(8);
    QTest::newRow("missing padding") << QString(good).remove(QLatin1Char('='));
    QTest::newRow("extra padding") << good + "==";
    QTest::newRow("length not a multiple of 16")
        << QString::fromLatin1(QByteArray(20, 'x').toBase64());
    QTest::newRow("empty") << "";
    QTest::newRow("damaged last block") << good.left(good.size() - 4) + "AAA=";
    // Valid padding, invalid UTF-8: encrypt raw bytes 0xC3 0x28.
    const QByteArray bad =
        decryption::encryptBytes(QByteArray("\xC3\x28", 2), ContentKey::forPassPhrase("k"));
    QTest::newRow("not utf-8") << QString::fromLatin1(bad.toBase64());
    // Text whose last character is cut off: "abc" and the first bytes of a longer sequence.
    const auto cut = [](const char* bytes) {
        return QString::fromLatin1(
            decryption::encryptBytes(QByteArray(bytes), ContentKey::forPassPhrase("k")).toBase64());
    };
    QTest::newRow("ends inside a 2-byte character") << cut("abc\xC3");
    QTest::newRow("ends inside a 3-byte character") << cut("abc\xE2\x80");
    QTest::newRow("ends inside a 4-byte character") << cut("abc\xF0\x9F\x98");
}

void TestDecryption::rejects() {
    QFETCH(QString, text);
    QVERIFY_THROWS_EXCEPTION(DecryptError, decrypt(text, QStringLiteral("k")));
}

void TestDecryption::differentPassPhraseFails() {
    const QString cipher =
        encrypt(QStringLiteral(R"({"id":"a","title":"b"})"), QStringLiteral("one"));
    bool failed = false;
    try {
        const QString plain = decrypt(cipher, QStringLiteral("two"));
        failed = plain != QStringLiteral(R"({"id":"a","title":"b"})");
    } catch (const DecryptError&) {
        failed = true;
    }
    QVERIFY(failed);
}

void TestDecryption::keyIsCachedPerPassPhrase() {
    const ContentKey a = ContentKey::forPassPhrase(QStringLiteral("p1"));
    const ContentKey b = ContentKey::forPassPhrase(QStringLiteral("p2"));
    QVERIFY(a.bytes() != b.bytes());
    QCOMPARE(ContentKey::forPassPhrase(QStringLiteral("p1")).bytes(), a.bytes());
    QCOMPARE(ContentKey::derive("p1", build_config::cipherSalt()).bytes(), a.bytes());
}

QTEST_GUILESS_MAIN(TestDecryption)
#include "tst_decryption.moc"
