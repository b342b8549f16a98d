// Regulation ids as file names, the trimming of a stored file's text, one thread reading files
// one after another (each read reuses the memory of the one before), a folder's listing with
// the sizes the reading is ordered by, and the memory budget of a reading on many threads.
#include "providers/database_provider.h"
#include "providers/regulation_folder.h"
#include "utils/decryption.h"

#include <QCoro/QCoroTask>
#include <QTemporaryDir>
#include <QThreadPool>
#include <QtTest>

#include <memory>

class TestRegulationFiles : public QObject {
    Q_OBJECT
private slots:
    void regulationIds_data();
    void regulationIds();
    void trimmedContent_data();
    void trimmedContent();
    void contentThatIsNotUtf8Fails();
    void filesReadOneAfterAnother();
    void listingTellsSizesAndReadingKeepsItsOrder();
    void readingKeepsWithinItsBudget_data();
    void readingKeepsWithinItsBudget();
};

// Valid ids must work as file names on every platform: the rows cover the characters Windows
// forbids, control characters, names of dots only, and the reserved device names.
void TestRegulationFiles::regulationIds_data() {
    QTest::addColumn<QString>("id");
    QTest::addColumn<bool>("valid");
    QTest::newRow("service id") << "uu-11-2020" << true;
    QTest::newRow("mongo id") << "64f1c2aa9b1e8a0012345678" << true;
    QTest::newRow("dots inside") << "pp.5.2021" << true;
    QTest::newRow("leading dots and a letter") << "..a" << true;
    QTest::newRow("non-ascii") << QString::fromUtf8("perda-§-ä") << true;
    // A device name counts only as the whole name, apart from an extension: CONSOLE and COM10 are
    // ordinary names.
    QTest::newRow("device name inside a word") << "CONSOLE" << true;
    QTest::newRow("COM with two digits") << "COM10" << true;
    QTest::newRow("empty") << "" << false;
    QTest::newRow("one dot") << "." << false;
    QTest::newRow("only dots") << "..." << false;
    QTest::newRow("slash") << "uu/11" << false;
    QTest::newRow("backslash") << "uu\\11" << false;
    QTest::newRow("colon") << "c:x" << false;
    QTest::newRow("less than") << "a<b" << false;
    QTest::newRow("greater than") << "a>b" << false;
    QTest::newRow("quote") << "a\"b" << false;
    QTest::newRow("bar") << "a|b" << false;
    QTest::newRow("question mark") << "a?b" << false;
    QTest::newRow("star") << "a*b" << false;
    QTest::newRow("tab") << "a\tb" << false;
    QTest::newRow("nul character") << QString(QChar(0)) + "x" << false;
    QTest::newRow("CON") << "CON" << false;
    QTest::newRow("con lower case") << "con" << false;
    // An extension, or a blank before it, does not save a reserved name, and neither does its
    // letter case.
    QTest::newRow("NUL with extension") << "NUL.tar" << false;
    QTest::newRow("PRN with trailing blank") << "PRN .x" << false;
    QTest::newRow("AUX") << "Aux" << false;
    QTest::newRow("COM1") << "COM1" << false;
    QTest::newRow("LPT9") << "lpt9" << false;
    // A superscript digit after COM is refused like an ASCII one.
    QTest::newRow("COM superscript one") << QString::fromUtf8("COM¹") << false;
    QTest::newRow("CONIN$") << "CONIN$" << false;
}

void TestRegulationFiles::regulationIds() {
    QFETCH(QString, id);
    QFETCH(bool, valid);
    QCOMPARE(DatabaseProvider::isValidRegulationId(id), valid);
}

