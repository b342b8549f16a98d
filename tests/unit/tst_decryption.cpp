// The content cipher, checked against the openssl command line (an independent implementation).
#include "utils/build_config.h"
#include "utils/decryption.h"
#include "utils/spread_work.h"

#include <QProcess>
#include <QRandomGenerator>
#include <QtTest>

#include <optional>

// The content cipher is checked against the openssl program run as a separate process, so these
// slots need openssl on the PATH. Other slots check the Base64 decoder against Qt's strict
// decoder, and the spread-out and in-place decryption paths against decryption in order.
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
    void base64AsQtDecodesIt_data();
    void base64AsQtDecodesIt();
    void base64AsQtDecodesMutatedTexts();
    void longTextsDecryptedInParts_data();
    void longTextsDecryptedInParts();
    void inPlaceAsApart();
    void inPlaceLeavesLongTextsToParts();

private:
    static QByteArray openssl(const QStringList& args, const QByteArray& input = {});
    static QByteArray keyHexFromOpenSsl(const QString& passPhrase);
};

// Runs openssl with the given arguments and feeds it input on stdin. A failure to start or a
// non-zero exit ends the whole run. The output is trimmed, so trailing newlines are lost.
QByteArray TestDecryption::openssl(const QStringList& args, const QByteArray& input) {
    QProcess p;
    p.start(QStringLiteral("openssl"), args);
    if (!p.waitForStarted())
        qFatal("openssl is not installed");
    p.write(input);
    // Closing stdin lets openssl see the end of its input; without it, commands that read stdin
    // would wait until the timeout.
    p.closeWriteChannel();
    p.waitForFinished();
    if (p.exitCode() != 0)
        qFatal("openssl failed: %s", p.readAllStandardError().constData());
    return p.readAllStandardOutput().trimmed();
}

// Derives a 16-byte key with PBKDF2 over SHA-1, 1000 iterations, the pass phrase as UTF-8 and the
// build's salt. Both are passed as hex, so non-ASCII bytes reach openssl unchanged through the
// command line.
QByteArray TestDecryption::keyHexFromOpenSsl(const QString& passPhrase) {
    // "openssl kdf" prints the key as hex bytes separated by colons.
    const QByteArray out = openssl(
        {QStringLiteral("kdf"), QStringLiteral("-keylen"), QStringLiteral("16"),
         QStringLiteral("-kdfopt"), QStringLiteral("digest:SHA1"), QStringLiteral("-kdfopt"),
         QStringLiteral("hexpass:") + QString::fromLatin1(passPhrase.toUtf8().toHex()),
         QStringLiteral("-kdfopt"),
         QStringLiteral("hexsalt:") + QString::fromLatin1(build_config::cipherSalt().toHex()),
         QStringLiteral("-kdfopt"), QStringLiteral("iter:1000"), QStringLiteral("PBKDF2")});
    // Colons are dropped and letters lowered so the text matches QByteArray::toHex.
    return QByteArray(out).replace(':', "").toLower();
}

// The rows cover an empty text, exactly one block, multi-byte UTF-8 text and a non-ASCII pass
// phrase.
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

// Three checks: the derived key equals openssl's, encrypt gives the same single-line Base64 as
// openssl's AES-128-CBC with the build's IV, and openssl decrypts what encrypt wrote.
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
    // openssl gets the fixed IV from the build config, so byte-for-byte equality holds only if
    // encrypt uses that same IV and the same padding.
    QCOMPARE(ours.toLatin1(), expected);
    QCOMPARE(decrypt(ours, passPhrase), plain);
    // And openssl reads what we wrote.
    const QByteArray back =
        openssl({QStringLiteral("enc"), QStringLiteral("-d"), QStringLiteral("-aes-128-cbc"),
                 QStringLiteral("-K"), QString::fromLatin1(keyHex), QStringLiteral("-iv"),
                 QString::fromLatin1(build_config::cipherIv().toHex()), QStringLiteral("-a"),
                 QStringLiteral("-A")},
                ours.toLatin1() + '\n');
    // openssl's output goes through the helper's trim, so the expected text is trimmed the same
    // way.
    QCOMPARE(back, plain.toUtf8().trimmed());
}