// Stored files may have white space, a UTF-8 byte-order mark or no-break spaces at either end;
// only the ends are cut, inner spaces stay, and a file of white space alone trims to nothing.
void TestRegulationFiles::trimmedContent_data() {
    QTest::addColumn<QByteArray>("raw");
    QTest::addColumn<QByteArray>("trimmed");
    QTest::newRow("plain") << QByteArray("QUJD") << QByteArray("QUJD");
    QTest::newRow("trailing newline") << QByteArray("QUJD\n") << QByteArray("QUJD");
    QTest::newRow("ascii white space") << QByteArray(" \t\r\n\v\fQUJD \r\n") << QByteArray("QUJD");
    QTest::newRow("byte-order mark and no-break space")
        << QByteArray("\xEF\xBB\xBFQUJD\xC2\xA0") << QByteArray("QUJD");
    QTest::newRow("inner white space kept") << QByteArray(" QU JD ") << QByteArray("QU JD");
    QTest::newRow("only white space") << QByteArray(" \n ") << QByteArray();
}

void TestRegulationFiles::trimmedContent() {
    QFETCH(QByteArray, raw);
    QFETCH(QByteArray, trimmed);
    QCOMPARE(regulation_folder::trimmedContent(raw), trimmed);
}

void TestRegulationFiles::contentThatIsNotUtf8Fails() {
    // A byte that cannot occur in UTF-8 makes trimmedContent throw FolderError instead of
    // returning the bytes.
    QVERIFY_THROWS_EXCEPTION(regulation_folder::FolderError,
                             regulation_folder::trimmedContent(QByteArray("QUJD\xFF")));
}

void TestRegulationFiles::filesReadOneAfterAnother() {
    QTemporaryDir dir;
    // Every file in these tests is encrypted with the key of one pass phrase, so reading depends
    // only on each file's bytes.
    const ContentKey key = ContentKey::forPassPhrase(QStringLiteral("kata sandi uji"));
    // Large, small, not ASCII, damaged, large again: nothing of a file before shows in the next.
    struct File {
        QString id;
        int paragraphs;
        QByteArray around; // white space around the stored text
        bool damaged;
    };
    // Each row is an id, a paragraph count, the text written around the stored base64, and whether
    // the file is damaged; the no-break space here is in UTF-8.
    const QList<File> files{{"uu-besar", 4000, "", false},
                            {"uu-kecil", 1, "\n", false},
                            {"uu-spasi", 10, "\xC2\xA0 ", false},
                            {"uu-rusak", 3, "", true},
                            {"uu-besar-lagi", 3000, " \n", false}};
    QStringList paths;
    QStringList titles;
    for (const File& f : files) {
        QString text;
        for (int i = 0; i < f.paragraphs; ++i)
            text += QStringLiteral("Ayat %1 tentang %2; ").arg(i).arg(f.id);
        titles << text;
        // The ids and paragraph texts hold no quotes or backslashes, so building the JSON with
        // arg() keeps it valid.
        const QString json = QStringLiteral("{\"id\":\"%1\",\"title\":\"%2\"}").arg(f.id, text);
        QByteArray stored = decryption::encryptBytes(json.toUtf8(), key).toBase64();
        // Cutting eight base64 characters leaves data that cannot be decrypted; the test accepts
        // any std::exception for it.
        if (f.damaged)
            stored.chop(8);
        const QString path = dir.filePath(f.id + QStringLiteral(".json"));
        QFile out(path);
        QVERIFY(out.open(QIODevice::WriteOnly));
        out.write(f.around + stored + f.around);
        paths << path;
    }
    // Two rounds, so every file is read after every other one, including the first large file
    // right after the last large one, where a reused buffer's leftovers would show.
    for (int round = 0; round < 2; ++round)
        for (qsizetype i = 0; i < files.size(); ++i) {
            if (files[i].damaged) {
                QVERIFY_THROWS_EXCEPTION(std::exception,
                                         regulation_folder::readRegulationFile(paths[i], key));
                continue;
            }
            const Law law = regulation_folder::readRegulationFile(paths[i], key);
            QCOMPARE(law.id, files[i].id);
            // The whole title is compared, so a tail kept from a longer earlier read fails here.
            QCOMPARE(law.title, titles[i]);
        }
}

void TestRegulationFiles::listingTellsSizesAndReadingKeepsItsOrder() {
    QTemporaryDir dir;
    const ContentKey key = ContentKey::forPassPhrase(QStringLiteral("kata sandi uji"));
    // QVERIFY and QCOMPARE inside the lambda return only from the lambda, so a failed write marks
    // the test failed without leaving the slot.
    const auto write = [&dir](const QString& name, const QByteArray& bytes) {
        QFile out(dir.filePath(name));
        QVERIFY(out.open(QIODevice::WriteOnly));
        QCOMPARE(out.write(bytes), bytes.size());
    };
    // Sizes that differ widely, so that the reading order (largest first) is not the listing's.
    QHash<QString, qint64> sizes;
    // Counts of 1, 900, 40, 3000 and 7 paragraphs give stored sizes far apart, so largest-first
    // order cannot match the listing by chance.
    for (int paragraphs : {1, 900, 40, 3000, 7}) {
        const QString id = QStringLiteral("uu-%1").arg(paragraphs);
        const QString json =
            QStringLiteral("{\"id\":\"%1\",\"title\":\"%2\"}")
                .arg(id, QStringLiteral("Pasal ini berlaku. ").repeated(paragraphs));
        const QByteArray stored = decryption::encryptBytes(json.toUtf8(), key).toBase64();
        write(id + QStringLiteral(".json"), stored);
        sizes.insert(dir.filePath(id + QStringLiteral(".json")), stored.size());
    }
    // A .txt file counts as an entry of the folder but not as a regulation file.
    write(QStringLiteral("catatan.txt"), QByteArray(5000, 'x'));
    // A link is listed with the size of the file it points to.
    QVERIFY(QFile::link(dir.filePath(QStringLiteral("uu-900.json")),
                        dir.filePath(QStringLiteral("tautan.json"))));
    sizes.insert(dir.filePath(QStringLiteral("tautan.json")),
                 sizes.value(dir.filePath(QStringLiteral("uu-900.json"))));

    // Seven entries: five .json files, the link and the text file; the six ending in .json are
    // regulation files.
    const regulation_folder::FolderListing listing = regulation_folder::listFolder(dir.path());
    QCOMPARE(listing.entryCount, 7);
    QCOMPARE(listing.regulationFiles.size(), 6);
    for (const regulation_folder::FileEntry& entry : listing.regulationFiles) {
        QVERIFY2(sizes.contains(entry.path), qPrintable(entry.path));
        QCOMPARE(qint64(entry.size), sizes.value(entry.path));
    }

    // The outcomes follow the entries given, whatever their sizes, an untold size too.
    QList<regulation_folder::FileEntry> entries = listing.regulationFiles;
    // A size of zero shows that reading does not rely on the listed sizes being right; that file's
    // outcome must still be at index 2.
    entries[2].size = 0;
    const QList<regulation_folder::FileOutcome> outcomes =
        QCoro::waitFor(regulation_folder::readRegulationFiles(entries, key));
    QCOMPARE(outcomes.size(), entries.size());
    for (qsizetype i = 0; i < entries.size(); ++i) {
        QVERIFY2(outcomes[i].law, qPrintable(outcomes[i].error));
        // The link carries uu-900's content, so its law id is uu-900; every other file is named
        // after its own id.
        const QString expected = QFileInfo(entries[i].path).fileName() == u"tautan.json"
                                     ? QStringLiteral("uu-900")
                                     : QFileInfo(entries[i].path).completeBaseName();
        QCOMPARE(outcomes[i].law->id, expected);
    }
}

void TestRegulationFiles::readingKeepsWithinItsBudget_data() {
    // The stored sizes of the files, in KiB; together they need far more than the budget.
    QTest::addColumn<QList<int>>("sizes");
    // Twelve files from 1600 KiB down to 1000 KiB, 15350 KiB together, against a budget of a few
    // times 1600 KiB.
    QTest::newRow("many large files")
        << QList<int>{1600, 1500, 1450, 1400, 1350, 1300, 1250, 1200, 1150, 1100, 1050, 1000};
    QTest::newRow("one very large, many small")
        << (QList<int>{3000} + QList<int>(40, 24) + QList<int>{900, 900, 900, 900});
    QTest::newRow("mixed") << (QList<int>{2000, 1900, 1900, 1800, 1000, 1000, 1000, 1000} +
                               QList<int>(20, 64) + QList<int>{1800, 12});
}