// Padding always adds 1 to 16 bytes, so n plain bytes give 16 × (n / 16 + 1) cipher bytes. 16
// cipher bytes become 24 Base64 characters and 32 become 44.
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
    // The result is one line, with no line breaks inside.
    QVERIFY(!out.contains(QLatin1Char('\n')));
}

// Every row must make decrypt throw DecryptError. Most rows are damaged forms of one valid
// ciphertext.
void TestDecryption::rejects_data() {
    const QString good = encrypt(QStringLiteral("isi peraturan"), QStringLiteral("k"));
    QTest::addColumn<QString>("text");
    QTest::newRow("not base64") << "@@@@####";
    QTest::newRow("white space inside") << good.left(8) + " " + good.mid(8);
    // Dropping the '=' leaves a length that is not a multiple of four.
    QTest::newRow("missing padding") << QString(good).remove(QLatin1Char('='));
    QTest::newRow("extra padding") << good + "==";
    // This is valid Base64 for 20 bytes, but 20 is not a whole number of 16-byte blocks.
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

// Under the wrong key, decryption may throw or may, by chance, produce some other text; both count
// as failing.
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

// Only equality is checked: the same pass phrase gives the same key bytes, different ones give
// different bytes, and derive with the build salt matches forPassPhrase.
void TestDecryption::keyIsCachedPerPassPhrase() {
    const ContentKey a = ContentKey::forPassPhrase(QStringLiteral("p1"));
    const ContentKey b = ContentKey::forPassPhrase(QStringLiteral("p2"));
    QVERIFY(a.bytes() != b.bytes());
    QCOMPARE(ContentKey::forPassPhrase(QStringLiteral("p1")).bytes(), a.bytes());
    QCOMPARE(ContentKey::derive("p1", build_config::cipherSalt()).bytes(), a.bytes());
}

namespace {

// What the store accepted before it had its own decoder: padded Base64 as Qt's strict decoder
// reads it.
std::optional<QByteArray> qtBase64(const QByteArray& text) {
    // The length check comes first, so a text whose length is not a multiple of four is refused
    // before Qt's decoder sees it.
    if (text.size() % 4 != 0)
        return std::nullopt;
    const auto r = QByteArray::fromBase64Encoding(text, QByteArray::AbortOnBase64DecodingErrors);
    if (r.decodingStatus != QByteArray::Base64DecodingStatus::Ok)
        return std::nullopt;
    return r.decoded;
}

} // namespace

// decodeBase64 must give exactly what the Qt-based reference gives, and valid says whether that is
// a value.
void TestDecryption::base64AsQtDecodesIt_data() {
    QTest::addColumn<QByteArray>("text");
    QTest::addColumn<bool>("valid");
    QTest::newRow("empty") << QByteArray() << true;
    QTest::newRow("one group") << QByteArray("QUJD") << true;
    QTest::newRow("one padding character") << QByteArray("QUJDRA==") << true;
    QTest::newRow("two padding characters") << QByteArray("QUJDREU=") << true;
    QTest::newRow("whole alphabet") << QByteArray("ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuv"
                                                  "wxyz0123456789+/")
                                    << true;
    // Q and R give 12 bits: the first 8 form one byte, and the last 4, not zero here, are dropped
    // without a refusal.
    QTest::newRow("bits left over are ignored") << QByteArray("QR==") << true;
    QTest::newRow("bits left over, one padding") << QByteArray("QUJ=") << true;
    QTest::newRow("padding inside the text") << QByteArray("QUJ=RA==") << false;
    QTest::newRow("padding at the third of four") << QByteArray("QU=D") << false;
    QTest::newRow("three padding characters") << QByteArray("Q===") << false;
    QTest::newRow("only padding") << QByteArray("====") << false;
    QTest::newRow("length not a multiple of four") << QByteArray("QUJDRA=") << false;
    QTest::newRow("no padding, short") << QByteArray("QUJDRA") << false;
    QTest::newRow("blank inside") << QByteArray("QUJD RA=") << false;
    QTest::newRow("line break inside") << QByteArray("QUJD\nRA=") << false;
    QTest::newRow("carriage return at the end") << QByteArray("QUJDRA=\r") << false;
    QTest::newRow("url-safe alphabet") << QByteArray("QUJ-RA_=") << false;
    QTest::newRow("a byte above ASCII") << QByteArray("QUJ\xC3RA==") << false;
    // The length 8 is given so the zero byte in the middle is kept.
    QTest::newRow("a zero byte") << QByteArray("QUJD\0A==", 8) << false;
    QTest::newRow("a minus sign at the end") << QByteArray("QUJDRA=-") << false;
}

void TestDecryption::base64AsQtDecodesIt() {
    QFETCH(QByteArray, text);
    QFETCH(bool, valid);
    const std::optional<QByteArray> ours = decryption::decodeBase64(text);
    QCOMPARE(ours, qtBase64(text));
    QCOMPARE(ours.has_value(), valid);
}

void TestDecryption::base64AsQtDecodesMutatedTexts() {
    // Encodings of every length from 0 to 40 bytes, each with one character replaced by each of
    // the characters that matter (the alphabet's edges, padding, white space, others).
    const QByteArray replacements("AZaz09+/=-_ \t\r\n.\x80\xFF");
    int checked = 0;
    for (int length = 0; length <= 40; ++length) {
        QByteArray bytes(length, Qt::Uninitialized);
        for (int i = 0; i < length; ++i)
            bytes[i] = char((i * 73 + length * 19) & 0xFF);
        const QByteArray encoded = bytes.toBase64();
        // The unchanged encoding must decode back to its bytes.
        QCOMPARE(decryption::decodeBase64(encoded), std::optional<QByteArray>(bytes));
        for (qsizetype at = 0; at < encoded.size(); ++at) {
            for (char c : replacements) {
                QByteArray mutated = encoded;
                mutated[at] = c;
                QCOMPARE(decryption::decodeBase64(mutated), qtBase64(mutated));
                ++checked;
            }
        }
    }
    // Lengths 0 to 40 give 287 groups of four, so 1148 positions, each with 18 replacements: 20664
    // checks.
    QVERIFY(checked > 10000);
}

void TestDecryption::longTextsDecryptedInParts_data() {
    // Long texts are decoded and decrypted in parts on several threads: the same plain bytes as
    // in order, or the same refusal. Sizes around the parts' edges (768 KiB of ciphertext).
    QTest::addColumn<int>("plainSize");
    QTest::addColumn<QString>("damage");
    // 768 × 1024 × 9 − 16 plain bytes get 16 bytes of padding, and −1 gets 1 byte, so both give
    // exactly nine parts of ciphertext.
    for (int size : {4 << 20, (6 << 20) + 5, 768 * 1024 * 9 - 16, 768 * 1024 * 9 - 1})
        QTest::addRow("%d bytes", size) << size << QString();
    QTest::newRow("a character outside the alphabet far in") << (5 << 20) << "alphabet";
    QTest::newRow("a block changed in the middle") << (5 << 20) << "block";
    QTest::newRow("the last block changed") << (5 << 20) << "last";
    QTest::newRow("another key") << (5 << 20) << "key";
}

void TestDecryption::longTextsDecryptedInParts() {
    QFETCH(int, plainSize);
    QFETCH(QString, damage);
    QByteArray plain(plainSize, Qt::Uninitialized);
    // The fixed seed 7 makes every run use the same plain bytes.
    QRandomGenerator random(7);
    for (char& c : plain)
        c = char(random.bounded(256));
    const ContentKey key = ContentKey::forPassPhrase(QStringLiteral("kata sandi"));
    QByteArray cipher = decryption::encryptBytes(plain, key);
    if (damage == u"block")
        cipher[cipher.size() / 2] = char(cipher[cipher.size() / 2] ^ 0x5A);
    if (damage == u"last")
        cipher[cipher.size() - 3] = char(cipher[cipher.size() - 3] ^ 0x5A);
    QByteArray base64 = cipher.toBase64();
    // The character sits 100000 characters before the end, in a later part, so the refusal must
    // come from a part other than the first.
    if (damage == u"alphabet")
        base64[base64.size() - 100000] = '*';
    const ContentKey used =
        damage == u"key" ? ContentKey::forPassPhrase(QStringLiteral("lain")) : key;
    // Gives the plain bytes, or "refused: " followed by the message, so successes and refusals
    // compare as one value.
    const auto decrypt = [&]() -> QByteArray {
        QByteArray decoded;
        QByteArray out;
        try {
            decryption::decryptBase64Into(base64, used, decoded, out);
        } catch (const DecryptError& e) {
            return QByteArray("refused: ") + e.what();
        }
        return out;
    };
    QByteArray inOrder;
    {
        // While this object lives, the decryption runs in order on this thread. The call after the
        // block spreads the parts and must give the same bytes or the same refusal text.
        const spread_work::InOrderHere here;
        inOrder = decrypt();
    }
    QCOMPARE(decrypt(), inOrder);
    // Only an intact text and the block row succeed. The alphabet, last-block and other-key rows
    // must all be refused.
    if (damage.isEmpty() || damage == u"block")
        QCOMPARE(inOrder.size(), plain.size());
    if (damage.isEmpty())
        QVERIFY(inOrder == plain);
    else if (damage != u"block")
        QVERIFY(inOrder.startsWith("refused: "));
}

namespace {

// The plain bytes, or the refusal's text.
template <typename Decrypt> QByteArray outcome(Decrypt&& decrypt) {
    try {
        return decrypt();
    } catch (const DecryptError& e) {
        return QByteArray("refused: ") + e.what();
    }
}

} // namespace

void TestDecryption::inPlaceAsApart() {
    // Decrypting over the text gives what decrypting into buffers apart gives, the refusals
    // included, wherever in its buffer the text begins.
    const ContentKey key = ContentKey::forPassPhrase(QStringLiteral("k"));
    // Texts for plains of 0 to 40 bytes, followed by nine broken or foreign texts. The count at
    // the end requires at least eight refusals.
    QList<QByteArray> texts;
    for (int length = 0; length <= 40; ++length)
        texts.append(
            decryption::encryptBytes(QByteArray(length, char('a' + length)), key).toBase64());
    const QByteArray good = texts[13];
    texts << QByteArray() << "QUJD"
          << "@@@@####" << good.left(good.size() - 1)
          << good.left(good.size() - 4) + "AAA=" << good.left(8) + "*" + good.mid(9)
          << QByteArray(20, 'x').toBase64() << good + "=="
          << decryption::encryptBytes("isi", ContentKey::forPassPhrase(QStringLiteral("lain")))
                 .toBase64();
    int refused = 0;
    for (const QByteArray& text : texts) {
        QByteArray cipher;
        QByteArray plain;
        const QByteArray apart = outcome([&] {
            decryption::decryptBase64Into(text, key, cipher, plain);
            return plain;
        });
        refused += apart.startsWith("refused: ");
        for (const qsizetype begin : {0, 1, 7}) {
            // The spaces in front test begin offsets other than zero. The in-place call reads
            // text.size() bytes starting at begin.
            QByteArray buffer = QByteArray(begin, ' ') + text;
            const QByteArray over = outcome([&] {
                // false means the text was left to the parts path; every text here is short, so
                // false ends the run.
                if (!decryption::decryptBase64InPlace(buffer, begin, text.size(), key))
                    qFatal("a short text is decrypted in place");
                return buffer;
            });
            // Matching apart requires the buffer to hold exactly the plain bytes afterwards,
            // without the spaces in front, or to throw the same refusal.
            QCOMPARE(over, apart);
        }
    }
    QVERIFY(refused >= 8);
}

void TestDecryption::inPlaceLeavesLongTextsToParts() {
    // A 5 MiB text, far more than one 768 KiB part.
    const ContentKey key = ContentKey::forPassPhrase(QStringLiteral("k"));
    const QByteArray text = decryption::encryptBytes(QByteArray(5 << 20, 'x'), key).toBase64();
    QByteArray buffer = text;
    // Under spreading, the in-place call declines a long text and returns false with the buffer
    // unchanged, so the caller can still decrypt it in parts.
    QVERIFY(!decryption::decryptBase64InPlace(buffer, 0, buffer.size(), key));
    QCOMPARE(buffer, text);
    // Where the work is not spread, it is done in place too.
    const spread_work::InOrderHere here;
    QVERIFY(decryption::decryptBase64InPlace(buffer, 0, buffer.size(), key));
    QCOMPARE(buffer, QByteArray(5 << 20, 'x'));
}

QTEST_GUILESS_MAIN(TestDecryption)
#include "tst_decryption.moc"