void TestRegulationFiles::readingKeepsWithinItsBudget() {
    QFETCH(QList<int>, sizes);
    QTemporaryDir dir;
    const ContentKey key = ContentKey::forPassPhrase(QStringLiteral("kata sandi uji"));
    QList<regulation_folder::FileEntry> entries;
    qint64 costs = 0;
    qint64 largest = 0;
    for (qsizetype i = 0; i < sizes.size(); ++i) {
        const QString id = QStringLiteral("uu-%1").arg(i);
        // Base64 of the ciphertext: four characters for three bytes.
        const qsizetype textSize = qsizetype(sizes[i]) * 1024 * 3 / 4;
        const QString json =
            QStringLiteral("{\"id\":\"%1\",\"title\":\"%2\"}").arg(id, QString(textSize, u'a'));
        const QByteArray stored = decryption::encryptBytes(json.toUtf8(), key).toBase64();
        const QString path = dir.filePath(id + QStringLiteral(".json"));
        QFile out(path);
        QVERIFY(out.open(QIODevice::WriteOnly));
        QCOMPARE(out.write(stored), stored.size());
        // The entry carries the stored size, which the budget is computed from.
        entries.append({path, QString(), std::uintmax_t(stored.size())});
        // costs is what reading every file at the same time would need; the budget must later come
        // out below it.
        costs += regulation_folder::readingCost(std::uintmax_t(stored.size()));
        largest = std::max<qint64>(largest, stored.size());
    }
    // Enough threads to read every large file at once, if nothing held them back.
    QThreadPool* pool = QThreadPool::globalInstance();
    const int threads = pool->maxThreadCount();
    // Eight threads could read eight of these megabyte-sized files at once, so only the memory
    // budget holds them back; the scope guard restores the pool's size even when a check fails and
    // the slot returns early.
    pool->setMaxThreadCount(8);
    const auto restore = qScopeGuard([pool, threads] { pool->setMaxThreadCount(threads); });

    auto memory = std::make_shared<regulation_folder::ReadingMemory>();
    // With no minimum the budget comes from the largest file alone, so it can be compared exactly
    // below.
    memory->minimumBudget = 0;
    const QList<regulation_folder::FileOutcome> outcomes =
        QCoro::waitFor(regulation_folder::readRegulationFiles(entries, key, memory));

    // Every file read, in the order given.
    QCOMPARE(outcomes.size(), entries.size());
    for (qsizetype i = 0; i < entries.size(); ++i) {
        QVERIFY2(outcomes[i].law, qPrintable(outcomes[i].error));
        QCOMPARE(outcomes[i].law->id, QStringLiteral("uu-%1").arg(i));
        QCOMPARE(outcomes[i].law->title.size(), qsizetype(sizes[i]) * 1024 * 3 / 4);
    }
    // A few times the largest file, not the sum; and what the buffers held at once stayed in it.
    QCOMPARE(memory->budget, regulation_folder::kReadersOfTheLargest *
                                 regulation_folder::readingCost(std::uintmax_t(largest)));
    QVERIFY(memory->budget < costs);
    // The peak must reach at least the largest stored file, so a reading that never recorded its
    // buffers cannot pass as within budget.
    QVERIFY2(memory->peakHeld >= largest, qPrintable(QString::number(memory->peakHeld)));
    QVERIFY2(memory->peakHeld <= memory->budget,
             qPrintable(QStringLiteral("%1 bytes held at once, budget %2")
                            .arg(memory->peakHeld)
                            .arg(memory->budget)));
}

QTEST_GUILESS_MAIN(TestRegulationFiles)
#include "tst_regulation_files.moc"
